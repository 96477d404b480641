// SaverHost: the reusable base of the screensaver. It takes the mode from the command line, makes the saver
// windows on the monitors, builds the adapter and device lists, creates one device per screen, runs the
// frame loop over all screens (with lost devices and an error display) and ends the saver on the input that
// means the user is back. An application derives from it and overrides the virtual operations below; the
// host's own versions do nothing and succeed unless a comment says otherwise.
//
// Life of one object: construct (sets the current host) -> Setup -> Run -> destroy. One thread.
#pragma once

#include "host/CommandLine.h"
#include "host/DeviceLists.h"
#include "host/MonitorApi.h"
#include "host/SaverMode.h"

#include "platform/D3D9.h"
#include "platform/Messages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr int kMaxRenderUnits = 9;
// Frames per second on software devices unless the command line or the settings say otherwise.
inline constexpr int kDefaultFrameRateCap = 30;
inline constexpr int kFrameTextSize = 42;
inline constexpr int kErrorTextSize = 400;
inline constexpr WORD kSaverIconId = 101;
inline constexpr const char* kSaverWindowClass = "AquariumSaverWndClass";

// One rendered screen: its adapter, its device and what is made on it.
struct RenderUnit {
    UINT adapterOrdinal = 0;
    UINT monitorIndex = 0;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    DWORD behaviourFlags = 0;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS presentParameters{}; // kept for Reset
    bool resourcesCreated = false;
    bool resourcesRestored = false;
    std::array<char, kFrameTextSize> frameText{}; // "%.02f fps (%dx%dx%d)" and the depth format
};

class SaverHost {
public:
    SaverHost();
    virtual ~SaverHost();
    SaverHost(const SaverHost&) = delete;
    SaverHost& operator=(const SaverHost&) = delete;

    // The host object the window procedure forwards to: the most recently constructed live one.
    static SaverHost* Current();

    // ---- the virtual operations, in the order of the table

    // Mode, monitors, windows, the preview's half-second wait, the Direct3D object and the device lists,
    // then LoadSettings. Always succeeds: failures are recorded in the error flag and code.
    virtual HRESULT Setup(HINSTANCE instance);
    // The mode's work (settings dialog, saver loop or password change); frees the adapter records and the
    // Direct3D object; answers 0.
    virtual HRESULT Run();
    virtual HRESULT ShowSettingsDialog();
    virtual HRESULT LoadSettings();
    // Paints the error box of the window's monitor and blacks out the rest of the monitor.
    virtual void PaintErrorBox(HWND window, HDC dc);
    // The host's message handling; an override calls it for the messages it does not take.
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void BuildDeviceTexts();
    // Counts the frame; about once a second the frames per second and every unit's frame text.
    virtual void UpdateFrameRate();
    // The string-table text of a result code into buffer; false when the code has no text of its own.
    virtual bool LookupErrorText(HRESULT code, char* buffer, int size);
    // Called whenever render unit `unit` becomes current.
    virtual void OnScreenSelected(int unit);
    virtual HRESULT PrepareEnumeration();
    // Whether a device with these capabilities, vertex processing and format is acceptable; 0 accepts.
    virtual HRESULT AcceptDevice(const D3DCAPS9& caps, DWORD behaviourFlags, D3DFORMAT format);
    // Called after a full-screen device was created; a failure releases it again.
    virtual HRESULT OnDeviceCreated(IDirect3DDevice9* device);
    // Called once before the render units are made; a failure is shown and ends the saver loop.
    virtual HRESULT InitialiseScene();
    // Per current device: once-per-device resources, then the restorable ones (made again after a reset).
    virtual HRESULT CreateDeviceResources();
    virtual HRESULT RestoreDeviceResources();
    // Once per frame for all screens, before any is drawn.
    virtual HRESULT AdvanceFrame();
    // Draws the current screen on the current device.
    virtual HRESULT DrawFrame();
    virtual HRESULT ReleaseDeviceResources();
    virtual HRESULT DestroyDeviceResources();
    // Called by ShutDown, after every device was released.
    virtual HRESULT FinalShutdown();

    // ---- start-up (the entry point and tests call these)

    // Mode from a whole command line; also sets the parent window, the window to draw into, the frame-text
    // flag, and warns on standard error about ignored options.
    SaverMode ParseCommandLine(const char* text);
    // The message box of the code's text; in a hack mode the text goes to standard error instead (message
    // boxes are off there) and the exit status becomes 1.
    void ShowError(HRESULT code);
    void ChangeSystemPassword();

