// SaverHost: the saver loop, the render units (one device per screen), the frame step over all screens with
// lost devices, the frame-rate text and the release of every device.
#include "host/SaverHost.h"

#include "host/FrameTimer.h"

#include "platform/Clock.h"
#include "platform/Monitors.h"
#include "platform/Translation.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Drives the saver from start to release of its devices. RunSaver prepares scene and render units,
// then alternates between window messages and frame steps until WM_QUIT; once errorSet_ is true
// the steps go to the error display. A frame advances the scene once, draws each unit, then
// presents them. Work on a unit goes through SelectUnit, which points the shared device_,
// frameText_ and, in full screen, screenRect_ at it. The two resource flags of a unit record what
// ReleaseAllDevices has to undo.
const char* DepthFormatName(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16:
        return " (D16)";
    case D3DFMT_D15S1:
        return " (D15S1)";
    case D3DFMT_D24X8:
        return " (D24X8)";
    case D3DFMT_D24S8:
        return " (D24S8)";
    case D3DFMT_D24X4S4:
        return " (D24X4S4)";
    case D3DFMT_D32:
        return " (D32)";
    default:
        return "";
    }
}

} // namespace

HRESULT SaverHost::RunSaver()
{
    if (mainWindow_ == nullptr) {
        // No window could be made (a preview parent that does not exist): nothing could show the error box
        // or end the loop, so the failure is reported at once.
        return errorSet_ ? errorCode_ : E_FAIL;
    }
    LoadPasswordSupport();
    FrameTimer(TimerCommand::Start);
    if (!errorSet_) {
        // A failure here is shown once, by Run's box; a hack, which shows no box, draws it into its window.
        const HRESULT hr = InitialiseScene();
        if (FAILED(hr) && !hackMode_) {
            return hr;
        }
        if (FAILED(hr)) {
            RecordError(hr);
        } else {
            CreateRenderUnits();
        }
    }
    if (mode_ == SaverMode::FullScreen) {
        SystemParametersInfo(SPI_SCREENSAVERRUNNING, TRUE, nullptr, 0);
    }
    MSG msg;
    double nextFrameAt = 0.0;
    bool unseen = false;
    for (;;) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        if (errorSet_) {
            Sleep(10);
            ErrorFrameStep();
            continue;
        }
        if (EveryUnitWindowUnseen()) {
            // Nothing drawn would show: no frame at all until a window can be seen again, and the aquarium
            // stands still meanwhile rather than making up for the time in one step.
            unseen = true;
            Sleep(10);
            continue;
        }
        if (unseen) {
            unseen = false;
            FrameTimer(TimerCommand::SinceLast);
        }
        const double interval = FrameInterval();
        if (interval <= 0.0) {
            Sleep(10);
            RenderFrameStep();
            continue;
        }
        // A software device spends most of a frame's time filling pixels: frames come at the cap's steady
        // rate (motion follows the frame timer, so it does not depend on the rate), and the waits in between
        // are short enough that messages are taken as promptly as with the plain pause.
        const double now = FrameTimer(TimerCommand::Now);
        if (now < nextFrameAt) {
            const double waitMs = std::ceil((nextFrameAt - now) * 1000.0);
            Sleep(static_cast<DWORD>(std::clamp(waitMs, 1.0, 10.0)));
            continue;
        }
        // A frame that took longer than the interval is not made up for by frames in a burst.
        nextFrameAt = std::max(nextFrameAt + interval, now);
        RenderFrameStep();
    }
    return S_OK;
}

double SaverHost::FrameInterval() const
{
    if (frameRateCap_ <= 0) {
        return 0.0;
    }
    for (int i = 0; i < unitCount_; ++i) {
        if (units_[static_cast<std::size_t>(i)].deviceType == D3DDEVTYPE_SW) {
            return 1.0 / frameRateCap_;
        }
    }
    return 0.0;
}

bool SaverHost::EveryUnitWindowUnseen() const
{
    if (unitCount_ == 0) {
        return false;
    }
    if (windowed_) {
        return IsWindowUnseen(mainWindow_) != FALSE;
    }
    for (int i = 0; i < unitCount_; ++i) {
        const HWND window = monitors_[units_[static_cast<std::size_t>(i)].monitorIndex].window;
        if (IsWindowUnseen(window) == FALSE) {
            return false;
        }
    }
    return true;
}

