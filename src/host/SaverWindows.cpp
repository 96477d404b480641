// SaverHost: the monitor list, the saver windows of each drawing mode, the message handling that decides
// what ends the saver, the password check of the Windows 9x platform and the shut-down.
#include "host/SaverHost.h"

#include "platform/Painter.h"
#include "platform/Registry.h"
#include "platform/System.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstring>

namespace {

// Lists the monitors, opens the windows the mode needs and decides from their messages when the
// saver ends. The monitor list must be filled first, because full-screen windows are placed by its
// rectangles. Messages reach the current host through the static window procedure. Signs of the
// user go to UserIsBack, which either shuts down at once or asks for the password first. A refused
// password rebuilds the devices and the saver goes on; shutting down releases them and posts
// WM_QUIT.
template <std::size_t N> void CopyText(std::array<char, N>& to, const char* from)
{
    // strncpy writes no terminator when the source fills the space, so the last byte is set
    // separately. With N = 8, at most seven characters are kept.
    std::strncpy(to.data(), from, N - 1);
    to[N - 1] = '\0';
}

} // namespace

// Display devices that are not attached to the desktop get an entry too, but with only their
// descriptions filled in. CreateSaverWindows passes over entries without a monitor handle.
void SaverHost::EnumerateMonitors()
{
    monitorApi_ = MonitorApi::Load();
    monitorCount_ = 0;
    // The index counts the devices asked for, monitorCount_ the entries kept. If device 1 is a
    // mirroring driver, devices 0 and 2 fill entries 0 and 1.
    for (DWORD index = 0; monitorCount_ < kMaxMonitors; ++index) {
        DISPLAY_DEVICE device;
        device.cb = sizeof device;
        if (!monitorApi_.enumDisplayDevices(nullptr, index, &device, 0)) {
            break;
        }
        if ((device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0) {
            continue;
        }
        DISPLAY_DEVICE monitorDevice;
        monitorDevice.cb = sizeof monitorDevice;
        if (!monitorApi_.enumDisplayDevices(device.DeviceName, 0, &monitorDevice, 0)) {
            // A device without a monitor is no error; it gets an empty monitor description.
            monitorDevice.DeviceString[0] = '\0';
        }
        SaverMonitor& monitor = monitors_[static_cast<std::size_t>(monitorCount_)];
        monitor = SaverMonitor{};
        CopyText(monitor.adapterDescription, device.DeviceString);
        CopyText(monitor.monitorDescription, monitorDevice.DeviceString);
        monitor.adapterOrdinal = -1;
        if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0) {
            DEVMODE settings;
            settings.dmSize = sizeof settings;
            EnumDisplaySettings(device.DeviceName, ENUM_CURRENT_SETTINGS, &settings);
            // The primary monitor's top left corner is the origin of the desktop, so its position
            // is not read from the settings.
            if ((device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0) {
                monitor.rect.left = 0;
                monitor.rect.top = 0;
            } else {
                monitor.rect.left = settings.dmPosition.x;
                monitor.rect.top = settings.dmPosition.y;
            }
            // A monitor at (1920, 0) with 1280 x 1024 pixels gets right = 3200 and bottom = 1024;
            // both edges are exclusive.
            monitor.rect.right = monitor.rect.left + static_cast<LONG>(settings.dmPelsWidth);
            monitor.rect.bottom = monitor.rect.top + static_cast<LONG>(settings.dmPelsHeight);
            // The handle is null when the rectangle touches no monitor, and then no window is made
            // for this entry.
            monitor.monitor = monitorApi_.monitorFromRect(&monitor.rect, MONITOR_DEFAULTTONULL);
        }
        ++monitorCount_;
    }
}

// Every drawing mode must end with mainWindow_ set, or the result is E_FAIL. In full screen, one
// monitor window that cannot be made fails the whole call; the windows made before it stay in
// monitors_ for the destructor.
HRESULT SaverHost::CreateSaverWindows()
{
    WNDCLASS windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &SaverHost::WindowProcedure;
    windowClass.hInstance = instance_;
    windowClass.hIcon = LoadIcon(instance_, MAKEINTRESOURCE(kSaverIconId));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kSaverWindowClass;
    RegisterClass(&windowClass); // a second registration after a restart fails harmlessly

    // Fills the client area of a window that belongs to another program. The child is stored as
    // monitor 0's window because this is the only one made.
    const auto createChild = [this](HWND parent) {
        RECT r;
        GetClientRect(parent, &r);
        AdjustWindowRect(&r, WS_CHILD | WS_VISIBLE, FALSE);
        mainWindow_ =
            CreateWindowEx(0, kSaverWindowClass, windowTitle_.c_str(), WS_CHILD | WS_VISIBLE, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent, nullptr, instance_, this);
        monitors_[0].window = mainWindow_;
    };
    if (mode_ == SaverMode::Preview) {
        createChild(parentWindow_);
    } else if (mode_ == SaverMode::WindowedTest) {
        // 850 - 50 and 650 - 50 give 800 x 600. AdjustWindowRect then widens the rectangle by the
        // frame and caption, so the client area keeps that size.
        RECT r{50, 50, 850, 650};
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
        AdjustWindowRect(&r, style, FALSE);
        mainWindow_ = CreateWindowEx(0, kSaverWindowClass, windowTitle_.c_str(), style, r.left, r.top,
                                     r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance_, this);
        monitors_[0].window = mainWindow_;
    } else if (mode_ == SaverMode::FullScreen && rootWindow_ != 0) {
        // The window of a screen-saver daemon: drawn full screen, as a child filling it.
        createChild(reinterpret_cast<HWND>(rootWindow_));
    } else if (mode_ == SaverMode::FullScreen) {
        for (int i = 0; i < monitorCount_; ++i) {
            SaverMonitor& monitor = monitors_[static_cast<std::size_t>(i)];
            if (monitor.monitor == nullptr) {
                continue;
            }
            const RECT& r = monitor.rect;
            // mainWindow_ is still null for the first window and becomes its handle below. The
            // later windows are owned by that first one and are destroyed with it.
            monitor.window = CreateWindowEx(WS_EX_TOPMOST, kSaverWindowClass, windowTitle_.c_str(),
                                            WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                            r.bottom - r.top, mainWindow_, nullptr, instance_, this);
            if (monitor.window == nullptr) {
                return E_FAIL;
            }
            if (mainWindow_ == nullptr) {
                mainWindow_ = monitor.window;
            }
        }
    }
    // With a single window the drawing area is its client area, starting at (0, 0). Pop-ups over
    // several monitors have no such common rectangle, so nothing is set for them here.
    if (mode_ == SaverMode::Preview || mode_ == SaverMode::WindowedTest || rootWindow_ != 0) {
        GetClientRect(mainWindow_, &renderRect_);
        screenRect_ = renderRect_;
    }
    return mainWindow_ == nullptr ? E_FAIL : S_OK;
}

// CreateWindowEx sends messages before it returns, so a handler can run while mainWindow_ is still
// null.
LRESULT SaverHost::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SaverHost* host = Current();
    if (host == nullptr) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    return host->HandleWindowMessage(window, message, wParam, lParam);
}

