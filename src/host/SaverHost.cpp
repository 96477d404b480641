// SaverHost: construction, Setup and Run, the command line, error texts and the host's default operations.
#include "host/SaverHost.h"

#include "host/CommandLine.h"

#include "platform/MessageBox.h"
#include "platform/System.h"
#include "platform/Translation.h"
#include "platform/Window.h"
#include "res/StringTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Null between two passes of the restart loop: each object sets it on construction and clears it
// on destruction, but only while it still names that object.
SaverHost* g_current = nullptr;

struct ErrorTextEntry {
    HRESULT code;
    UINT stringId;
};

// Searched from the top by LookupErrorText. A code without a row falls back to string 2100, the
// same text E_FAIL has.
constexpr ErrorTextEntry kErrorTexts[] = {
    {E_FAIL, 2100},
    {SAVER_E_NODIRECT3D, 2101},
    {SAVER_E_HALNOTCOMPATIBLE, 2102},
    {SAVER_E_CREATEDEVICEFAILED, 2103},
    {SAVER_E_NOCOMPATIBLEDEVICES, 2104},
    {SAVER_E_NOWINDOWABLEDEVICES, 2105},
    {SAVER_E_NOHARDWAREDEVICE, 2106},
    {SAVER_E_NODESKTOPHAL, 2107},
    {SAVER_E_MEDIANOTFOUND, 2108},
    {SAVER_E_RESETFAILED, 2109},
    {E_OUTOFMEMORY, 2110},
    {D3DERR_OUTOFVIDEOMEMORY, 2111},
    {SAVER_E_NOPREVIEW, 2112},
};

using PwdChangePasswordProc = DWORD (*)(LPCSTR, HWND, DWORD, LPVOID);

} // namespace

SaverHost::SaverHost()
{
    g_current = this;
}

SaverHost::~SaverHost()
{
    // Windows that outlive the object reach no host any more (they must not shut a later object down).
    if (g_current == this) {
        g_current = nullptr;
    }
    // A stored handle may name a window that is already gone, so IsWindow is asked before
    // DestroyWindow.
    for (int i = 0; i < monitorCount_; ++i) {
        HWND window = monitors_[static_cast<std::size_t>(i)].window;
        if (window != nullptr && IsWindow(window)) {
            DestroyWindow(window);
        }
    }
    // Asked afresh, because the loop above may just have destroyed this window too, if it is also
    // a monitor's window or the child of one.
    if (mainWindow_ != nullptr && IsWindow(mainWindow_)) {
        DestroyWindow(mainWindow_);
    }
    // Devices go before the Direct3D object that made them. After the host's own Run direct3d_ is
    // already null, so the release below serves an object that was set up but never run.
    for (RenderUnit& unit : units_) {
        ReleaseUnitDevice(unit);
    }
    if (direct3d_ != nullptr) {
        direct3d_->Release();
        direct3d_ = nullptr;
    }
    if (passwordLibrary_ != nullptr) {
        FreeLibrary(passwordLibrary_);
    }
}

SaverHost* SaverHost::Current()
{
    return g_current;
}

void SaverHost::RecordError(HRESULT code)
{
    errorSet_ = true;
    errorCode_ = code;
    // The code above is replaced on every call, but the report happens once: ReportFailure sets
    // failureReported_, so a second failure changes errorCode_ without printing.
    if (hackMode_ && !failureReported_) {
        std::array<char, kErrorTextSize> text{};
        LookupErrorText(code, text.data(), kErrorTextSize);
        ReportFailure(text.data());
    }
}

AdapterInfo* SaverHost::Adapter(int ordinal)
{
    // An ordinal out of range and an empty slot both give null, so callers need only the one
    // check.
    if (ordinal < 0 || ordinal >= kMaxAdapters) {
        return nullptr;
    }
    return adapters_[static_cast<std::size_t>(ordinal)].get();
}

