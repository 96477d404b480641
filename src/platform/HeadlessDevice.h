// Offscreen rendering without a window: a device whose back buffer lives in memory on the EGL surfaceless
// platform (Mesa's llvmpipe where no GPU is present), pixel read-back and PNG files. Tests draw with it and
// check pixels; the program can render frames into PNG files with it. On Windows the offscreen device is a
// Direct3D 9 device on a window that is never shown, and the rest reads back through the system's device.
#pragma once

#include "platform/D3D9.h"

#include <memory>
#include <string>
#include <vector>

class AdapterSource;

// A device with a width x height back buffer (D3DFMT_X8R8G8B8) and a D3DFMT_D24S8 depth-stencil buffer,
// all states at their defaults. The caller owns the one reference and releases it. Null when EGL or GL 3.3
// cannot be had (the reason goes to stderr).
IDirect3DDevice9* CreateHeadlessDevice(UINT width, UINT height);

// A Direct3D object with one adapter whose devices are headless: its desktop mode is width x height
// X8R8G8B8, its device type HAL or SW by the GL driver. Null when EGL cannot be had. The caller releases it.
IDirect3D9* CreateHeadlessDirect3D(UINT width, UINT height);

// The adapter source behind CreateHeadlessDirect3D, for composing fake sources.
std::shared_ptr<AdapterSource> CreateHeadlessAdapterSource(UINT width, UINT height);

// The device's back buffer as width x height pixels 0xAARRGGBB, top row first. Works on any device of this
// layer (also windowed ones, before Present). D3DERR_INVALIDCALL for a device of another kind.
HRESULT ReadBackBuffer(IDirect3DDevice9* device, std::vector<DWORD>& pixels, UINT* width, UINT* height);

// The frame last presented in a windowed or full-screen device's window, as the window shows it: the
// window's size, 0xAARRGGBB, top row first. D3DERR_INVALIDCALL for a device without a window or of another
// kind; E_NOTIMPL on Windows, where the presented frame belongs to the window system.
HRESULT ReadPresentedFrame(IDirect3DDevice9* device, std::vector<DWORD>& pixels, UINT* width, UINT* height);

// Writes pixels (0xAARRGGBB, top row first) as an 8-bit RGBA PNG file at `path` (a path on disk), through
// WriteFileReplacing: a file there is replaced only by a complete picture, and a device or pipe gets the
// bytes in place. E_FAIL when any of it cannot be written, with the reason in `error` when given.
HRESULT WritePng(const std::string& path, const std::vector<DWORD>& pixels, UINT width, UINT height,
                 std::string* error = nullptr);

// ReadBackBuffer then WritePng.
HRESULT SaveBackBufferPng(IDirect3DDevice9* device, const std::string& path, std::string* error = nullptr);

// Makes the device lost as if its context had been reset: the next TestCooperativeLevel answers
// D3DERR_DEVICELOST, the following ones D3DERR_DEVICENOTRESET until Reset succeeds. For tests of the
// lost-device path.
HRESULT ForceDeviceLoss(IDirect3DDevice9* device);

// Waits until everything drawn on the device so far has reached its target (for benchmarks).
HRESULT FinishRendering(IDirect3DDevice9* device);

// Counts the fragment-shader invocations of everything drawn between BeginFragmentCount and
// EndFragmentCount (the GL pipeline statistics query, for benchmarks). Begin answers E_NOTIMPL when the GL
// driver has no such query (always on Windows) and D3DERR_INVALIDCALL while a count runs or for a device of another kind; End
// waits for the count and answers D3DERR_INVALIDCALL when none runs.
HRESULT BeginFragmentCount(IDirect3DDevice9* device);
HRESULT EndFragmentCount(IDirect3DDevice9* device, unsigned long long* invocations);
