// Where the Direct3D object's adapters come from: the system's displays (one adapter per display, with its
// modes and the device types its GL driver can give) or, in tests, a fake list. The Direct3D object answers
// every adapter, mode, format and capability query from these descriptions and asks the source to create
// the devices.
#pragma once

#include "platform/D3D9.h"

#include <memory>
#include <string>
#include <vector>

struct AdapterDescription {
    std::string driver;      // short driver name ("llvmpipe", "radeonsi" ...)
    std::string description; // the renderer's full name
    std::string deviceName;  // the display's name
    GUID deviceIdentifier{}; // stable for one GPU and driver
    DWORD vendorId = 0;
    DWORD deviceId = 0;
    HMONITOR monitor = nullptr;
    D3DDISPLAYMODE desktopMode{};
    // Every full-screen mode of every format, as the display reports them (duplicates allowed).
    std::vector<D3DDISPLAYMODE> modes;
    bool hal = false; // a hardware GL driver: D3DDEVTYPE_HAL
    bool sw = false;  // a software rasterizer: D3DDEVTYPE_SW
    UINT maxTextureSize = 2048;
};

class AdapterSource {
public:
    virtual ~AdapterSource() = default;

    // The adapters, in ordinal order; read once by every Direct3D object when it is created.
    virtual std::vector<AdapterDescription> Adapters() = 0;

    // Creates a device for an adapter and device type the Direct3D object has already checked. direct3d is
    // the object the device reports from GetDirect3D (the device keeps a reference). Full screen changes the
    // display mode of the adapter. parameters are completed (window-sized back buffers) on success.
    virtual HRESULT CreateDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                 DWORD behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                                 IDirect3DDevice9** device) = 0;
};

// Where Direct3DCreate9 finds its adapters, in this order: the source installed with InstallAdapterSource
// (tests), else a source from the registered system factory, else none (Direct3DCreate9 returns null).
//
// A program gets the system's displays by linking aq_gfx_system (sdlgfx/): its objects are compiled into
// every program that links it, directly or through a library, and they register CreateSystemAdapterSource
// before main starts. Nothing has to be called. Programs without it (tests on fake windows) install a source.

// Makes Direct3DCreate9 use source for the Direct3D objects it creates from now on; null goes back to the
// registered system factory.
void InstallAdapterSource(std::shared_ptr<AdapterSource> source);

// The installed source, or null when none is installed.
std::shared_ptr<AdapterSource> InstalledAdapterSource();

// A function making a fresh source over the system's displays (one per Direct3D object, so each object
// reads the displays as they are when it is made).
using AdapterSourceFactory = std::shared_ptr<AdapterSource> (*)();

// Registers the system factory; called by aq_gfx_system at start-up. Null removes it.
void RegisterSystemAdapterSource(AdapterSourceFactory factory);

// The source over the system's displays, defined by aq_gfx_system; null when SDL's video cannot be started.
std::shared_ptr<AdapterSource> CreateSystemAdapterSource();

// A Direct3D object over the given source (what Direct3DCreate9 builds). Null when source is null.
IDirect3D9* CreateDirect3D(std::shared_ptr<AdapterSource> source);