    // ---- monitors, windows and input

    void EnumerateMonitors();
    HRESULT CreateSaverWindows();
    void UserIsBack();
    // Releases everything and posts WM_QUIT; safe to run more than once.
    void ShutDown();

    // ---- device lists and selection

    HRESULT BuildDeviceLists();
    // The depth-stencil format for a back-buffer format, or false when none fits the depth limits.
    bool FindDepthStencilFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT* depthStencil);
    HRESULT CreateFullScreenDevice(RenderUnit& unit);
    HRESULT CreateWindowedDevice(RenderUnit& unit);
    // The adapter for windowed rendering: the first monitor's with usable hardware, else the last one's with
    // a usable software device, else -1.
    int PickBestAdapter();

    // ---- the frame loop

    HRESULT RunSaver();
    HRESULT CreateRenderUnits();
    void SelectUnit(int index);
    void RenderFrameStep();
    void ErrorFrameStep();
    void ReleaseAllDevices();

    // ---- the display settings

    // The display-settings dialog over `parent`, modal (resource 200 with fewer than two adapters, else
    // 201). Its changes apply to the adapter records and the all-screens flag at once and stay after OK;
    // Cancel restores what they were when it opened. Nothing is written to the registry here (the settings
    // are saved with the rest). Returns IDOK or IDCANCEL, -1 when no dialog can be shown.
    INT_PTR ShowDisplaySettings(HWND parent);

    // ---- state the application and the display settings read and change

    SaverMode Mode() const { return mode_; }
    void SetMode(SaverMode mode) { mode_ = mode; }
    HWND MainWindow() const { return mainWindow_; }
    // The window the application's timers and sounds belong to when the host made none (the settings
    // dialog in Configure mode); null again when that window goes.
    void SetMainWindow(HWND window) { mainWindow_ = window; }
    HWND ParentWindow() const { return parentWindow_; }
    HINSTANCE Instance() const { return instance_; }
    bool HasError() const { return errorSet_; }
    HRESULT ErrorCode() const { return errorCode_; }
    // Records a failure (the first one's code is kept only until another is recorded, as the loop shows the
    // latest); the error display takes over from the next frame step. In a hack mode the first failure is
    // also told on standard error at once (the program may be ended before it is drawn).
    void RecordError(HRESULT code);
    const char* ErrorText() const { return errorText_.data(); }
    const std::string& WindowTitle() const { return windowTitle_; }
    void SetWindowTitle(const std::string& title) { windowTitle_ = title; }
    bool Windowed() const { return windowed_; }
    bool ShowFrameRate() const { return showFrameRate_; }
    // True in the hack modes (/p, -window-id, -root, XSCREENSAVER_WINDOW; set by ParseCommandLine): Setup
    // turns message boxes off, and every failure goes to standard error, into the error display where there
    // is a window, and into the exit status.
    bool HackMode() const { return hackMode_; }
    // The exit status this object asks of the program: 1 once a failure was reported in a hack mode, else 0.
    int ExitStatus() const { return failureReported_ ? 1 : 0; }
    // Frames per second the saver loop keeps to while a unit draws on a software device; 0 for no cap (the
    // plain 10 ms pause before every frame, as on hardware devices).
    int FrameRateCap() const { return frameRateCap_; }
    // The cap the settings ask for (from 0 to kMaxFrameRateCap); a -max-fps on the command line wins.
    void SetSettingsFrameRateCap(int cap);
    std::uintptr_t RootWindow() const { return rootWindow_; }
    // What the hack options of the command line chose for this run (all unset when it was not read).
    const RunSettings& CommandLineSettings() const { return runSettings_; }

    int MonitorCount() const { return monitorCount_; }
    SaverMonitor& Monitor(int index) { return monitors_[index]; }
    int AdapterCount() const { return adapterCount_; }
    // Null for an ordinal without a record.
    AdapterInfo* Adapter(int ordinal);
    bool AllScreensSame() const { return allScreensSame_; }
    void SetAllScreensSame(bool same) { allScreensSame_ = same; }
    int RenderUnitCount() const { return unitCount_; }
    RenderUnit& Unit(int index) { return units_[index]; }
    IDirect3D9* Direct3D() const { return direct3d_; }
    IDirect3DDevice9* CurrentDevice() const { return device_; }
    const RECT& RenderRect() const { return renderRect_; }
    const RECT& CurrentScreenRect() const { return screenRect_; }
    float ElapsedTime() const { return elapsedTime_; }
    float FramesPerSecond() const { return framesPerSecond_; }
    const char* FrameText() const { return frameText_.data(); }

