// Monitors and display devices: EnumDisplayDevices, EnumDisplaySettings, MonitorFromRect/Window/Point,
// GetMonitorInfo, EnumDisplayMonitors, GetSystemMetrics and SystemParametersInfo, answered from the
// installed monitor source (SDL's displays in aq_platform, a fake in tests). When the source cannot answer
// (no display), they answer as for one primary monitor with the fixed handle 0x12340042.
#pragma once

#include "platform/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr DWORD DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x00000001;
inline constexpr DWORD DISPLAY_DEVICE_MULTI_DRIVER = 0x00000002;
inline constexpr DWORD DISPLAY_DEVICE_PRIMARY_DEVICE = 0x00000004;
inline constexpr DWORD DISPLAY_DEVICE_MIRRORING_DRIVER = 0x00000008;
inline constexpr DWORD DISPLAY_DEVICE_ACTIVE = 0x00000001; // of a monitor record

inline constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFFu;
inline constexpr DWORD ENUM_REGISTRY_SETTINGS = 0xFFFFFFFEu;

inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_XVIRTUALSCREEN = 76;
inline constexpr int SM_YVIRTUALSCREEN = 77;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;

inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr UINT SPI_SCREENSAVERRUNNING = 0x0061;
inline constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;

// The single monitor of the fallback answers.
inline const HMONITOR kFallbackPrimaryMonitor =
    reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x12340042));

struct DISPLAY_DEVICE {
    DWORD cb = 0;
    CHAR DeviceName[32] = {};
    CHAR DeviceString[128] = {};
    DWORD StateFlags = 0;
    CHAR DeviceID[128] = {};
    CHAR DeviceKey[128] = {};
};
static_assert(sizeof(DISPLAY_DEVICE) == 424);

// The display part of DEVMODE, 148 bytes as the system uses it.
struct DEVMODE {
    CHAR dmDeviceName[32] = {};
    WORD dmSpecVersion = 0;
    WORD dmDriverVersion = 0;
    WORD dmSize = 0;
    WORD dmDriverExtra = 0;
    DWORD dmFields = 0;
    POINTL dmPosition;
    DWORD dmDisplayOrientation = 0;
    DWORD dmDisplayFixedOutput = 0;
    SHORT dmColor = 0;
    SHORT dmDuplex = 0;
    SHORT dmYResolution = 0;
    SHORT dmTTOption = 0;
    SHORT dmCollate = 0;
    CHAR dmFormName[32] = {};
    WORD dmLogPixels = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFlags = 0;
    DWORD dmDisplayFrequency = 0;
    DWORD dmICMMethod = 0;
    DWORD dmICMIntent = 0;
    DWORD dmMediaType = 0;
    DWORD dmDitherType = 0;
    DWORD dmReserved1 = 0;
    DWORD dmReserved2 = 0;
};
static_assert(sizeof(DEVMODE) == 148);

inline constexpr DWORD DM_POSITION = 0x00000020;
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

struct MONITORINFO {
    DWORD cbSize = 0;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};
static_assert(sizeof(MONITORINFO) == 40);

struct MONITORINFOEX : MONITORINFO {
    CHAR szDevice[32] = {};
};
static_assert(sizeof(MONITORINFOEX) == 72);

using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, RECT*, LPARAM);

// device == null: display device number `index`; otherwise monitor number `index` of that device.
// dd->cb must be at least 168 (the fields up to StateFlags); 424 also fills DeviceID and DeviceKey.
BOOL EnumDisplayDevices(LPCSTR device, DWORD index, DISPLAY_DEVICE* dd, DWORD flags);
// ENUM_CURRENT_SETTINGS (or mode 0) of an attached device: position, size, depth and frequency.
BOOL EnumDisplaySettings(LPCSTR device, DWORD mode, DEVMODE* devMode);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// info->cbSize 40 (MONITORINFO) or 72 (MONITORINFOEX, adds the device name).
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data);
int GetSystemMetrics(int index);
// SPI_GETWORKAREA (param: RECT*), SPI_SCREENSAVERRUNNING (uiParam: the new state; param: optional BOOL* for
// the old one), SPI_GETSCREENSAVERRUNNING (param: BOOL*). Other actions fail.
BOOL SystemParametersInfo(UINT action, UINT uiParam, LPVOID param, UINT winIni);

// One display device as a monitor source reports it.
struct DisplayDeviceInfo {
    std::string deviceName;         // "DISPLAY1", ...
    std::string description;        // the adapter's description
    std::string monitorDescription; // the first monitor attached to it
    DWORD stateFlags = 0;           // DISPLAY_DEVICE_* flags
    RECT bounds;                    // virtual-screen rectangle, for attached devices
    RECT workArea;                  // the part not covered by panels; equal to bounds when unknown
    DWORD bitsPerPixel = 32;
    DWORD frequency = 60;
};

class MonitorSource {
public:
    virtual ~MonitorSource() = default;
    // False when there is no display to ask; the fallback answers are given then.
    virtual bool Available() = 0;
    // The display devices in enumeration order (mirroring and detached ones included).
    virtual std::vector<DisplayDeviceInfo> Devices() = 0;
};

void InstallMonitorSource(std::unique_ptr<MonitorSource> source);
MonitorSource& ActiveMonitorSource();

// Width and height the fallback answers use when no display can be asked.
inline constexpr int kFallbackScreenWidth = 1024;
inline constexpr int kFallbackScreenHeight = 768;