HRESULT SaverHost::Setup(HINSTANCE instance)
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
    instance_ = instance;
    // A mode handed over by the restart loop skips the parse. Unless ParseCommandLine was called
    // before, the parent window, the hack flag and the run settings then keep their initial
    // values.
    if (mode_ == SaverMode::Unset) {
        mode_ = ParseCommandLine(GetCommandLine());
    }
    // Has to follow the parse, which decides hackMode_.
    EnableMessageBoxes(!hackMode_);
    EnumerateMonitors();
    if (mode_ == SaverMode::Preview || mode_ == SaverMode::FullScreen || mode_ == SaverMode::WindowedTest) {
        // A failure here does not stop Setup. The device lists are still built, and a later
        // failure replaces this code. TellMissingWindow goes first so that the line naming the
        // window precedes the general error text.
        const HRESULT hr = CreateSaverWindows();
        if (FAILED(hr)) {
            TellMissingWindow();
            RecordError(hr);
        }
    }
    if (mode_ == SaverMode::Preview && mainWindow_ != nullptr) {
        // Half a second of messages before Direct3D is touched (the window procedure's timer 1 ends it).
        previewWaiting_ = true;
        PostMessage(mainWindow_, WM_USER, 0, 0);
        MSG msg;
        while (previewWaiting_) {
            const BOOL got = GetMessage(&msg, mainWindow_, 0, 0);
            // GetMessage has taken WM_QUIT off the queue; it is posted again so that a later
            // message loop still ends.
            if (got == 0) {
                PostQuitMessage(0);
                break;
            }
            if (got < 0) {
                break; // the window is gone: nothing can end the wait
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    direct3d_ = Direct3DCreate9(31);
    if (direct3d_ == nullptr) {
        RecordError(SAVER_E_NODIRECT3D);
        // S_OK despite the failure: the restart loop then goes on to Run, where a failed result
        // would end the program at once.
        return S_OK;
    }
    HRESULT hr = PrepareEnumeration();
    if (FAILED(hr)) {
        RecordError(hr);
        return S_OK;
    }
    hr = BuildDeviceLists();
    if (FAILED(hr)) {
        RecordError(hr);
        return S_OK;
    }
    // One usable adapter is enough. LoadSettings is reached only here, with the adapter records
    // ready for an override to fill; its result is not looked at.
    for (int i = 0; i < adapterCount_; ++i) {
        const AdapterInfo* adapter = Adapter(i);
        if (adapter != nullptr && (adapter->halUsable || adapter->swUsable)) {
            LoadSettings();
            return S_OK;
        }
    }
    RecordError(SAVER_E_NOCOMPATIBLEDEVICES);
    return S_OK;
}

HRESULT SaverHost::Run()
{
    switch (mode_) {
    case SaverMode::Configure:
        // An error recorded during Setup is shown in place of the dialog.
        if (errorSet_) {
            ShowError(errorCode_);
        } else if (const HRESULT hr = ShowSettingsDialog(); FAILED(hr)) {
            ShowError(hr);
        }
        break;
    case SaverMode::Preview:
    case SaverMode::FullScreen:
    case SaverMode::WindowedTest: {
        const HRESULT hr = RunSaver();
        if (FAILED(hr)) {
            ShowError(hr);
        }
        break;
    }
    case SaverMode::ChangePassword:
        ChangeSystemPassword();
        break;
    case SaverMode::Unset:
        break;
    }
    // Done in every mode. The count goes to 0 with the records, and direct3d_ to null so that the
    // destructor does not release it twice.
    for (auto& adapter : adapters_) {
        adapter.reset();
    }
    adapterCount_ = 0;
    if (direct3d_ != nullptr) {
        direct3d_->Release();
        direct3d_ = nullptr;
    }
    return S_OK;
}

SaverMode SaverHost::ParseCommandLine(const char* text)
{
    const SaverCommandLine parsed =
        ParseSaverCommandLine(text != nullptr ? text : "", std::getenv("XSCREENSAVER_WINDOW"));
    parentWindow_ = reinterpret_cast<HWND>(parsed.parent);
    rootWindow_ = parsed.rootWindow;
    // Preview counts as a hack mode even when no hack option was given.
    hackMode_ = parsed.hackProtocol || parsed.mode == SaverMode::Preview;
    showFrameRate_ = showFrameRate_ || parsed.showFrameRate;
    // A negative value means the option was absent. 0 is a real choice, no cap: after it,
    // SetSettingsFrameRateCap(60) leaves the cap at 0.
    if (parsed.maxFramesPerSecond >= 0) {
        frameRateCap_ = parsed.maxFramesPerSecond;
        frameRateCapGiven_ = true;
    }
    runSettings_ = parsed.run;
    for (const std::string& option : parsed.ignored) {
        std::fprintf(stderr, "aquarium: ignoring the option \"%s\"\n", option.c_str());
    }
    return parsed.mode;
}

void SaverHost::SetSettingsFrameRateCap(int cap)
{
    if (!frameRateCapGiven_) {
        // A setting of -5 becomes 0 and so means no cap.
        frameRateCap_ = std::clamp(cap, 0, kMaxFrameRateCap);
    }
}

void SaverHost::ShowError(HRESULT code)
{
    std::array<char, 512> text{};
    LookupErrorText(code, text.data(), static_cast<int>(text.size()));
    // Prints nothing when RecordError has already reported a failure of this object.
    if (hackMode_) {
        ReportFailure(text.data());
        return;
    }
    MessageBox(mainWindow_, text.data(), windowTitle_.c_str(), MB_ICONERROR);
}

void SaverHost::TellMissingWindow()
{
    const std::uintptr_t parent =
        mode_ == SaverMode::Preview ? reinterpret_cast<std::uintptr_t>(parentWindow_) : rootWindow_;
    // Preview is told even for a null parent, printed as 0x0; the other modes only when a window
    // id was given.
    if (!hackMode_ || (mode_ != SaverMode::Preview && parent == 0)) {
        return;
    }
    char id[24];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(parent));
    std::fprintf(stderr, "%s\n",
                 FormatText(Translate("aquarium: there is no window %s to draw into"), {id}).c_str());
}

void SaverHost::ReportFailure(const char* text)
{
    if (!hackMode_ || failureReported_) {
        return;
    }
    // Also what turns ExitStatus to 1. TellMissingWindow leaves it alone, so the error text still
    // follows its line.
    failureReported_ = true;
    std::fprintf(stderr, "[%s] %s\n", windowTitle_.c_str(), text);
}

bool SaverHost::LookupErrorText(HRESULT code, char* buffer, int size)
{
    UINT id = 2100;
    for (const ErrorTextEntry& e : kErrorTexts) {
        if (e.code == code) {
            id = e.stringId;
            break;
        }
    }
    LoadString(instance_, id, buffer, size);
    // False for E_FAIL as well, since its row holds the fallback id. The buffer is loaded either
    // way, so callers may ignore the answer.
    return id != 2100;
}

void SaverHost::ChangeSystemPassword()
{
    HMODULE mpr = LoadLibrary("MPR.DLL");
    if (mpr == nullptr) {
        return;
    }
    // Without the library or this export the mode ends quietly, with no error recorded.
    if (auto change = reinterpret_cast<PwdChangePasswordProc>(GetProcAddress(mpr, "PwdChangePasswordA"))) {
        change("SCRSAVE", parentWindow_, 0, nullptr);
    }
    FreeLibrary(mpr);
}

// Without an override, Configure mode ends at once and shows nothing.
HRESULT SaverHost::ShowSettingsDialog()
{
    return S_OK;
}

HRESULT SaverHost::LoadSettings()
{
    return S_OK;
}

void SaverHost::BuildDeviceTexts() {}

void SaverHost::OnScreenSelected(int /*unit*/) {}

// A failure from an override is recorded by Setup, which then builds no device lists and loads no
// settings.
HRESULT SaverHost::PrepareEnumeration()
{
    return S_OK;
}

HRESULT SaverHost::AcceptDevice(const D3DCAPS9& /*caps*/, DWORD /*behaviourFlags*/, D3DFORMAT /*format*/)
{
    return S_OK;
}

HRESULT SaverHost::OnDeviceCreated(IDirect3DDevice9* /*device*/)
{
    return S_OK;
}

HRESULT SaverHost::InitialiseScene()
{
    return S_OK;
}

HRESULT SaverHost::CreateDeviceResources()
{
    return S_OK;
}

HRESULT SaverHost::RestoreDeviceResources()
{
    return S_OK;
}

HRESULT SaverHost::AdvanceFrame()
{
    return S_OK;
}

HRESULT SaverHost::DrawFrame()
{
    return S_OK;
}

HRESULT SaverHost::ReleaseDeviceResources()
{
    return S_OK;
}

HRESULT SaverHost::DestroyDeviceResources()
{
    return S_OK;
}

HRESULT SaverHost::FinalShutdown()
{
    return S_OK;
}