HRESULT SaverHost::CreateRenderUnits()
{
    const bool intoOneWindow = mode_ != SaverMode::FullScreen || rootWindow_ != 0;
    if (!intoOneWindow) {
        windowed_ = false;
        for (int m = 0; m < monitorCount_ && unitCount_ < kMaxRenderUnits; ++m) {
            SaverMonitor& monitor = monitors_[static_cast<std::size_t>(m)];
            AdapterInfo* adapter = Adapter(monitor.adapterOrdinal);
            if (adapter == nullptr) {
                continue;
            }
            // An adapter with hardware disabled and no usable software device is left black on
            // purpose; that does not count as an error.
            if (adapter->disableHardware && !adapter->swUsable) {
                adapter->leaveBlack = true;
            }
            if (adapter->leaveBlack || adapter->deviceTypeCount == 0) {
                continue;
            }
            adapter->window = monitor.window;
            RenderUnit& unit = units_[static_cast<std::size_t>(unitCount_)];
            unit = RenderUnit{};
            unit.adapterOrdinal = static_cast<UINT>(monitor.adapterOrdinal);
            if (FAILED(CreateFullScreenDevice(unit))) {
                // unitCount_ has not grown yet, so the next monitor reuses this slot and the units
                // in use stay contiguous from 0.
                unit = RenderUnit{};
                RecordError(SAVER_E_CREATEDEVICEFAILED);
                continue;
            }
            ++unitCount_;
        }
    } else {
        windowed_ = true;
        GetClientRect(mainWindow_, &renderRect_);
        screenRect_ = renderRect_;
        const int ordinal = PickBestAdapter();
        AdapterInfo* adapter = Adapter(ordinal);
        if (adapter == nullptr) {
            RecordError(SAVER_E_CREATEDEVICEFAILED);
        } else {
            adapter->window = mainWindow_;
            RenderUnit& unit = units_[0];
            unit = RenderUnit{};
            unit.adapterOrdinal = static_cast<UINT>(ordinal);
            // The index is later used to address monitors_, so a negative one is replaced by 0.
            unit.monitorIndex = static_cast<UINT>(std::max(adapter->monitorIndex, 0));
            if (FAILED(CreateWindowedDevice(unit))) {
                unit = RenderUnit{};
                RecordError(mode_ == SaverMode::Preview ? SAVER_E_NOPREVIEW : SAVER_E_CREATEDEVICEFAILED);
            } else {
                unitCount_ = 1;
            }
        }
    }
    // Creating full-screen devices can change display modes and with them the monitor rectangles,
    // so these are read again before windows are placed by them. If the query fails, the earlier
    // rectangle stays.
    for (int m = 0; m < monitorCount_; ++m) {
        SaverMonitor& monitor = monitors_[static_cast<std::size_t>(m)];
        MONITORINFO info;
        info.cbSize = sizeof(MONITORINFO);
        if (monitor.monitor != nullptr && monitorApi_.getMonitorInfo(monitor.monitor, &info)) {
            monitor.rect = info.rcMonitor;
        }
        if (!intoOneWindow && monitor.window != nullptr) {
            const RECT& r = monitor.rect;
            SetWindowPos(monitor.window, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOACTIVATE);
        }
    }
    if (!intoOneWindow) {
        renderRect_ = RECT{};
        for (int i = 0; i < unitCount_; ++i) {
            const RECT& r = monitors_[units_[static_cast<std::size_t>(i)].monitorIndex].rect;
            // The first rectangle is taken as it is. Merging it into an empty one would pull in
            // the origin: 1024 to 2048 would become 0 to 2048.
            if (i == 0) {
                renderRect_ = r;
            } else {
                renderRect_.left = std::min(renderRect_.left, r.left);
                renderRect_.top = std::min(renderRect_.top, r.top);
                renderRect_.right = std::max(renderRect_.right, r.right);
                renderRect_.bottom = std::max(renderRect_.bottom, r.bottom);
            }
        }
    }
    // Checked once before the loop, so a failure on one unit does not keep the remaining units
    // from getting their resources.
    if (!errorSet_) {
        for (int i = 0; i < unitCount_; ++i) {
            RenderUnit& unit = units_[static_cast<std::size_t>(i)];
            SelectUnit(i);
            if (FAILED(CreateDeviceResources())) {
                RecordError(SAVER_E_INITDEVICEOBJECTSFAILED);
                continue;
            }
            // Set between the two calls, so that after a failed restore the release still destroys
            // what was created.
            unit.resourcesCreated = true;
            if (FAILED(RestoreDeviceResources())) {
                RecordError(SAVER_E_INITDEVICEOBJECTSFAILED);
                continue;
            }
            unit.resourcesRestored = true;
        }
        BuildDeviceTexts();
    }
    return S_OK;
}

