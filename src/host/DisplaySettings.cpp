// The display-settings dialog: per monitor whether the saver shows on it, whether its hardware device may be
// used and which full-screen mode it takes, with a verdict on what it can render.

#include "host/DisplaySettings.h"

#include "host/SaverHost.h"
#include "res/StringTable.h"

#include "platform/Dialogs.h"
#include "platform/MessageBox.h"

#include <array>
#include <string>

// Runs the dialog that chooses, per monitor, how the saver uses its screen. The free functions
// turn an adapter record into string ids, and FormatNumbers fills in tab titles and mode names.
// SaverHost's message handler finds the monitor of the current tab, writes each choice straight
// into that monitor's adapter record and refreshes the controls from it. Because edits take effect
// at once, the choices are copied when the dialog opens and Cancel writes them back. The mode list
// ties its entries to mode indexes, which ChooseDisplayMode reads back.
UINT RenderingVerdictId(const AdapterInfo* adapter)
{
    if (adapter == nullptr) {
        return 2212;
    }
    if (adapter->hasHal && !adapter->disableHardware && adapter->halUsable) {
        return 2210;
    }
    return adapter->hasSw && adapter->swUsable ? 2211 : 2212;
}

// Each hardware case has a base id to which the software state 0 to 2 is added. Hardware present
// but unusable with no software gives 2201 + 2 = 2203; disabled hardware with usable software
// gives 2207 + 0.
UINT RenderingExplanationId(const AdapterInfo* adapter, bool hasMonitorHandle)
{
    if (adapter == nullptr || !hasMonitorHandle) {
        return 2206;
    }
    const AdapterInfo& a = *adapter;
    // Software rendering: 0 usable, 1 present but unusable, 2 absent.
    const UINT software = !a.hasSw ? 2 : (a.swUsable ? 0 : 1);
    if (!a.hasHal) {
        return 2204 + software;
    }
    // Tested before halUsable, so a working device that the user switched off is explained as
    // disabled, not as usable.
    if (a.disableHardware) {
        return 2207 + software;
    }
    if (a.halUsable) {
        return 2200;
    }
    return 2201 + software;
}