// A case that breaks still passes the message to DefWindowProc; a case that returns keeps it from
// there.
LRESULT SaverHost::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        ShutDown();
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (!errorSet_ && mode_ == SaverMode::Preview) {
            RECT client;
            GetClientRect(window, &client);
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        } else {
            PaintErrorBox(window, dc);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Answering 1 says the background is already erased, so Windows does not paint black over
        // a window that Direct3D draws. During the password check the devices are gone and normal
        // erasing is wanted.
        if (!checkingPassword_) {
            for (int i = 0; i < unitCount_; ++i) {
                const AdapterInfo* adapter =
                    Adapter(static_cast<int>(units_[static_cast<std::size_t>(i)].adapterOrdinal));
                if (adapter != nullptr && adapter->window == window) {
                    return 1;
                }
            }
        }
        break;
    case WM_ACTIVATEAPP:
        if (wParam == FALSE && mode_ != SaverMode::WindowedTest) {
            UserIsBack();
        }
        break;
    case WM_KEYDOWN:
        if (mode_ != SaverMode::WindowedTest) {
            UserIsBack();
        }
        break;
    case WM_SETCURSOR:
        // Hides the pointer over the saver; during the password check it stays visible for the
        // dialog.
        if (mode_ == SaverMode::FullScreen && !checkingPassword_) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        if (mode_ == SaverMode::FullScreen) {
            // Windows uses the low four bits of the command itself, so they are masked off: 0xF063
            // compares as SC_CLOSE, 0xF060.
            switch (wParam & 0xFFF0) {
            case SC_NEXTWINDOW:
            case SC_PREVWINDOW:
            case SC_CLOSE:
            case SC_SCREENSAVE:
                return 0;
            default:
                break;
            }
        }
        break;
    case WM_TIMER:
        previewWaiting_ = false;
        // Makes the timer fire once; it would otherwise repeat every 500 ms.
        KillTimer(window, 1);
        break;
    case WM_POWERBROADCAST:
        // With a password function loaded, going to sleep does not count as the user's return, so
        // no password dialog comes up at that moment.
        if (wParam == PBT_APMSUSPEND && verifyPassword_ == nullptr) {
            UserIsBack();
        }
        break;
    case WM_USER:
        SetTimer(window, 1, 500, nullptr);
        break;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Acts in the test window, and in full screen while no password check is running. The second
// condition matters because the password dialog causes activation and key messages itself, which
// would otherwise start a nested check. In a preview the call does nothing.
void SaverHost::UserIsBack()
{
    if (mode_ != SaverMode::WindowedTest && !(mode_ == SaverMode::FullScreen && !checkingPassword_)) {
        return;
    }
    if (!(win9x_ && mode_ == SaverMode::FullScreen && verifyPassword_ != nullptr)) {
        ShutDown();
        return;
    }
    PasswordCheck();
}

// Takes down every device so that the dialog can be seen, asks, and then either shuts down or
// builds the devices again from the parameters kept in each unit.
void SaverHost::PasswordCheck()
{
    for (int i = 0; i < unitCount_; ++i) {
        RenderUnit& unit = units_[static_cast<std::size_t>(i)];
        // The resource operations work on the current device, so the unit is selected first.
        // Resources go in the reverse order of their making, then the device; the flags keep a
        // step from running for something that was never made.
        SelectUnit(i);
        if (unit.resourcesRestored) {
            ReleaseDeviceResources();
            unit.resourcesRestored = false;
        }
        if (unit.resourcesCreated) {
            DestroyDeviceResources();
            unit.resourcesCreated = false;
        }
        ReleaseUnitDevice(unit);
    }
    // The device it pointed to has been released.
    device_ = nullptr;
    for (int i = 0; i < adapterCount_; ++i) {
        if (const AdapterInfo* adapter = Adapter(i)) {
            ShowWindow(adapter->window, SW_RESTORE);
            ShowWindow(adapter->window, SW_SHOWMAXIMIZED);
        }
    }
    // The dialog handles messages while this call is running, so the window procedure is entered
    // again. The flag tells it to allow erasing and the pointer and to ignore signs of the user.
    checkingPassword_ = true;
    const BOOL accepted = verifyPassword_(mainWindow_);
    checkingPassword_ = false;
    if (accepted) {
        // The units are already released; a count of zero leaves none for the shut-down to go
        // through.
        unitCount_ = 0;
        ShutDown();
        return;
    }
    SetCursor(nullptr);
    for (int i = 0; i < unitCount_; ++i) {
        RenderUnit& unit = units_[static_cast<std::size_t>(i)];
        if (FAILED(direct3d_->CreateDevice(unit.adapterOrdinal, unit.deviceType, mainWindow_,
                                           unit.behaviourFlags, &unit.presentParameters, &unit.device))) {
            RecordError(SAVER_E_CREATEDEVICEFAILED);
            // Both resource flags are still false here, so a later release skips the resources of
            // this unit.
            continue;
        }
        SelectUnit(i);
        if (FAILED(CreateDeviceResources())) {
            RecordError(SAVER_E_INITDEVICEOBJECTSFAILED);
        } else {
            unit.resourcesCreated = true;
        }
        if (FAILED(RestoreDeviceResources())) {
            RecordError(SAVER_E_INITDEVICEOBJECTSFAILED);
        } else {
            unit.resourcesRestored = true;
        }
    }
}

// verifyPassword_ stays null on each early return, and null means that the saver ends without
// asking.
void SaverHost::LoadPasswordSupport()
{
    OSVERSIONINFO version;
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionEx(&version);
    win9x_ = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    if (!win9x_ || mode_ != SaverMode::FullScreen) {
        return;
    }
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    // Stays 0 when the value is missing, since the query's result is not tested; that counts as no
    // password.
    DWORD usePassword = 0;
    DWORD size = sizeof usePassword;
    RegQueryValueEx(key, "ScreenSaveUsePassword", nullptr, nullptr, reinterpret_cast<BYTE*>(&usePassword),
                    &size);
    RegCloseKey(key);
    if (usePassword == 0) {
        return;
    }
    passwordLibrary_ = LoadLibrary("PASSWORD.CPL");
    if (passwordLibrary_ != nullptr) {
        // Null if the library lacks the function. The library must stay loaded as long as this
        // pointer is in use.
        verifyPassword_ =
            reinterpret_cast<BOOL (*)(HWND)>(GetProcAddress(passwordLibrary_, "VerifyScreenSavePwd"));
    }
}

void SaverHost::ShutDown()
{
    if (mode_ == SaverMode::FullScreen) {
        // Tells the system that no screensaver is running any more.
        SystemParametersInfo(SPI_SCREENSAVERRUNNING, FALSE, nullptr, 0);
    }
    ReleaseAllDevices();
    FinalShutdown();
    if (passwordLibrary_ != nullptr) {
        FreeLibrary(passwordLibrary_);
        // Both are cleared together because the function lies inside the unloaded library. The
        // null handle also keeps a second call and the destructor from freeing it again.
        passwordLibrary_ = nullptr;
        verifyPassword_ = nullptr;
    }
    PostQuitMessage(0);
}