// Must come before work that goes through device_. With a windowed device screenRect_ is left
// alone, since CreateRenderUnits and FollowWindowSize keep it at the client area.
void SaverHost::SelectUnit(int index)
{
    RenderUnit& unit = units_[static_cast<std::size_t>(index)];
    device_ = unit.device;
    if (!windowed_) {
        screenRect_ = monitors_[unit.monitorIndex].rect;
    }
    frameText_ = unit.frameText;
    OnScreenSelected(index);
}

// Expects the unit to be selected already. Direct3D refuses a Reset while resources in the default
// pool exist, so they go first and come back afterwards. The flag is cleared at once, so a failed
// Reset does not lead to a second release later.
HRESULT SaverHost::ResetUnit(RenderUnit& unit)
{
    if (unit.resourcesRestored) {
        ReleaseDeviceResources();
        unit.resourcesRestored = false;
    }
    if (FAILED(unit.device->Reset(&unit.presentParameters))) {
        return E_FAIL;
    }
    if (FAILED(RestoreDeviceResources())) {
        return E_FAIL;
    }
    unit.resourcesRestored = true;
    return S_OK;
}

void SaverHost::FollowWindowSize(RenderUnit& unit)
{
    // A windowed device draws the whole window: when the window was resized (a preview parent that grew),
    // its back buffer is made again at the new size.
    RECT client;
    // An empty client area, as of a minimised window, gives no usable back buffer size, so the old
    // one is kept.
    if (!GetClientRect(mainWindow_, &client) || client.right <= 0 || client.bottom <= 0) {
        return;
    }
    renderRect_ = client;
    screenRect_ = client;
    if (static_cast<UINT>(client.right) == unit.presentParameters.BackBufferWidth &&
        static_cast<UINT>(client.bottom) == unit.presentParameters.BackBufferHeight) {
        return;
    }
    // Zero makes a windowed Reset take the size from the client area of the device window.
    unit.presentParameters.BackBufferWidth = 0;
    unit.presentParameters.BackBufferHeight = 0;
    if (FAILED(ResetUnit(unit))) {
        errorSet_ = true;
    }
}

bool SaverHost::ForeignParentGone()
{
    const HWND parent = mode_ == SaverMode::Preview ? parentWindow_ : reinterpret_cast<HWND>(rootWindow_);
    if (parent == nullptr || !windowed_) {
        return false;
    }
    RECT r;
    // GetClientRect fails for a destroyed window, which makes it the test for whether the parent
    // still exists.
    if (GetClientRect(parent, &r)) {
        return false;
    }
    // The other program closed its window (and so ours inside it): the saver ends, and nothing may be
    // drawn into the vanished window meanwhile.
    PostMessage(mainWindow_, WM_CLOSE, 0, 0);
    return true;
}