protected:
    bool useDepthBuffer_ = false;
    DWORD minDepthBits_ = 16;
    DWORD minStencilBits_ = 0;

private:
    // The per-screen settings the display-settings dialog changes, kept aside for its Cancel.
    struct ScreenChoice {
        UINT chosenWidth = 0;
        UINT chosenHeight = 0;
        UINT chosenFormat = 0;
        bool leaveBlack = false;
        bool disableHardware = false;
    };

    static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void CollectModes(UINT ordinal, AdapterInfo& adapter,
                      std::array<DisplayModeInfo, kMaxCollectedModes>& modes, int& modeCount,
                      std::array<D3DFORMAT, kMaxAdapterFormats>& formats, int& formatCount);
    bool ChooseVertexProcessing(const D3DCAPS9& caps, D3DFORMAT format, DWORD* behaviourFlags);
    HRESULT CreateDeviceWithMode(RenderUnit& unit, AdapterInfo& adapter, DeviceTypeInfo& type);
    int ChooseDefaultMode(const AdapterInfo& adapter, const DeviceTypeInfo& type) const;
    void PasswordCheck();
    void ReleaseUnitDevice(RenderUnit& unit);
    HRESULT ResetUnit(RenderUnit& unit);
    void FollowWindowSize(RenderUnit& unit);
    bool ForeignParentGone();
    // Seconds between frames by the cap, or 0 when frames only wait for the 10 ms pause.
    double FrameInterval() const;
    // True while every window a unit draws on is unseen (nothing would show what is drawn).
    bool EveryUnitWindowUnseen() const;
    RECT ErrorBounds(const SaverMonitor& monitor) const;
    // In a hack mode: the text on standard error, once per object, and the exit status 1.
    void ReportFailure(const char* text);
    // In a hack mode whose window to draw into could not be made: names that window on standard error.
    void TellMissingWindow();
    void LoadPasswordSupport();
    static INT_PTR DisplaySettingsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleDisplaySettingsMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void KeepScreenChoices();
    void RestoreScreenChoices();
    // The monitor the dialog shows: the selected tab, or the first monitor without tabs.
    int DisplayDialogMonitor(HWND dialog);
    void UpdateDisplayControls(HWND dialog);
    void ChooseDisplayMode(HWND dialog);

    SaverMode mode_ = SaverMode::Unset;
    HWND parentWindow_ = nullptr;
    std::uintptr_t rootWindow_ = 0;
    HINSTANCE instance_ = nullptr;
    HWND mainWindow_ = nullptr;
    bool errorSet_ = false;
    HRESULT errorCode_ = S_OK;
    std::array<char, kErrorTextSize> errorText_{};
    std::string windowTitle_ = "Screen Saver";
    bool showFrameRate_ = false;
    int frameRateCap_ = kDefaultFrameRateCap;
    bool frameRateCapGiven_ = false; // by the command line
    RunSettings runSettings_;

    MonitorApi monitorApi_;
    std::array<SaverMonitor, kMaxMonitors> monitors_{};
    int monitorCount_ = 0;
    std::array<std::unique_ptr<AdapterInfo>, kMaxAdapters> adapters_{};
    int adapterCount_ = 0;
    bool allScreensSame_ = false;
    std::array<RenderUnit, kMaxRenderUnits> units_{};
    int unitCount_ = 0;
    IDirect3D9* direct3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    bool windowed_ = false;
    RECT renderRect_;
    RECT screenRect_;
    float elapsedTime_ = 0.0f;
    float framesPerSecond_ = 0.0f;
    std::array<char, kFrameTextSize> frameText_{};
    int framesCounted_ = 0;
    double lastFrameRateTime_ = 0.0;

    bool win9x_ = false;
    HMODULE passwordLibrary_ = nullptr;
    BOOL (*verifyPassword_)(HWND) = nullptr;
    bool checkingPassword_ = false;
    bool previewWaiting_ = false;
    bool errorClockStarted_ = false;
    bool hackMode_ = false;
    bool failureReported_ = false;
    DWORD lastErrorStepMs_ = 0;
    std::array<ScreenChoice, kMaxAdapters> keptChoices_{};
    bool keptAllScreensSame_ = false;
};