// Replaces from left to right: "%d x %d" with {800, 600} gives "800 x 600", while with {800} alone
// it gives "800 x %d". Surplus values are ignored, and no other format specifier is interpreted.
std::string FormatNumbers(const std::string& format, std::initializer_list<int> values)
{
    std::string text;
    const int* next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // At the last character compare sees just one character, so a trailing "%" is copied as it
        // stands and nothing past the end is read.
        if (format.compare(i, 2, "%d") == 0 && next != values.end()) {
            text += std::to_string(*next++);
            // Steps onto the "d"; the loop's own increment then moves past it.
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

namespace {

constexpr int kControlTextSize = 256;

// Text beyond 255 characters is cut off. The buffer starts zeroed, so a control that is missing or
// empty yields an empty string.
std::string ControlText(HWND dialog, int id)
{
    std::array<char, kControlTextSize> text{};
    GetDlgItemText(dialog, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// An id the dialog does not have gives a null window, for which EnableWindow merely fails, so
// callers may pass ids that only one of the two dialogs contains.
void EnableControl(HWND dialog, int id, bool enable)
{
    EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

// The bits per pixel the mode list shows for a format.
int ColourBits(D3DFORMAT format)
{
    // The three 8-bit-per-channel formats listed count as 32, including R8G8B8; every other format
    // is shown as 16.
    return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}

// The device type whose modes the list shows; a type with no modes when the adapter has none.
const DeviceTypeInfo& SelectedType(const AdapterInfo& adapter)
{
    // Static because a reference to it is returned and must outlive the call.
    static const DeviceTypeInfo none;
    if (adapter.selectedDeviceType < 0 || adapter.selectedDeviceType >= adapter.deviceTypeCount) {
        return none;
    }
    return adapter.deviceTypes[static_cast<std::size_t>(adapter.selectedDeviceType)];
}

void EnableModeControls(HWND dialog, bool enable)
{
    for (int id : {kDisplayModeList, kDisplayModeLabel, kDisplayModeGroup, kDisplayModeHint}) {
        EnableControl(dialog, id, enable);
    }
}

} // namespace

// Modal: returns once the handler calls EndDialog, with IDOK or IDCANCEL as the result. The dialog
// is picked by the number of adapters, whereas the tabs are made per monitor.
INT_PTR SaverHost::ShowDisplaySettings(HWND parent)
{
    const int id = adapterCount_ < 2 ? kSingleMonitorDisplayDialogId : kMultiMonitorDisplayDialogId;
    return DialogBoxParam(instance_, MAKEINTRESOURCE(id), parent, DisplaySettingsProcedure, 0);
}

INT_PTR SaverHost::DisplaySettingsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog gets no host pointer as its parameter (ShowDisplaySettings passes 0), so the host
    // is looked up through Current() for each message.
    SaverHost* host = Current();
    return host != nullptr ? host->HandleDisplaySettingsMessage(dialog, message, wParam, lParam) : FALSE;
}

INT_PTR SaverHost::HandleDisplaySettingsMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const std::string titleFormat = ControlText(dialog, kDisplayTabTitleFormat);
        // The single-monitor dialog has no tab control, so the loop ends at once there. Tab index
        // equals monitor index, which DisplayDialogMonitor relies on; titles count from 1.
        for (int m = 0; m < monitorCount_ && GetDlgItem(dialog, kDisplayTabs) != nullptr; ++m) {
            std::string title = FormatNumbers(titleFormat, {m + 1});
            TCITEM item;
            item.mask = TCIF_TEXT;
            // pszText takes a writable pointer, hence the non-const title, which has to stay alive
            // until the message has been sent.
            item.pszText = title.data();
            item.iImage = -1;
            SendDlgItemMessage(dialog, kDisplayTabs, TCM_INSERTITEM, static_cast<WPARAM>(m),
                               reinterpret_cast<LPARAM>(&item));
        }
        // Must come before the user can change anything, since this copy is what Cancel puts back.
        KeepScreenChoices();
        UpdateDisplayControls(dialog);
        CheckDlgButton(dialog, kDisplayAllScreensSame, allScreensSame_ ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && header->code == TCN_SELCHANGE) {
            // The newly selected tab means another monitor, so every control is filled again from
            // that monitor's adapter record.
            UpdateDisplayControls(dialog);
        }
        return TRUE;
    }
    case WM_COMMAND:
        break;
    default:
        return FALSE;
    }

    // Only WM_COMMAND gets here. The monitor is looked up anew for each command because the tab
    // may have changed; the adapter may be null, and the cases below check for that.
    const int monitor = DisplayDialogMonitor(dialog);
    AdapterInfo* adapter =
        monitor < 0 ? nullptr : Adapter(monitors_[static_cast<std::size_t>(monitor)].adapterOrdinal);
    switch (LOWORD(wParam)) {
    case IDOK:
        // Nothing needs storing here: the adapter records already hold the choices.
        EndDialog(dialog, IDOK);
        break;
    case IDCANCEL:
        RestoreScreenChoices();
        EndDialog(dialog, IDCANCEL);
        break;
    case kDisplayHelp: {
        const bool hasMonitor =
            monitor >= 0 && monitors_[static_cast<std::size_t>(monitor)].monitor != nullptr;
        const char* text = FindResourceString(RenderingExplanationId(adapter, hasMonitor));
        const char* caption =
            monitor >= 0 ? monitors_[static_cast<std::size_t>(monitor)].adapterDescription.data() : "";
        MessageBox(dialog, text, caption, MB_ICONINFORMATION);
        break;
    }
    case kDisplayDisableHardware:
        if (adapter != nullptr) {
            adapter->disableHardware = IsDlgButtonChecked(dialog, kDisplayDisableHardware) == BST_CHECKED;
        }
        // Disabling hardware can change the verdict and whether the monitor can show the saver at
        // all, so all controls are refreshed, not just the check box.
        UpdateDisplayControls(dialog);
        break;
    case kDisplayShowSaver:
    case kDisplayLeaveBlack: {
        // Both radio buttons share this case, so the state is read from the leave-black button
        // rather than from the id that was clicked.
        const bool leaveBlack = IsDlgButtonChecked(dialog, kDisplayLeaveBlack) == BST_CHECKED;
        if (adapter != nullptr) {
            adapter->leaveBlack = leaveBlack;
        }
        EnableModeControls(dialog, !leaveBlack);
        break;
    }
    case kDisplayModeList:
        // A combo box also sends notifications for opening, closing and focus; only a changed
        // selection is a choice.
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            ChooseDisplayMode(dialog);
        }
        break;
    case kDisplayAllScreensSame:
        allScreensSame_ = IsDlgButtonChecked(dialog, kDisplayAllScreensSame) == BST_CHECKED;
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

// Copies by slot index, so keptChoices_ needs a place for every slot of adapters_. Empty slots are
// skipped here and in RestoreScreenChoices.
void SaverHost::KeepScreenChoices()
{
    for (std::size_t i = 0; i < adapters_.size(); ++i) {
        if (const AdapterInfo* a = adapters_[i].get()) {
            keptChoices_[i] = {a->chosenWidth, a->chosenHeight, a->chosenFormat, a->leaveBlack,
                               a->disableHardware};
        }
    }
    keptAllScreensSame_ = allScreensSame_;
}

// Writes into whatever records the slots hold now, so KeepScreenChoices must have run first and
// the slots must keep their adapters while the dialog is open.
void SaverHost::RestoreScreenChoices()
{
    for (std::size_t i = 0; i < adapters_.size(); ++i) {
        if (AdapterInfo* a = adapters_[i].get()) {
            const ScreenChoice& kept = keptChoices_[i];
            a->chosenWidth = kept.chosenWidth;
            a->chosenHeight = kept.chosenHeight;
            a->chosenFormat = kept.chosenFormat;
            a->leaveBlack = kept.leaveBlack;
            a->disableHardware = kept.disableHardware;
        }
    }
    allScreensSame_ = keptAllScreensSame_;
}

// Returns -1 only when there are no monitors; otherwise the result is a valid index into
// monitors_. Without tabs, or with no valid tab selected (TCM_GETCURSEL answers -1), it is the
// first monitor.
int SaverHost::DisplayDialogMonitor(HWND dialog)
{
    if (monitorCount_ == 0) {
        return -1;
    }
    if (GetDlgItem(dialog, kDisplayTabs) == nullptr) {
        return 0;
    }
    const auto tab = static_cast<int>(SendDlgItemMessage(dialog, kDisplayTabs, TCM_GETCURSEL, 0, 0));
    return tab >= 0 && tab < monitorCount_ ? tab : 0;
}

// Only reads the host's state and writes to the controls, so it can be called after any change. It
// also rebuilds the mode list from scratch.
void SaverHost::UpdateDisplayControls(HWND dialog)
{
    // Without any monitor the controls show a screen the saver cannot use.
    const int monitor = DisplayDialogMonitor(dialog);
    const SaverMonitor* m = monitor < 0 ? nullptr : &monitors_[static_cast<std::size_t>(monitor)];
    const AdapterInfo* a = m == nullptr ? nullptr : Adapter(m->adapterOrdinal);

    SetDlgItemText(dialog, kDisplayAdapterName, m == nullptr ? "" : m->adapterDescription.data());
    SetDlgItemText(dialog, kDisplayVerdict, FindResourceString(RenderingVerdictId(a)));

    const bool hardware = a != nullptr && a->halUsable;
    EnableControl(dialog, kDisplayDisableHardware, hardware);
    CheckDlgButton(dialog, kDisplayDisableHardware,
                   hardware && a->disableHardware ? BST_CHECKED : BST_UNCHECKED);

    // Disabled hardware does not count, so with no usable software the group is greyed and
    // leave-black is shown as checked, though the record's leaveBlack is left untouched.
    const bool canShow = a != nullptr && ((a->halUsable && !a->disableHardware) || a->swUsable);
    for (int id : {kDisplayUseGroup, kDisplayShowSaver, kDisplayLeaveBlack}) {
        EnableControl(dialog, id, canShow);
    }
    CheckRadioButton(dialog, kDisplayShowSaver, kDisplayLeaveBlack,
                     !canShow || a->leaveBlack ? kDisplayLeaveBlack : kDisplayShowSaver);
    // The single-monitor dialog has no leave-black button, so its mode list is always open.
    EnableModeControls(dialog, IsDlgButtonChecked(dialog, kDisplayLeaveBlack) != BST_CHECKED);

    SendDlgItemMessage(dialog, kDisplayModeList, CB_RESETCONTENT, 0, 0);
    if (a == nullptr) {
        return;
    }
    const std::string automatic = ControlText(dialog, kDisplayAutomaticText);
    SendDlgItemMessage(dialog, kDisplayModeList, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(automatic.c_str()));
    // The automatic entry carries -1, which is no mode index; the others carry their index in
    // type.modes.
    SendDlgItemMessage(dialog, kDisplayModeList, CB_SETITEMDATA, 0, -1);
    const std::string modeFormat = ControlText(dialog, kDisplayModeFormat);
    const DeviceTypeInfo& type = SelectedType(*a);
    // Entry 0, automatic, stays selected when no listed mode equals the chosen width, height and
    // format, as when all three are 0.
    int selected = 0;
    for (int i = 0; i < type.modeCount; ++i) {
        const DisplayModeInfo& mode = type.modes[static_cast<std::size_t>(i)];
        const std::string text =
            FormatNumbers(modeFormat, {static_cast<int>(mode.width), static_cast<int>(mode.height),
                                       ColourBits(mode.format)});
        const auto entry = static_cast<WPARAM>(SendDlgItemMessage(dialog, kDisplayModeList, CB_ADDSTRING, 0,
                                                                  reinterpret_cast<LPARAM>(text.c_str())));
        // The mode index is stored with the entry number that CB_ADDSTRING returned, because the
        // entries are shifted by the automatic one: mode 0 normally becomes entry 1.
        SendDlgItemMessage(dialog, kDisplayModeList, CB_SETITEMDATA, entry, i);
        if (mode.width == a->chosenWidth && mode.height == a->chosenHeight &&
            static_cast<UINT>(mode.format) == a->chosenFormat) {
            selected = static_cast<int>(entry);
        }
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so refreshing the list does not run ChooseDisplayMode
    // and overwrite the stored choice.
    SendDlgItemMessage(dialog, kDisplayModeList, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The counterpart of the list built in UpdateDisplayControls: both use SelectedType, so the stored
// indexes refer to the same modes.
void SaverHost::ChooseDisplayMode(HWND dialog)
{
    const int monitor = DisplayDialogMonitor(dialog);
    AdapterInfo* a =
        monitor < 0 ? nullptr : Adapter(monitors_[static_cast<std::size_t>(monitor)].adapterOrdinal);
    if (a == nullptr) {
        return;
    }
    const auto entry = SendDlgItemMessage(dialog, kDisplayModeList, CB_GETCURSEL, 0, 0);
    // Entry 0 (automatic) and -1 (no selection) both become index -1, and so end in the zeroed
    // choice below.
    const auto index = entry > 0 ? SendDlgItemMessage(dialog, kDisplayModeList, CB_GETITEMDATA,
                                                      static_cast<WPARAM>(entry), 0)
                                 : -1;
    const DeviceTypeInfo& type = SelectedType(*a);
    // Width, height and format 0 together stand for automatic. The upper bound also keeps an
    // unexpected item value from indexing past the modes.
    if (index < 0 || index >= type.modeCount) {
        a->chosenWidth = 0;
        a->chosenHeight = 0;
        a->chosenFormat = 0;
        return;
    }
    const DisplayModeInfo& mode = type.modes[static_cast<std::size_t>(index)];
    a->chosenWidth = mode.width;
    a->chosenHeight = mode.height;
    a->chosenFormat = static_cast<UINT>(mode.format);
}