void SaverHost::RenderFrameStep()
{
    elapsedTime_ = static_cast<float>(FrameTimer(TimerCommand::SinceLast));
    // Called once per frame and not per unit, so the screens show the same moment of the
    // animation.
    AdvanceFrame();
    UpdateFrameRate();
    if (ForeignParentGone()) {
        return;
    }
    for (int i = 0; i < unitCount_; ++i) {
        SelectUnit(i);
        RenderUnit& unit = units_[static_cast<std::size_t>(i)];
        if (unit.device == nullptr) {
            continue;
        }
        const HRESULT level = unit.device->TestCooperativeLevel();
        if (level == D3DERR_DEVICELOST) {
            return; // nothing is drawn or presented until the device can be reset
        }
        if (level == D3DERR_DEVICENOTRESET) {
            AdapterInfo* adapter = Adapter(static_cast<int>(unit.adapterOrdinal));
            if (windowed_ && adapter != nullptr) {
                // A windowed device can be lost because the desktop mode changed, so the stored
                // mode is refreshed before the reset.
                direct3d_->GetAdapterDisplayMode(unit.adapterOrdinal, &adapter->desktopMode);
            }
            if (FAILED(ResetUnit(unit))) {
                errorSet_ = true;
            }
        } else if (windowed_) {
            FollowWindowSize(unit);
        }
        DrawFrame();
    }
    // Asked again because the parent may have closed while the frame was being drawn.
    if (ForeignParentGone()) {
        return;
    }
    // Presenting waits until drawing is done for the whole set, so the screens change close
    // together.
    for (int i = 0; i < unitCount_; ++i) {
        SelectUnit(i);
        if (device_ != nullptr) {
            device_->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
}

void SaverHost::UpdateFrameRate()
{
    ++framesCounted_;
    const double now = FrameTimer(TimerCommand::Now);
    if (now - lastFrameRateTime_ <= 1.0) {
        return;
    }
    framesPerSecond_ = static_cast<float>(framesCounted_ / (now - lastFrameRateTime_));
    lastFrameRateTime_ = now;
    framesCounted_ = 0;
    for (int i = 0; i < unitCount_; ++i) {
        RenderUnit& unit = units_[static_cast<std::size_t>(i)];
        const AdapterInfo* adapter = Adapter(static_cast<int>(unit.adapterOrdinal));
        if (adapter == nullptr) {
            continue;
        }
        // The size drawn is the back buffer's: a preview or a window is smaller than the display mode.
        D3DSURFACE_DESC drawn{};
        drawn.Width = adapter->desktopMode.Width;
        drawn.Height = adapter->desktopMode.Height;
        drawn.Format = adapter->desktopMode.Format;
        IDirect3DSurface9* backBuffer = nullptr;
        if (unit.device != nullptr &&
            SUCCEEDED(unit.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
            backBuffer->GetDesc(&drawn);
            backBuffer->Release();
        }
        const bool bits32 = drawn.Format == D3DFMT_X8R8G8B8 || drawn.Format == D3DFMT_A8R8G8B8;
        int written = std::snprintf(unit.frameText.data(), unit.frameText.size(), "%.02f %s (%dx%dx%d)",
                                    static_cast<double>(framesPerSecond_), Translate("fps"),
                                    static_cast<int>(drawn.Width), static_cast<int>(drawn.Height),
                                    bits32 ? 32 : 16);
        const DeviceTypeInfo& type = adapter->deviceTypes[static_cast<std::size_t>(
            std::clamp(adapter->selectedDeviceType, 0, kMaxDeviceTypes - 1))];
        if (useDepthBuffer_ && written > 0 && type.selectedMode >= 0 && type.selectedMode < type.modeCount) {
            const auto at = static_cast<std::size_t>(std::min<int>(written, kFrameTextSize - 1));
            std::snprintf(
                unit.frameText.data() + at, unit.frameText.size() - at, "%s",
                DepthFormatName(type.modes[static_cast<std::size_t>(type.selectedMode)].depthStencilFormat));
        }
    }
}

void SaverHost::ReleaseUnitDevice(RenderUnit& unit)
{
    if (unit.device != nullptr) {
        unit.device->Release();
        unit.device = nullptr;
    }
}

// Undoes the setup in reverse: restored resources, created resources, the device, and Direct3D
// itself last. The flags, null pointers and zero count left behind make a repeated call harmless.
// Afterwards there are no units to draw, so only the error display or the end of the saver can
// follow.
void SaverHost::ReleaseAllDevices()
{
    for (int i = 0; i < unitCount_; ++i) {
        RenderUnit& unit = units_[static_cast<std::size_t>(i)];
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
    device_ = nullptr;
    unitCount_ = 0;
    if (direct3d_ != nullptr) {
        direct3d_->Release();
        direct3d_ = nullptr;
    }
}
