// The settings dialog's procedure and its state while it is open.
#include "ui/SettingsDialog.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/AquariumApp.h"
#include "audio/SoundMenager.h"
#include "config/Settings.h"
#include "fish/Fish.h"
#include "host/SaverMode.h"
#include "log/TraceLog.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Monitors.h"
#include "platform/Painter.h"
#include "platform/System.h"
#include "platform/Translation.h"
#include "platform/Window.h"
#include "scene/BubbleSystem.h"
#include "ui/InstallContent.h"
#include "ui/PlaylistDialog.h"

#ifndef AQ_HOMEPAGE_URL
// A definition made before this point takes precedence; OpenDialog looks at the first character to
// decide whether the home page button can be used.
#define AQ_HOMEPAGE_URL ""
#endif

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kFishScroll = 1016;
// The place in this array and in kPictureButtons is the row on screen, so both must keep kRows
// entries in the same order. The ids have gaps, which is why OnCommand searches the arrays instead
// of subtracting a first id.
constexpr int kCountButtons[4] = {1022, 1025, 1027, 1029};
constexpr int kPictureButtons[4] = {1023, 1026, 1028, 1030};
constexpr int kPreviewFrame = 1038;
constexpr int kColourPeriodSlider = 1047;
constexpr int kBrightnessSlider = 1048;
// The colour buttons have consecutive ids from here on: button i is this id plus i, and OnDrawItem
// and OnCommand subtract it again to get the index into cycleColours.
constexpr int kFirstColourButton = 1049;
constexpr int kSceneScroll = 1059;
constexpr int kSceneButton = 1060;
constexpr int kSceneName = 1061;
constexpr int kRun = 1063;
constexpr int kAddFish = 1064;
constexpr int kAddScene = 1065;
constexpr int kDisplaySettings = 1083;
constexpr int kMusicCheck = 1068;
constexpr int kLoadMusic = 1069;
constexpr int kMusicVolumeSlider = 1070;
constexpr int kSoundVolumeSlider = 1071;
constexpr int kSoundList = 1072;
constexpr int kSoundCheck = 1073;
// These three radio buttons must keep neighbouring ids, because CheckRadioButton clears everything
// from the first to the last. Their order is not that of the bubble modes: available is 0, curtain
// 1 and rising 2.
constexpr int kBubblesAvailable = 1074;
constexpr int kBubblesRising = 1075;
constexpr int kBubblesCurtain = 1076;
constexpr int kBubbleColumnSlider = 1077;
constexpr int kColourLock = 1079;
constexpr int kRestoreDefaults = 1089;
constexpr int kHomePage = 1090;
constexpr int kShowFrameRate = 1092;
constexpr int kRows = 4;

constexpr UINT kPreviewPeriodMs = 20;
// What EndDialog hands back through ShowSettingsDialog. OK and Cancel both give 2, and only Run
// gives 1, although 1 is also the id of the OK button.
constexpr int kCloseResult = 2;
constexpr int kRunResult = 1;

// What the dialog holds while it is open; owned by the dialog window (GWLP_USERDATA) from WM_INITDIALOG to
// WM_DESTROY.
struct SettingsDialogState {
    // Borrowed from the caller of ShowSettingsDialog; it must outlive the dialog.
    AquariumApp* app = nullptr;
    // Index in fishKindList of the kind in the top row; a click on row r means kind firstFishRow +
    // r.
    int firstFishRow = 0;
    int firstFishRowMax = 0;
    // The scene being looked at, which becomes the aquarium's scene (config.sceneIndex) only when
    // SwitchScene runs.
    int sceneShown = 0;
    int sceneShownMax = 0;
    // While set, OnTimer and OnPaint draw no preview frame.
    bool previewPaused = false;
    // True once OpenPreview succeeded; without it, scenes and textures are not loaded and only the
    // configuration changes.
    bool previewOpen = false;
    HBITMAP background = nullptr;
    // The sound entry the ambient sound plays from (the one of soundName when the dialog opened).
    CSoundMenagerFile* currentSound = nullptr;
};

