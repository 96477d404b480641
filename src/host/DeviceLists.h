// What the host knows about each monitor and each Direct3D adapter: the monitor list, and per adapter its
// desktop mode, the device types it can use and their sorted full-screen modes, with the per-screen settings
// that steer device selection.
#pragma once

#include "platform/D3D9.h"

#include <array>
#include <cstdint>

inline constexpr int kMaxMonitors = 9;
inline constexpr int kMaxAdapters = 9;
inline constexpr int kMaxDeviceTypes = 3;
inline constexpr int kMaxDisplayModes = 150;
// Modes collected per adapter before the device types are checked.
inline constexpr int kMaxCollectedModes = 99;
inline constexpr int kMaxAdapterFormats = 19;
// DeviceTypeInfo::selectedMode before a mode is chosen.
inline constexpr int kNoModeChosen = 0xFFFF;

struct SaverMonitor {
    std::array<char, 128> adapterDescription{};
    std::array<char, 128> monitorDescription{};
    HMONITOR monitor = nullptr; // null when the display device is not attached to the desktop
    RECT rect;                  // virtual-screen coordinates
    int adapterOrdinal = -1;    // the adapter driving it, -1 when none
    HWND window = nullptr;      // the saver window on it
    float errorX = 0.0f;        // the bouncing error box
    float errorY = 0.0f;
    float errorWidth = 0.0f;
    float errorHeight = 0.0f;
    float errorSpeedX = 0.0f; // pixels per second
    float errorSpeedY = 0.0f;
};

struct DisplayModeInfo {
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD behaviourFlags = 0;                      // the D3DCREATE_* vertex processing to use
    D3DFORMAT depthStencilFormat = D3DFMT_UNKNOWN; // D3DFMT_UNKNOWN without a depth buffer
};

struct DeviceTypeInfo {
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DCAPS9 caps{};
    const char* name = "";
    bool canRenderWindowed = false;
    int modeCount = 0;
    std::array<DisplayModeInfo, kMaxDisplayModes> modes{};
    int selectedMode = kNoModeChosen;
    bool desktopFormatUsable = false;
};

struct AdapterInfo {
    int monitorIndex = -1;
    D3DADAPTER_IDENTIFIER9 identifier{};
    D3DDISPLAYMODE desktopMode{};
    int deviceTypeCount = 0;
    std::array<DeviceTypeInfo, kMaxDeviceTypes> deviceTypes{};
    bool hasHal = false;
    bool halUsable = false;
    bool hasSw = false;
    bool swUsable = false;
    // Per-screen settings (read and written by the display settings): width 0 means automatic.
    UINT chosenWidth = 0;
    UINT chosenHeight = 0;
    UINT chosenFormat = 0;
    bool leaveBlack = false;
    bool disableHardware = false;
    int selectedDeviceType = 0;
    HWND window = nullptr; // the window its device presents into
};

// The order of collected modes: width ascending, then height ascending, then format value descending.
// Answers below 0 when a comes first, above 0 when b does, 0 for equal keys.
int CompareModes(const DisplayModeInfo& a, const DisplayModeInfo& b);

// True for the 32-bit formats D3DFMT_A8R8G8B8 and D3DFMT_X8R8G8B8.
bool Is32BitFormat(D3DFORMAT format);

// Moves type.selectedMode to a smaller mode after a failed creation: the same size in 16 bits for a 32-bit
// mode; else, of the smaller modes in list order, each one larger than the choice so far replaces it, and a
// 32-bit one also replaces a 16-bit choice even when it is smaller. False when none is left.
bool ChooseFallbackMode(DeviceTypeInfo& type);