// Null before WM_INITDIALOG has stored the state and after WM_DESTROY has cleared it; the dialog
// procedure relies on that to turn away messages outside this span.
SettingsDialogState* StateOf(HWND dialog)
{
    return reinterpret_cast<SettingsDialogState*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

void Trace(bool opening, int step)
{
    g_screenSaverLog.Printf("%s %s %d", opening ? "INITDIALOG " : "cos ", __FILE__, step);
}

COLORREF ToColorRef(const Colour& c)
{
    // Clamped first, because converting a float outside a byte's range is undefined. The fraction
    // is cut off, not rounded: 0.5 gives 127.5 and so 127, and 1.7 gives 255.
    auto channel = [](float v) { return static_cast<BYTE>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return RGB(channel(c[0]), channel(c[1]), channel(c[2]));
}

Colour FromColorRef(COLORREF c)
{
    // A COLORREF has no fourth channel, so that component becomes 0 whatever the colour held
    // before.
    return {GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 0.0f};
}

// Null when the file cannot be loaded. The caller owns the bitmap; those kept in the configuration
// and in the state are freed by CloseDialog.
HBITMAP LoadPicture(const std::string& path)
{
    return static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

// A fish kind or scene name of config.cfg that climbs out of data/fish or data/akw names no content: the
// application loads nothing of it, and the dialog neither shows its picture nor loads its fish.
bool IsContentFolderName(const std::string& name)
{
    // An empty name is refused as well, since the path made from it would be the content folder
    // itself and not a kind or scene in it.
    return !name.empty() && IsConfinedPath(name);
}

// The parts are joined as they are, so `folder` must end in a slash and `file` must start with
// one: "data/fish/", "Clownfish" and "/fish.bmp" give "data/fish/Clownfish/fish.bmp". A refused
// name gives null, which shows as a button without a picture.
HBITMAP LoadContentPicture(const char* folder, const std::string& name, const char* file)
{
    return IsContentFolderName(name) ? LoadPicture(std::string(folder) + name + file) : nullptr;
}

// The button only displays the bitmap and does not take it over, so the bitmap has to exist as
// long as the button shows it.
void SetPicture(HWND dialog, int id, HBITMAP picture)
{
    SendDlgItemMessage(dialog, id, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
}

constexpr int kSliderMin = 0;
constexpr int kSliderMax = 100;
constexpr int kBrightnessMin = -100;

// A slider position truncated toward zero. config.cfg may hold any float: one beyond the slider's range
// (or no number at all) gives the nearer end, where the plain conversion would be undefined.
int TruncatedPosition(float v, int minimum, int maximum)
{
    // Written as a negation so that a NaN, for which every comparison is false, ends here too; `v
    // <= minimum` would let it through to the conversion below.
    if (!(v > static_cast<float>(minimum))) {
        return minimum;
    }
    if (v >= static_cast<float>(maximum)) {
        return maximum;
    }
    // Only values strictly inside the range get here. Truncation goes toward zero on both sides:
    // 25.5 becomes 25 and -25.5 becomes -25.
    return static_cast<int>(v);
}

// Slider scales: the value a position stands for, and the position of a value.
float ColourPeriodFrom(int p)
{
    // Maps 0 ... 100 linearly to 1 ... 60: position 0 gives 1, 50 gives 30.5 and 100 gives 60, so
    // the period can never be set to zero here.
    return static_cast<float>(p) * 0.01f * 59.0f + 1.0f;
}
int ColourPeriodPosition(float v)
{
    // The inverse of ColourPeriodFrom, cut to a whole position: a period of 31 gives 30 / 59 * 100
    // = 50.8 and so position 50. Showing a value thus may lose a little, but the configuration
    // keeps the exact one until the slider is moved.
    return TruncatedPosition((v - 1.0f) * (1.0f / 59.0f) * 100.0f, kSliderMin, kSliderMax);
}
float FractionFrom(int p)
{
    return static_cast<float>(p) * 0.01f;
}
int FractionPosition(float v, int minimum)
{
    // The lower end is a parameter because brightness runs from -100 while the volumes start at 0;
    // -0.4 is position -40 for brightness but 0 for a volume.
    return TruncatedPosition(v * 100.0f, minimum, kSliderMax);
}
float BubbleColumnFrom(int p)
{
    return static_cast<float>(p - 50) * (1.0f / 65.0f);
}
int BubbleColumnPosition(float v)
{
    return TruncatedPosition(v * 60.0f + 50.0f, kSliderMin, kSliderMax);
}

void SetSlider(HWND dialog, int id, int minimum, int maximum, int position)
{
    // The range has to come before the position, since a track bar forces a position into the
    // range it has at that moment: brightness -40 would end up at 0 in a bar still at 0 ... 100.
    // Only the last message asks for a redraw.
    SendDlgItemMessage(dialog, id, TBM_SETRANGEMIN, FALSE, minimum);
    SendDlgItemMessage(dialog, id, TBM_SETRANGEMAX, FALSE, maximum);
    SendDlgItemMessage(dialog, id, TBM_SETPOS, TRUE, position);
}

void EnableControl(HWND dialog, int id, bool enable)
{
    EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

bool Checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void ShowFishRows(HWND dialog, SettingsDialogState& state, int firstRow)
{
    // A first row past the last allowed one starts again at the top. With six kinds the last is 2,
    // which shows kinds 2 to 5.
    if (firstRow > state.firstFishRowMax) {
        firstRow = 0;
    }
    state.firstFishRow = firstRow;
    const auto& kinds = state.app->Config().fishKindList;
    for (int r = 0; r < kRows; ++r) {
        const std::size_t kind = static_cast<std::size_t>(firstRow + r);
        // With fewer than four kinds the lower rows have none; they are emptied below, so nothing
        // from an earlier display stays behind.
        if (kind < kinds.size()) {
            SetPicture(dialog, kPictureButtons[r], kinds[kind].picture);
            SetDlgItemText(dialog, kCountButtons[r], std::to_string(kinds[kind].count).c_str());
            // The pictures carry no names: the tooltips say which kind a click adds or removes.
            SetDlgItemTooltip(dialog, kPictureButtons[r],
                              FormatText(Translate("Add one %s"), {kinds[kind].name}).c_str());
            SetDlgItemTooltip(dialog, kCountButtons[r],
                              FormatText(Translate("Remove one %s"), {kinds[kind].name}).c_str());
        } else {
            SetPicture(dialog, kPictureButtons[r], nullptr);
            SetDlgItemText(dialog, kCountButtons[r], "0");
            SetDlgItemTooltip(dialog, kPictureButtons[r], nullptr);
            SetDlgItemTooltip(dialog, kCountButtons[r], nullptr);
        }
    }
}

void ShowScene(HWND dialog, const SettingsDialogState& state)
{
    // With no scene installed sceneShown is still 0, so the size has to be checked before the
    // entry is read; picture and name are then blank.
    const auto& scenes = state.app->Config().sceneList;
    const std::size_t shown = static_cast<std::size_t>(state.sceneShown);
    SetPicture(dialog, kSceneButton, shown < scenes.size() ? scenes[shown].picture : nullptr);
    // The name beside the picture ends in "..." where it is long; its tooltip shows it whole.
    const char* name = shown < scenes.size() ? scenes[shown].name.c_str() : "";
    SetDlgItemText(dialog, kSceneName, name);
    SetDlgItemTooltip(dialog, kSceneName, name);
}

void UpdateRanges(SettingsDialogState& state)
{
    // Must run whenever a list has grown and before the scroll bars are set, as it changes only
    // the limits in the state. Six kinds give a last first row of 2, and four or fewer give 0; six
    // scenes give a last index of 5.
    const Configuration& config = state.app->Config();
    state.firstFishRowMax = std::max(0, static_cast<int>(config.fishKindList.size()) - kRows);
    state.sceneShownMax = std::max(0, static_cast<int>(config.sceneList.size()) - 1);
}

void RefreshTextures(SettingsDialogState& state)
{
    if (state.previewOpen) {
        state.app->BuildTextures();
    }
}

void AddFish(HWND dialog, SettingsDialogState& state, int row)
{
    Configuration& config = state.app->Config();
    const int kind = state.firstFishRow + row;
    // A click on an empty row has no kind behind it. The row comes from the button and not from
    // the list, so this check is what keeps the index valid.
    if (kind >= static_cast<int>(config.fishKindList.size())) {
        return;
    }
    // This also bounds the write to fishKinds below, whose next free place is fishCount.
    if (config.fishCount >= config.maxFish) {
        // A click that adds nothing says why, or the full aquarium would look like a broken button.
        const std::string text =
            FormatText(Translate("The aquarium holds at most %s fish. Remove one (click its count) before "
                                 "you add another."),
                       {std::to_string(config.maxFish)});
        MessageBox(dialog, text.c_str(), Translate("Aquarium Settings"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Three records must agree: the count of the kind, fishKinds with the kind of each fish in its
    // first fishCount places, and the fish objects under the same indices. fishCount goes up last,
    // because until then it is the index of the new fish.
    FishKind& entry = config.fishKindList[static_cast<std::size_t>(kind)];
    ++entry.count;
    config.fishKinds[static_cast<std::size_t>(config.fishCount)] = kind;
    // The fish objects exist only while content is loaded (the preview), one per counted fish.
    FishList& fish = state.app->Fish();
    if (static_cast<int>(fish.size()) >= config.fishCount) {
        auto added = std::make_unique<CFish>();
        if (IsContentFolderName(entry.name)) {
            added->Load("data/fish/" + entry.name);
        } else {
            // The fish object is still appended, without content, so that later fish keep the same
            // index in the object list and in fishKinds.
            g_screenSaverLog.Printf("Refused fish kind folder \"%s\"", entry.name.c_str());
        }
        // Drops any object past the counted fish, so that the new one lands exactly at index
        // fishCount.
        fish.resize(static_cast<std::size_t>(config.fishCount));
        fish.push_back(std::move(added));
        RefreshTextures(state);
    }
    ++config.fishCount;
    ShowFishRows(dialog, state, state.firstFishRow);
}

void RemoveFish(HWND dialog, SettingsDialogState& state, int row)
{
    Configuration& config = state.app->Config();
    const int kind = state.firstFishRow + row;
    // A row without a kind, or a kind with no fish left, changes nothing; the rows are simply
    // shown again.
    if (kind < static_cast<int>(config.fishKindList.size()) &&
        config.fishKindList[static_cast<std::size_t>(kind)].count > 0 && config.fishCount > 0) {
        --config.fishKindList[static_cast<std::size_t>(kind)].count;
        --config.fishCount;
        // After the decrement, fishCount is the index of the last fish, whose place is about to
        // become free.
        const std::size_t last = static_cast<std::size_t>(config.fishCount);
        FishList& fish = state.app->Fish();
        // Searches from the end, so the fish of this kind with the highest index goes. With kinds
        // 2, 0, 2, 1 and kind 2 to remove, index 2 matches, the 1 from index 3 moves there, and 2,
        // 0, 1, -1 remains.
        for (int i = config.fishCount; i >= 0; --i) {
            const std::size_t at = static_cast<std::size_t>(i);
            if (config.fishKinds[at] != kind) {
                continue;
            }
            // The most recently added fish takes the freed place, so the first fishCount entries stay dense.
            config.fishKinds[at] = config.fishKinds[last];
            // The object moves just as its kind did, or the two lists would disagree. When the
            // object list is too short to have a last fish, the removed fish's own object is
            // released if there is one.
            if (last < fish.size()) {
                fish[at] = std::move(fish[last]);
            } else if (at < fish.size()) {
                fish[at].reset();
            }
            break;
        }
        // Marks the place as free. It also covers the case where the removed fish was the last one
        // and was copied onto itself.
        config.fishKinds[last] = -1;
        if (last < fish.size()) {
            fish.resize(last);
        }
    }
    ShowFishRows(dialog, state, state.firstFishRow);
}

void SwitchScene(SettingsDialogState& state)
{
    Configuration& config = state.app->Config();
    // Covers an empty scene list, and a click on the scene already in the aquarium, which would
    // otherwise be loaded again.
    if (state.sceneShown >= static_cast<int>(config.sceneList.size()) ||
        state.sceneShown == config.sceneIndex) {
        return;
    }
    // Keeps the timer and paint handlers from drawing a half-loaded scene should either run before
    // the textures are built.
    state.previewPaused = true;
    // Stored even without a preview, so the choice is saved with OK all the same.
    config.sceneIndex = state.sceneShown;
    if (state.previewOpen) {
        state.app->LoadScene();
        state.app->BuildTextures();
    }
    state.previewPaused = false;
}

void PlayCurrentSound(SettingsDialogState& state)
{
    // Does not look at soundOn; the caller decides whether anything should be heard. What Play
    // returns is kept in the application, where StopSound and the volume slider find it.
    CSoundMenager* sound = state.app->SoundManager();
    if (sound != nullptr && state.currentSound != nullptr) {
        state.app->LoopingSound() = sound->Play(state.currentSound, true, state.app->Config().soundVolume);
    }
}

void StopSound(SettingsDialogState& state)
{
    CSoundMenager* sound = state.app->SoundManager();
    // A reference to the application's own pointer, so clearing it below clears it there. It is
    // cleared even without a sound manager, and calling this with nothing playing does no harm.
    CSoundMenagerFile*& kept = state.app->LoopingSound();
    if (sound != nullptr && kept != nullptr) {
        sound->Stop(kept);
    }
    kept = nullptr;
}

void SelectSound(HWND dialog, SettingsDialogState& state)
{
    const LRESULT selected = SendDlgItemMessage(dialog, kSoundList, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) {
        return;
    }
    // The reported length leaves out the terminating zero, hence the one byte more: "Sound1" needs
    // 7. A failure is reported as a negative number, which the maximum turns into 0, so the buffer
    // never gets a wrapped, huge size.
    std::string name(
        static_cast<std::size_t>(std::max<LRESULT>(
            0, SendDlgItemMessage(dialog, kSoundList, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0))) +
            1,
        '\0');
    SendDlgItemMessage(dialog, kSoundList, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                       reinterpret_cast<LPARAM>(name.data()));
    // Cuts the string at its terminator. The buffer was filled with zeros, so one is found even
    // when no text was copied.
    name.resize(name.find('\0'));
    Configuration& config = state.app->Config();
    config.soundName = name;
    CSoundMenager* sound = state.app->SoundManager();
    if (sound == nullptr) {
        return;
    }
    CSoundMenagerFile* entry = sound->AddFile(("data/sound/" + name + ".wav").c_str(), 0);
    // OnCommand calls this for every notification of the list, such as opening and closing it, so
    // only a changed entry may restart the sound.
    if (entry != state.currentSound) {
        // A newly chosen sound is heard at once, even with the sound switched off.
        state.currentSound = entry;
        // Stops what is playing through LoopingSound and not through currentSound, so it still
        // reaches the old sound although currentSound is already the new one.
        StopSound(state);
        PlayCurrentSound(state);
    }
}

void SetBubbleMode(HWND dialog, SettingsDialogState& state, int mode)
{
    state.app->Config().bubbleMode = mode;
    // The column position can be set only in mode 2.
    EnableControl(dialog, kBubbleColumnSlider, mode == 2);
    if (BubbleSystem* bubbles = state.app->Bubbles()) {
        bubbles->SetMode(mode);
    }
}

void ChooseCycleColour(HWND dialog, SettingsDialogState& state, int index)
{
    // The custom colours start out black and are forgotten when the chooser closes; they only have
    // to exist while it is open.
    std::array<COLORREF, 16> custom{};
    Colour& colour = state.app->Config().cycleColours[static_cast<std::size_t>(index)];
    CHOOSECOLOR request;
    request.hwndOwner = dialog;
    request.rgbResult = ToColorRef(colour);
    request.lpCustColors = custom.data();
    request.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (ChooseColor(&request)) {
        colour = FromColorRef(request.rgbResult);
        // The button is drawn by OnDrawItem from cycleColours, so asking for a repaint is enough
        // to show the new colour. Cancelling the chooser changes nothing.
        InvalidateRect(GetDlgItem(dialog, kFirstColourButton + index), nullptr, TRUE);
    }
}

void ToggleColourLock(HWND dialog, SettingsDialogState& state)
{
    Configuration& config = state.app->Config();
    config.colourLocked = Checked(dialog, kColourLock);
    if (!config.colourLocked) {
        return;
    }
    std::array<COLORREF, 16> custom{};
    CHOOSECOLOR request;
    request.hwndOwner = dialog;
    request.rgbResult = ToColorRef(config.heldColour);
    request.lpCustColors = custom.data();
    request.Flags = CC_FULLOPEN | CC_RGBINIT;
    // Cancelling keeps the previous held colour, but the lock stays on, as it was stored before
    // the chooser opened.
    if (ChooseColor(&request)) {
        config.heldColour = FromColorRef(request.rgbResult);
    }
}

void ShowCycleSliders(HWND dialog, const Configuration& config)
{
    SetSlider(dialog, kColourPeriodSlider, kSliderMin, kSliderMax, ColourPeriodPosition(config.colourPeriod));
    SetSlider(dialog, kBrightnessSlider, kBrightnessMin, kSliderMax,
              FractionPosition(config.brightness, kBrightnessMin));
}

void RepaintColourButtons(HWND dialog)
{
    for (int i = 0; i < Configuration::kCycleColours; ++i) {
        InvalidateRect(GetDlgItem(dialog, kFirstColourButton + i), nullptr, TRUE);
    }
}

void RestoreDefaults(HWND dialog, SettingsDialogState& state)
{
    Configuration& config = state.app->Config();
    config.LoadDefaults(kDefaultsFileName);
    // The running cycle has its own copy of the period, which has to follow the configuration here
    // just as when the slider moves.
    state.app->Cycle().period = config.colourPeriod;
    ShowCycleSliders(dialog, config);
    RepaintColourButtons(dialog);
}

void OpenHomePage(HWND dialog)
{
    ShellExecute(dialog, "open", AQ_HOMEPAGE_URL, nullptr, nullptr, SW_SHOWMAXIMIZED);
}

void OpenDialog(HWND dialog, SettingsDialogState& state)
{
    AquariumApp& app = *state.app;
    RECT rect{};
    GetWindowRect(dialog, &rect);
    // Half the screen less a fixed offset: on 1920 x 1080 the corner goes to 655, 230. SWP_NOSIZE
    // makes the call ignore the width and height passed.
    SetWindowPos(dialog, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2 - 305,
                 GetSystemMetrics(SM_CYSCREEN) / 2 - 310, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOSIZE | SWP_NOZORDER);
    // Comes before everything that reads the configuration: the sound, the pictures, the ranges
    // and the controls below all show what is loaded here.
    LoadSettings(app.Config(), app.Settings());
    Trace(true, 1);
    Configuration& config = app.Config();

    SendDlgItemMessage(dialog, kSoundList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Sound1"));
    SendDlgItemMessage(dialog, kSoundList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Sound2"));
    // Index -1 searches the whole list. CB_SELECTSTRING matches by prefix without regard to case,
    // and a name that is not in the list selects nothing.
    SendDlgItemMessage(dialog, kSoundList, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(config.soundName.c_str()));

    for (FishKind& kind : config.fishKindList) {
        kind.picture = LoadContentPicture("data/fish/", kind.name, "/fish.bmp");
    }
    for (SceneEntry& scene : config.sceneList) {
        scene.picture = LoadContentPicture("data/akw/", scene.name, "/mini.bmp");
    }
    state.background = LoadPicture("data/ss/tlo.bmp");
    // A build without a web address has nothing for its button to open.
    EnableControl(dialog, kHomePage, AQ_HOMEPAGE_URL[0] != '\0');
    Trace(true, 2);

    // A missing preview does not end the dialog: the frame shows the reason, previewOpen stays
    // false, and the other settings can still be changed.
    HWND deviceWindow = GetControlDeviceWindow(dialog, kPreviewFrame);
    if (deviceWindow == nullptr) {
        SetDlgItemText(dialog, kPreviewFrame,
                       Translate("No preview: no window for the graphics device here"));
    } else if (FAILED(app.OpenPreview(deviceWindow))) {
        SetDlgItemText(dialog, kPreviewFrame,
                       Translate("No preview: the graphics device could not be created"));
    } else {
        state.previewOpen = true;
    }
    if (CSoundMenager* sound = app.SoundManager()) {
        // Remembered without being played here, so that SelectSound can tell a new choice from the
        // sound the dialog opened with.
        state.currentSound = sound->AddFile(("data/sound/" + config.soundName + ".wav").c_str(), 0);
    }
    // 20 ms allow at most 50 preview frames a second; the same tick also moves the music on.
    // CloseDialog stops the timer.
    SetTimer(dialog, kSettingsPreviewTimer, kPreviewPeriodMs, nullptr);
    Trace(true, 3);

    // Needed before the scroll ranges and ShowFishRows below, which compare against these limits.
    UpdateRanges(state);
    // The view starts with the first scene of the list, whichever one the aquarium shows; nothing
    // is switched until the picture is clicked.
    state.sceneShown = 0;
    ShowScene(dialog, state);

    CheckDlgButton(dialog, kSoundCheck, config.soundOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kMusicCheck, config.musicOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kColourLock, config.colourLocked ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kShowFrameRate, config.showFrameRate ? BST_CHECKED : BST_UNCHECKED);
    EnableControl(dialog, kSoundVolumeSlider, config.soundOn);
    EnableControl(dialog, kMusicVolumeSlider, config.musicOn);
    // Any mode other than 1 or 2 is shown as available, so one radio button is always marked.
    const int modeButton = config.bubbleMode == 1   ? kBubblesCurtain
                           : config.bubbleMode == 2 ? kBubblesRising
                                                    : kBubblesAvailable;
    CheckRadioButton(dialog, kBubblesAvailable, kBubblesCurtain, modeButton);
    EnableControl(dialog, kBubbleColumnSlider, config.bubbleMode == 2);
    ShowCycleSliders(dialog, config);
    SetSlider(dialog, kMusicVolumeSlider, kSliderMin, kSliderMax,
              FractionPosition(config.musicVolume, kSliderMin));
    SetSlider(dialog, kSoundVolumeSlider, kSliderMin, kSliderMax,
              FractionPosition(config.soundVolume, kSliderMin));
    SetSlider(dialog, kBubbleColumnSlider, kSliderMin, kSliderMax, BubbleColumnPosition(config.bubbleColumn));

    SetScrollRange(GetDlgItem(dialog, kFishScroll), SB_CTL, 0, state.firstFishRowMax, TRUE);
    SetScrollRange(GetDlgItem(dialog, kSceneScroll), SB_CTL, 0, state.sceneShownMax, TRUE);
    ShowFishRows(dialog, state, 0);
    SetScrollPos(GetDlgItem(dialog, kFishScroll), SB_CTL, 0, TRUE);
    Trace(true, 4);
}

// The scroll bar's new position for notification `code` from p within minimum ... maximum; nullopt for codes
// that move nothing.
std::optional<int> MovedPosition(WORD code, int p, int minimum, int maximum, int page, int thumb)
{
    // At an end, the line codes return p unchanged and not nullopt, so the caller only shows the
    // same rows again. From 5 with a maximum of 5, SB_LINEDOWN stays at 5; a thumb at 9 becomes 5.
    switch (code) {
    case SB_LINEUP:
        return p > minimum ? p - 1 : p;
    case SB_LINEDOWN:
        return p < maximum ? p + 1 : p;
    case SB_PAGEUP:
        return std::max(minimum, p - page);
    case SB_PAGEDOWN:
        return std::min(maximum, p + page);
    case SB_THUMBPOSITION:
        return std::clamp(thumb, minimum, maximum);
    default:
        return std::nullopt;
    }
}

void OnScroll(HWND dialog, SettingsDialogState& state, WPARAM wParam, LPARAM lParam)
{
    HWND control = reinterpret_cast<HWND>(lParam);
    const int id = GetDlgCtrlID(control);
    const WORD code = LOWORD(wParam);
    // The position arrives as 16 unsigned bits, and the brightness slider goes below zero: 0xFFE7
    // has to be read as -25 and not as 65511.
    const int thumb = static_cast<short>(HIWORD(wParam));
    AquariumApp& app = *state.app;
    Configuration& config = app.Config();
    if (id == kFishScroll || id == kSceneScroll) {
        const int maximum = id == kFishScroll ? state.firstFishRowMax : state.sceneShownMax;
        // Set again at each notification, so the bar agrees with the current list before its
        // position is read.
        SetScrollRange(control, SB_CTL, 0, maximum, TRUE);
        const std::optional<int> p = MovedPosition(code, GetScrollPos(control, SB_CTL), 0, maximum, 1, thumb);
        if (!p) {
            return;
        }
        // Unlike a track bar, a scroll bar does not move by itself; without this it would jump
        // back after each click.
        SetScrollPos(control, SB_CTL, *p, TRUE);
        if (id == kFishScroll) {
            ShowFishRows(dialog, state, *p);
        } else {
            // Scrolling only looks through the scenes; loading one is left to a click on the
            // picture.
            state.sceneShown = *p;
            ShowScene(dialog, state);
        }
        return;
    }
    // A track bar has moved itself by the line or page, or to its end for Home and End, before it reports,
    // so its position is the one to apply; moving it again would step twice. Other codes (tracking
    // included) change nothing.
    if (code != TB_LINEUP && code != TB_LINEDOWN && code != TB_PAGEUP && code != TB_PAGEDOWN &&
        code != TB_TOP && code != TB_BOTTOM && code != TB_THUMBPOSITION) {
        return;
    }
    int applied = static_cast<int>(SendMessage(control, TBM_GETPOS, 0, 0));
    if (code == TB_THUMBPOSITION) {
        applied = std::clamp(thumb, static_cast<int>(SendMessage(control, TBM_GETRANGEMIN, 0, 0)),
                             static_cast<int>(SendMessage(control, TBM_GETRANGEMAX, 0, 0)));
        SendMessage(control, TBM_SETPOS, TRUE, applied);
    }
    // Each value goes into the configuration, to be saved with OK, and where a running object uses
    // it, there too, so the change is noticed at once.
    switch (id) {
    case kColourPeriodSlider:
        config.colourPeriod = ColourPeriodFrom(applied);
        app.Cycle().period = config.colourPeriod;
        break;
    case kBrightnessSlider:
        config.brightness = FractionFrom(applied);
        break;
    case kMusicVolumeSlider:
        config.musicVolume = FractionFrom(applied);
        app.Music().SetVolume(config.musicVolume);
        break;
    case kSoundVolumeSlider:
        config.soundVolume = FractionFrom(applied);
        // With nothing playing there is no volume to change now; PlayCurrentSound passes the
        // stored one the next time.
        if (app.SoundManager() != nullptr && app.LoopingSound() != nullptr) {
            app.SoundManager()->SetVolume(app.LoopingSound(), config.soundVolume);
        }
        break;
    case kBubbleColumnSlider:
        config.bubbleColumn = BubbleColumnFrom(applied);
        if (BubbleSystem* bubbles = app.Bubbles()) {
            bubbles->ShiftColumn(config.bubbleColumn);
        }
        break;
    default:
        break;
    }
}

void OnTimer(HWND dialog, SettingsDialogState& state)
{
    AquariumApp& app = *state.app;
    if (!state.previewPaused) {
        app.RenderPreviewFrame();
    }
    CMusicPlayer& music = app.Music();
    // The next track is taken only while the player's state is not 2, and only from a list that
    // has entries, so each tick starts at most one file.
    if (app.Config().musicOn && music.State() != 2 && app.TrackList().Count() > 0) {
        // A file that could not be rendered leaves the graph used, and every file needs a fresh one: the
        // next tick tries the next file in a new graph.
        if (FAILED(music.PlayFile(app.TrackList().NextTrack()))) {
            music.Close();
            music.Init(dialog);
        }
    }
}

void OnPaint(HWND dialog, SettingsDialogState& state)
{
    if (!state.previewPaused) {
        state.app->RenderPreviewFrame();
    }
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint must both run even without a background picture: they mark the area
    // as painted, and WM_PAINT would otherwise keep coming.
    HDC dc = BeginPaint(dialog, &paint);
    if (dc != nullptr && state.background != nullptr) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(source, state.background);
        // Copies from the corner to the far edge of the area to paint, with the same coordinates
        // on both sides: an area from 100, 50 to 200, 80 copies 200 x 80 pixels, of which only the
        // invalid part is drawn.
        BitBlt(dc, 0, 0, paint.rcPaint.right, paint.rcPaint.bottom, source, 0, 0, SRCCOPY);
        // The picture must be taken out of the temporary device context before that is deleted, as
        // it is used again for the next paint.
        SelectObject(source, previous);
        DeleteDC(source);
    }
    EndPaint(dialog, &paint);
}

void OnDrawItem(SettingsDialogState& state, const DRAWITEMSTRUCT& item)
{
    const int index = static_cast<int>(item.CtlID) - kFirstColourButton;
    // Other controls drawn by their owner would arrive here too; an id outside the colour buttons
    // must not index cycleColours.
    if (index < 0 || index >= Configuration::kCycleColours) {
        return;
    }
    HBRUSH brush =
        CreateSolidBrush(ToColorRef(state.app->Config().cycleColours[static_cast<std::size_t>(index)]));
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
}

void CloseDialog(HWND dialog, SettingsDialogState& state)
{
    // Runs during WM_DESTROY, while the window handle is still valid for closing the preview and
    // stopping the timer.
    state.app->ClosePreview(dialog);
    KillTimer(dialog, kSettingsPreviewTimer);
    Configuration& config = state.app->Config();
    for (FishKind& kind : config.fishKindList) {
        DeleteObject(kind.picture);
        // The lists belong to the application and outlive the dialog, so no deleted handle may
        // stay in them; OpenDialog loads the pictures again next time. An entry without a picture
        // passes null, which DeleteObject merely turns down.
        kind.picture = nullptr;
    }
    for (SceneEntry& scene : config.sceneList) {
        DeleteObject(scene.picture);
        scene.picture = nullptr;
    }
    DeleteObject(state.background);
}

// BN_CLICKED (and the list's notifications) of control `id`; false for controls the dialog does not handle.
bool OnCommand(HWND dialog, SettingsDialogState& state, int id, WORD code)
{
    AquariumApp& app = *state.app;
    Configuration& config = app.Config();
    // Comes before the check for BN_CLICKED, because a combo box sends its own codes, such as
    // CBN_SELCHANGE, which would be turned away there.
    if (id == kSoundList) {
        SelectSound(dialog, state);
        return true;
    }
    if (code != BN_CLICKED) {
        return false;
    }
    for (int r = 0; r < kRows; ++r) {
        if (id == kPictureButtons[r]) {
            AddFish(dialog, state, r);
            return true;
        }
        if (id == kCountButtons[r]) {
            RemoveFish(dialog, state, r);
            return true;
        }
    }
    if (id >= kFirstColourButton && id < kFirstColourButton + Configuration::kCycleColours) {
        ChooseCycleColour(dialog, state, id - kFirstColourButton);
        return true;
    }
    switch (id) {
    case kOk:
        SaveSettings(config, app.Settings());
        EndDialog(dialog, kCloseResult);
        return true;
    case kCancel:
        // Skips only the saving: the controls have already changed the configuration in memory,
        // and nothing here takes that back. A fish or scene installed meanwhile was saved by the
        // installation itself.
        EndDialog(dialog, kCloseResult);
        return true;
    case kRun:
        // Both fields are set before the dialog ends. The settings are saved as with OK, and the
        // different result tells the caller that Run was chosen.
        g_restart.restart = true;
        g_restart.nextMode = SaverMode::FullScreen;
        SaveSettings(config, app.Settings());
        EndDialog(dialog, kRunResult);
        return true;
    case kSceneButton:
        SwitchScene(state);
        return true;
    case kAddFish:
        // The installation loads the new entry's picture itself.
        if (InstallFish(dialog, config)) {
            // The new kind is appended, so the indices in fishKinds stay valid. The limits come
            // first, then the bar and the rows. A fifth kind raises the last first row from 0 to 1
            // and appears after scrolling down by one.
            UpdateRanges(state);
            SetScrollRange(GetDlgItem(dialog, kFishScroll), SB_CTL, 0, state.firstFishRowMax, TRUE);
            ShowFishRows(dialog, state, state.firstFishRow);
        }
        return true;
    case kAddScene:
        if (InstallScene(dialog, config)) {
            UpdateRanges(state);
            SetScrollRange(GetDlgItem(dialog, kSceneScroll), SB_CTL, 0, state.sceneShownMax, TRUE);
            // The view stays on the scene it showed; the first scene added to an empty list
            // appears at once, because index 0 now exists.
            ShowScene(dialog, state);
        }
        return true;
    case kSoundCheck:
        config.soundOn = Checked(dialog, kSoundCheck);
        EnableControl(dialog, kSoundVolumeSlider, config.soundOn);
        if (config.soundOn) {
            PlayCurrentSound(state);
        } else {
            StopSound(state);
        }
        return true;
    case kMusicCheck:
        config.musicOn = Checked(dialog, kMusicCheck);
        EnableControl(dialog, kMusicVolumeSlider, config.musicOn);
        app.Music().SetOn(config.musicOn);
        return true;
    case kLoadMusic:
        // The playlist window edits the application's track list itself, so nothing has to be
        // copied back, whichever way it was closed.
        ShowPlaylistDialog(dialog, app.TrackList());
        return true;
    case kBubblesAvailable:
        SetBubbleMode(dialog, state, 0);
        return true;
    case kBubblesCurtain:
        SetBubbleMode(dialog, state, 1);
        return true;
    case kBubblesRising:
        SetBubbleMode(dialog, state, 2);
        return true;
    case kColourLock:
        ToggleColourLock(dialog, state);
        return true;
    case kDisplaySettings:
        app.ShowDisplaySettings(dialog);
        return true;
    case kRestoreDefaults:
        RestoreDefaults(dialog, state);
        return true;
    case kHomePage:
        OpenHomePage(dialog);
        return true;
    case kShowFrameRate:
        config.showFrameRate = Checked(dialog, kShowFrameRate);
        return true;
    default:
        return false;
    }
}

} // namespace

// Everything after WM_INITDIALOG works on the state stored in the window. TRUE means the message
// was handled, FALSE leaves it to the default dialog handling.
INT_PTR SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* app = reinterpret_cast<AquariumApp*>(lParam);
        app->Music().OnTimer(dialog, message, wParam, lParam);
        // The dialog is the application's window while it runs: the preview's sounds and the music
        // player's timer belong to it.
        app->SetMainWindow(dialog);
        Trace(true, 0);
        auto state = std::make_unique<SettingsDialogState>();
        state->app = app;
        // Stored before OpenDialog, which moves the window and fills controls; messages sent by
        // that come back to this procedure and need the state. release() then leaves the window as
        // the only owner, until WM_DESTROY deletes it.
        SetWindowLongPtr(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.get()));
        OpenDialog(dialog, *state.release());
        return TRUE;
    }
    SettingsDialogState* state = StateOf(dialog);
    // Some messages arrive before WM_INITDIALOG and after WM_DESTROY, when there is no state to
    // work on.
    if (state == nullptr) {
        return FALSE;
    }
    // The music player is passed every message, not only WM_TIMER, before the dialog handles it.
    state->app->Music().OnTimer(dialog, message, wParam, lParam);
    state->app->SetMainWindow(dialog);
    Trace(false, 0);
    INT_PTR handled = TRUE;
    switch (message) {
    case WM_COMMAND:
        handled = OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        OnScroll(dialog, *state, wParam, lParam);
        break;
    case WM_TIMER:
        // Timers with another id are not the dialog's own and must not draw a frame or move the
        // music on.
        if (wParam != kSettingsPreviewTimer) {
            return FALSE;
        }
        OnTimer(dialog, *state);
        break;
    case WM_PAINT:
        OnPaint(dialog, *state);
        break;
    case WM_DRAWITEM:
        OnDrawItem(*state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_DESTROY:
        // The order matters: CloseDialog still needs the state, and the pointer in the window is
        // cleared before the delete, so that a later message such as WM_NCDESTROY finds null and
        // not freed memory.
        CloseDialog(dialog, *state);
        state->app->SetMainWindow(nullptr);
        SetWindowLongPtr(dialog, GWLP_USERDATA, 0);
        delete state;
        return TRUE;
    default:
        return FALSE;
    }
    // Reached only by the cases that break out of the switch; for other messages the log has step
    // 0 without this step 1.
    Trace(false, 1);
    return handled;
}

// Runs modally and returns what EndDialog was given: 1 after Run, 2 after OK or Cancel. The
// application's address travels as lParam to WM_INITDIALOG, which is the only place that reads it
// from there.
INT_PTR ShowSettingsDialog(HWND parent, AquariumApp& app)
{
    return DialogBoxParam(nullptr, MAKEINTRESOURCE(kSettingsDialogId), parent, SettingsDialogProc,
                          reinterpret_cast<LPARAM>(&app));
}
