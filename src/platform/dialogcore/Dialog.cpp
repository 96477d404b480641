// The dialog manager's portable core: dialog and control windows, the controls' states and messages, the
// user's actions, and the message pump of the modal loop.
#include "platform/dialogcore/Dialog.h"

#include "platform/Monitors.h"
#include "platform/Painter.h"
#include "platform/System.h"
#include "platform/Translation.h"
#include "platform/Window.h"
#include "platform/core/WindowSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// RegisterClasses ties these names to window procedures. Create uses the first for the dialog
// window and the second for its controls; DeviceWindowFor uses the third.
constexpr const char* kDialogClass = "#32770";
constexpr const char* kControlClass = "AquariumDialogControl";
constexpr const char* kDeviceClass = "AquariumDeviceWindow";

// A template's text in the user's language (templates hold the English source texts).
std::string TranslatedText(std::string_view english)
{
    const std::string key(english);
    return Translate(key.c_str());
}

// Maps each dialog window to its Dialog, which is how the window procedures and the functions that
// receive a bare handle find the object. The table does not own the dialogs, so an entry has to be
// erased before its Dialog goes away.
std::map<HWND, Dialog*>& Dialogs()
{
    static std::map<HWND, Dialog*> dialogs;
    return dialogs;
}

std::unique_ptr<DialogBackend>& BackendSlot()
{
    static std::unique_ptr<DialogBackend> backend;
    return backend;
}

// Gives the dialog's procedure the first say on a message and falls back to default handling when
// it returns 0. Painting and closing have their own endings below.
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = Dialogs().find(window);
    Dialog* dialog = it != Dialogs().end() ? it->second : nullptr;
    // Messages sent while the window is being created arrive before Create has entered it in the
    // table, and those sent during DestroyWindow arrive with Destroying set. Neither may reach the
    // procedure, and WM_CLOSE is swallowed.
    if (dialog == nullptr || dialog->Destroying()) {
        return message == WM_CLOSE ? 0 : DefWindowProc(window, message, wParam, lParam);
    }
    const INT_PTR handled = dialog->CallProcedure(message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        // Comes after the procedure's call, so that the copied canvas holds what the procedure has
        // just drawn.
        dialog->TakeBackground();
        if (handled == 0) {
            // A window that nobody painted must still be marked as valid, or WM_PAINT would keep
            // coming back.
            ValidateRect(window, nullptr);
        }
        return 0;
    case WM_CLOSE:
        // A close that the procedure leaves alone turns into the Cancel command. It is sent as a
        // message and not through Click, so it works in a dialog without a Cancel button too; the
        // control handle is then null.
        if (handled == 0) {
            SendMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        }
        return 0;
    default:
        return handled != 0 ? handled : DefWindowProc(window, message, wParam, lParam);
    }
}

// A control's window exists before Create adds its ControlState, so messages sent during its
// creation find no state and get default handling.
LRESULT ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Dialog* dialog = FindDialog(window);
    ControlState* control = dialog != nullptr ? dialog->FindHandle(window) : nullptr;
    if (control == nullptr) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    return dialog->HandleControlMessage(*control, message, wParam, lParam);
}

void RegisterClasses()
{
    // The classes are registered once for the whole run, however many dialogs are opened.
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    WNDCLASS dialogClass;
    dialogClass.lpfnWndProc = DialogWindowProc;
    dialogClass.lpszClassName = kDialogClass;
    RegisterClass(&dialogClass);
    WNDCLASS controlClass;
    controlClass.lpfnWndProc = ControlWindowProc;
    controlClass.lpszClassName = kControlClass;
    RegisterClass(&controlClass);
    WNDCLASS deviceClass;
    deviceClass.lpfnWndProc = DefWindowProc;
    deviceClass.lpszClassName = kDeviceClass;
    RegisterClass(&deviceClass);
}

// Copies text into a buffer of `size` bytes without splitting a UTF-8 character; returns the bytes copied.
int CopyText(const std::string& text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    // A byte of the form 10xxxxxx continues a UTF-8 character. If the first byte left out is one,
    // the cut lies inside a character and moves back to its start: a two-byte character in a
    // buffer of 2 gives n = 1, then 0, and the result is empty.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

std::string TextOf(LPARAM text)
{
    const char* p = reinterpret_cast<const char*>(text);
    return p != nullptr ? std::string(p) : std::string();
}

// Compares byte by byte without regard to case. With `exact` the lengths must agree as well;
// without it an empty prefix fits every text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix, bool exact)
{
    if (text.size() < prefix.size() || (exact && text.size() != prefix.size())) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// The entry after `start` (wrapping around) that begins with (or equals) the text; -1 when none.
int FindEntry(const std::vector<std::string>& items, WPARAM start, LPARAM text, bool exact)
{
    const std::string wanted = TextOf(text);
    const int count = static_cast<int>(items.size());
    // The start index travels in an unsigned WPARAM; the cast by way of INT_PTR brings a -1 back
    // as -1.
    const int first = static_cast<int>(static_cast<INT_PTR>(start));
    for (int k = 1; k <= count; ++k) {
        // With three entries and start 1 the order is 2, 0, 1, so the start entry itself is tried
        // last. A start of -1 gives 0, 1, 2.
        const int i = ((first < 0 ? -1 : first) + k + count) % count;
        if (StartsWithNoCase(items[static_cast<std::size_t>(i)], wanted, exact)) {
            return i;
        }
    }
    return -1;
}

// These are the kinds that Click accepts.
bool IsButton(DialogItemKind kind)
{
    switch (kind) {
    case DialogItemKind::PushButton:
    case DialogItemKind::DefPushButton:
    case DialogItemKind::CheckBox:
    case DialogItemKind::RadioButton:
    case DialogItemKind::BitmapButton:
    case DialogItemKind::OwnerDrawButton:
        return true;
    default:
        return false;
    }
}

// Labels, frames and group boxes cannot take the focus; other kinds can while they are enabled and
// visible.
bool TakesFocus(const ControlState& c)
{
    switch (c.kind) {
    case DialogItemKind::GroupBox:
    case DialogItemKind::Static:
    case DialogItemKind::Frame:
        return false;
    default:
        return c.enabled && c.visible;
    }
}

} // namespace

// ---- backend slot

void InstallDialogBackend(std::unique_ptr<DialogBackend> backend)
{
    // Replacing the backend destroys the previous one, so references obtained from
    // ActiveDialogBackend before this call are no longer valid.
    BackendSlot() = std::move(backend);
}

// Makes the default backend on first use, unless another was installed earlier.
DialogBackend& ActiveDialogBackend()
{
    auto& slot = BackendSlot();
    if (!slot) {
        slot = CreateDefaultDialogBackend();
    }
    return *slot;
}

// Handles the messages that are waiting and returns when the queue is empty, without waiting for
// more. A modal loop therefore has to call it again and again until the dialog has ended.
void PumpDialogMessages(Dialog& dialog)
{
    // Checked before the queue is asked, which would close the top-level windows: the innermost dialog
    // closes first, so an outer one never ends while a dialog it opened is still running.
    if (QuitRequested()) {
        // The close gives the procedure a chance to end the dialog with its own result. End then
        // makes sure that it does end; it changes nothing if the procedure has already done so.
        dialog.PressClose();
        dialog.End(IDCANCEL);
        return;
    }
    MSG msg;
    // Both conditions are tested again before every message, because the last handler may have
    // ended the dialog or asked to quit. What is left stays in the queue for the loop outside.
    while (!dialog.Ended() && !QuitRequested() && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            dialog.End(0);
            // PeekMessage has taken WM_QUIT off the queue, so it is posted again for the outer
            // message loop to see.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Accepts the dialog's own window or a direct child of it. Other windows, unknown handles and null
// give a null result.
Dialog* FindDialog(HWND window)
{
    auto& dialogs = Dialogs();
    if (auto it = dialogs.find(window); it != dialogs.end()) {
        return it->second;
    }
    if (window == nullptr || FindWindowRecord(window) == nullptr) {
        return nullptr;
    }
    auto it = dialogs.find(GetParent(window));
    return it != dialogs.end() ? it->second : nullptr;
}

// ---- Dialog

Dialog::Dialog(const DialogTemplate& source, HWND parent, DLGPROC procedure)
    : source_(source), parent_(parent), procedure_(procedure)
{
}

// Takes the table entry away if Destroy was not called, so that no handle leads to a dead object.
// After Destroy the handle is null and nothing is left to do.
Dialog::~Dialog()
{
    if (handle_ != nullptr) {
        Dialogs().erase(handle_);
    }
}

// Builds the dialog window first and then one child window for each template item. On failure the
// dialog window may already exist and be in the table; DialogBoxParam then takes it down.
bool Dialog::Create()
{
    RegisterClasses();
    const RECT client = DialogUnitsToPixels(0, 0, source_.cx, source_.cy);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_VISIBLE | (source_.closeBox ? WS_SYSMENU : 0);
    RECT outer = client;
    // The template measures the client area; the frame and caption are added around it here.
    AdjustWindowRect(&outer, style, FALSE);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // Centres the dialog on the screen. A dialog larger than the screen starts at 0, which keeps
    // its caption within reach.
    const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    const std::string title = TranslatedText(source_.title);
    handle_ = CreateWindowWithoutNative(0, kDialogClass, title.c_str(), style, x, y, width, height, nullptr,
                                        nullptr);
    if (handle_ == nullptr) {
        return false;
    }
    // Entered before the controls are made, because FindDialog reaches a control's dialog through
    // its parent's entry.
    Dialogs()[handle_] = this;
    // Reserving all the room at once keeps the ControlState addresses stable while the list is
    // filled.
    controls_.reserve(source_.items.size());
    int radioGroup = -1;
    bool inRadioRun = false;
    for (const DialogItem& item : source_.items) {
        ControlState c;
        c.id = item.id;
        c.kind = item.kind;
        c.text = TranslatedText(item.text);
        c.rect = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
        if (item.kind == DialogItemKind::DropDownList) {
            // The template gives the height of the open list; the closed box is one line high.
            c.rect.bottom = c.rect.top + MulDiv(14, kDialogBaseUnitY, 8);
        }
        c.enabled = (item.flags & kItemDisabled) == 0;
        c.visible = (item.flags & kItemHidden) == 0;
        c.ellipsis = (item.flags & kItemEllipsis) != 0;
        // Radio buttons that follow each other form one group, and any other item ends the run.
        // Radio, radio, label, radio gives groups 0, 0 and 1. Click uses the group to clear the
        // neighbours.
        if (item.kind == DialogItemKind::RadioButton) {
            if (!inRadioRun) {
                ++radioGroup;
            }
            c.radioGroup = radioGroup;
        }
        inRadioRun = item.kind == DialogItemKind::RadioButton;
        const DWORD controlStyle = WS_CHILD | (c.visible ? WS_VISIBLE : 0) | (c.enabled ? 0 : WS_DISABLED);
        c.handle = CreateWindowWithoutNative(0, kControlClass, c.text.c_str(), controlStyle, c.rect.left,
                                             c.rect.top, c.rect.right - c.rect.left,
                                             c.rect.bottom - c.rect.top, handle_, nullptr);
        // The controls made so far stay in place; the caller's cleanup destroys the dialog window
        // they belong to.
        if (c.handle == nullptr) {
            return false;
        }
        controls_.push_back(std::move(c));
    }
    // Tooltips are matched by id once all controls exist. One that names an unknown id is skipped.
    for (const DialogTooltip& tip : source_.tooltips) {
        if (ControlState* c = Find(tip.id)) {
            c->tooltip = TranslatedText(tip.text);
        }
    }
    return true;
}

// Expects Create to have succeeded and the view to be set, so that changes made by the procedure
// during WM_INITDIALOG reach the view.
void Dialog::Initialise(LPARAM initParam)
{
    HWND focus = nullptr;
    for (const ControlState& c : controls_) {
        if (TakesFocus(c)) {
            focus = c.handle;
            break;
        }
    }
    // The procedure is given the first control able to take the focus, or null if there is none.
    // Its return value is not used.
    CallProcedure(WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), initParam);
    for (ControlState& c : controls_) {
        // Owner-drawn buttons get their first face after WM_INITDIALOG, when the procedure has set
        // up what it draws with. The lookup makes sure that the dialog is still registered after
        // each call into the procedure.
        if (c.kind == DialogItemKind::OwnerDrawButton && FindDialog(handle_) == this) {
            PaintOwnerDrawn(c);
        }
    }
    if (view_) {
        view_->FrameChanged();
    }
}

// Takes the dialog down in a fixed order: the procedure's farewell, the windows, the view, the
// table entry. A second call, or one made from inside the first after the flag is set, returns at
// once.
void Dialog::Destroy()
{
    if (handle_ == nullptr || destroying_) {
        return;
    }
    // Sent while the dialog is still whole, so the procedure can read its controls one last time.
    CallProcedure(WM_DESTROY, 0, 0);
    // From here on DialogWindowProc keeps messages from the procedure, so DestroyWindow cannot
    // bring it a second WM_DESTROY.
    destroying_ = true;
    // Device windows hang under a parent supplied by the view and not under the dialog window, so
    // they have to be destroyed separately, while the view still exists.
    std::vector<HWND> devices;
    for (const ControlState& c : controls_) {
        if (c.deviceWindow != nullptr) {
            devices.push_back(c.deviceWindow);
        }
    }
    DestroyWindow(handle_);
    for (HWND device : devices) {
        DestroyWindow(device);
    }
    view_.reset();
    Dialogs().erase(handle_);
    handle_ = nullptr;
}

// Marks the dialog as ended and keeps the first result; later calls change nothing. The window
// stays until Destroy, so a procedure can call this in the middle of a message.
void Dialog::End(INT_PTR result)
{
    if (!ended_) {
        ended_ = true;
        result_ = result;
    }
}

INT_PTR Dialog::CallProcedure(UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure_ != nullptr ? procedure_(handle_, message, wParam, lParam) : 0;
}

// Returns the first control with this id. If several items share an id, the later ones can be
// reached by handle but not through this lookup.
ControlState* Dialog::Find(int id)
{
    for (ControlState& c : controls_) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

ControlState* Dialog::FindHandle(HWND control)
{
    for (ControlState& c : controls_) {
        if (c.handle == control) {
            return &c;
        }
    }
    return nullptr;
}

// For callers that cannot go on without the control: it returns a reference, so a wrong id stops
// the program with a message instead of giving null.
const ControlState& Dialog::Control(int id)
{
    ControlState* c = Find(id);
    if (c == nullptr) {
        std::fprintf(stderr, "dialog %u has no control %d\n", static_cast<unsigned>(source_.id), id);
        std::abort();
    }
    return *c;
}

// Tells the view that a control's state has changed. Before SetView there is nobody to tell and
// the state alone is kept.
void Dialog::Changed(ControlState& control)
{
    if (view_) {
        view_->ControlChanged(control);
    }
}

// Reports to the procedure as WM_COMMAND, with the id in the low word, the code in the high word
// and the control's handle in lParam.
void Dialog::Command(const ControlState& control, WORD code)
{
    SendMessage(handle_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control.id), code),
                reinterpret_cast<LPARAM>(control.handle));
}

// ---- user actions

bool Dialog::SetTooltip(int id, const char* text)
{
    ControlState* control = Find(id);
    if (control == nullptr) {
        return false;
    }
    // A null text removes the tooltip. The view hears about it only if the text really differs.
    const std::string tooltip = text != nullptr ? text : "";
    if (tooltip != control->tooltip) {
        control->tooltip = tooltip;
        Changed(*control);
    }
    return true;
}

// Acts as the user's click and refuses what a user could not click: unknown, disabled or hidden
// controls, other kinds, and anything in a dialog that has ended.
bool Dialog::Click(int id)
{
    ControlState* c = Find(id);
    if (c == nullptr || !c->enabled || !c->visible || !IsButton(c->kind) || ended_) {
        return false;
    }
    // The state changes before the command is sent, so a procedure that asks for the check in its
    // handler sees the new one.
    if (c->kind == DialogItemKind::CheckBox) {
        c->check = c->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Changed(*c);
    } else if (c->kind == DialogItemKind::RadioButton) {
        // Checks this button and clears the rest of its group. The view is told only of buttons
        // whose state changed.
        for (ControlState& other : controls_) {
            if (other.kind == DialogItemKind::RadioButton && other.radioGroup == c->radioGroup) {
                const UINT check = &other == c ? BST_CHECKED : BST_UNCHECKED;
                if (other.check != check) {
                    other.check = check;
                    Changed(other);
                }
            }
        }
    }
    Command(*c, BN_CLICKED);
    return true;
}

// Acts as the user's choice of an entry, a tab or a row. An index outside the list is refused and
// changes nothing.
bool Dialog::Select(int id, int index)
{
    ControlState* c = Find(id);
    if (c == nullptr || !c->enabled || !c->visible || ended_) {
        return false;
    }
    switch (c->kind) {
    case DialogItemKind::DropDownList:
    case DialogItemKind::ListBox:
        if (index < 0 || index >= static_cast<int>(c->items.size())) {
            return false;
        }
        // Set before the command goes out, so the handler reads the new selection. Choosing the
        // current entry again still sends the command.
        c->selection = index;
        Changed(*c);
        Command(*c, c->kind == DialogItemKind::DropDownList ? CBN_SELCHANGE : LBN_SELCHANGE);
        return true;
    case DialogItemKind::TabControl: {
        // Unlike a list entry, a tab that is already current is refused, so no notifications go
        // out for it.
        if (index < 0 || index >= static_cast<int>(c->items.size()) || index == c->selection) {
            return false;
        }
        NMHDR header;
        header.hwndFrom = c->handle;
        header.idFrom = static_cast<UINT_PTR>(c->id);
        header.code = TCN_SELCHANGING;
        // The first notification goes out while the old tab is still current, the second after the
        // switch. A procedure can thus save the old page and then fill the new one.
        SendMessage(handle_, WM_NOTIFY, static_cast<WPARAM>(c->id), reinterpret_cast<LPARAM>(&header));
        c->selection = index;
        Changed(*c);
        header.code = TCN_SELCHANGE;
        SendMessage(handle_, WM_NOTIFY, static_cast<WPARAM>(c->id), reinterpret_cast<LPARAM>(&header));
        return true;
    }
    case DialogItemKind::ListView:
        if (index < 0 || index >= static_cast<int>(c->rows.size())) {
            return false;
        }
        // A list view moves its mark without a message to the procedure, which has to ask for it.
        c->selectionMark = index;
        Changed(*c);
        return true;
    default:
        return false;
    }
}

bool Dialog::Scroll(int id, WORD code, int position)
{
    ControlState* c = Find(id);
    if (c == nullptr || !c->enabled || !c->visible || ended_) {
        return false;
    }
    // The position is meaningful for the thumb codes alone and is sent in the high word, 16 bits
    // wide; other codes carry 0 there.
    const bool thumb = code == SB_THUMBPOSITION || code == SB_THUMBTRACK;
    const WPARAM wParam = MAKEWPARAM(code, thumb ? static_cast<WORD>(position) : 0);
    switch (c->kind) {
    case DialogItemKind::TrackBar: {
        // A track bar moves itself before it reports.
        const int page = std::max(1, (c->maximum - c->minimum) / 5);
        int p = c->position;
        switch (code) {
        case TB_LINEUP:
            p -= 1;
            break;
        case TB_LINEDOWN:
            p += 1;
            break;
        case TB_PAGEUP:
            p -= page;
            break;
        case TB_PAGEDOWN:
            p += page;
            break;
        case TB_THUMBPOSITION:
        case TB_THUMBTRACK:
            p = position;
            break;
        case TB_TOP:
            p = c->minimum;
            break;
        case TB_BOTTOM:
            p = c->maximum;
            break;
        default:
            break;
        }
        // The inner max keeps the bounds in order when the maximum lies below the minimum; the
        // position then rests on the minimum.
        p = std::clamp(p, c->minimum, std::max(c->minimum, c->maximum));
        if (p != c->position) {
            c->position = p;
            Changed(*c);
        }
        // Sent even when the position stayed the same, for example at the end of the range.
        SendMessage(handle_, WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(c->handle));
        return true;
    }
    // A scroll bar, unlike a track bar, does not move itself. The procedure gets the code and has
    // to set the new position with SetScrollPos.
    case DialogItemKind::VScrollBar:
        SendMessage(handle_, WM_VSCROLL, wParam, reinterpret_cast<LPARAM>(c->handle));
        return true;
    case DialogItemKind::HScrollBar:
        SendMessage(handle_, WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(c->handle));
        return true;
    default:
        return false;
    }
}

// A focused push-type button takes Enter for itself, even if it is disabled and the click is
// refused. With any other focus, check boxes included, the first default button is clicked.
bool Dialog::PressEnter(int focusedId)
{
    if (ControlState* focused = Find(focusedId);
        focused != nullptr &&
        (focused->kind == DialogItemKind::PushButton || focused->kind == DialogItemKind::DefPushButton ||
         focused->kind == DialogItemKind::BitmapButton || focused->kind == DialogItemKind::OwnerDrawButton)) {
        return Click(focusedId);
    }
    for (const ControlState& c : controls_) {
        if (c.kind == DialogItemKind::DefPushButton) {
            return Click(c.id);
        }
    }
    return false;
}

// Sends the Cancel command directly, so Escape works without a Cancel button and also when that
// button is disabled.
void Dialog::PressEscape()
{
    if (ended_) {
        return;
    }
    SendMessage(handle_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(handle_, IDCANCEL)));
}

// Goes through WM_CLOSE, so the procedure may handle the close itself before it turns into Cancel.
void Dialog::PressClose()
{
    if (!ended_) {
        SendMessage(handle_, WM_CLOSE, 0, 0);
    }
}

// ---- painting

void Dialog::PaintOwnerDrawn(ControlState& control)
{
    const int width = control.rect.right - control.rect.left;
    const int height = control.rect.bottom - control.rect.top;
    // Done before the size check, so that a control without area does not stay marked for
    // painting.
    ValidateRect(control.handle, nullptr);
    if (width <= 0 || height <= 0) {
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    void* bits = nullptr;
    HBITMAP face = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (face == nullptr) {
        return;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, face);
    const RECT all{0, 0, width, height};
    // The face is filled first, because the procedure need not cover the whole rectangle.
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(control.id);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = control.enabled ? 0 : ODS_DISABLED;
    item.hwndItem = control.handle;
    item.hDC = dc;
    item.rcItem = all;
    CallProcedure(WM_DRAWITEM, static_cast<WPARAM>(control.id), reinterpret_cast<LPARAM>(&item));
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    // Copied while the bitmap still exists: `bits` points into it and is invalid after
    // DeleteObject.
    control.pixels.assign(pixels,
                          pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    control.pixelWidth = width;
    control.pixelHeight = height;
    // The old object goes back first, since a bitmap should not be deleted while a device context
    // holds it.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(face);
    Changed(control);
}

// Copies what has been drawn on the dialog's window. With no record or an empty canvas the
// previous background stays.
void Dialog::TakeBackground()
{
    WindowRecord* record = FindWindowRecord(handle_);
    if (record == nullptr || record->canvas.empty()) {
        return;
    }
    background = record->canvas;
    backgroundWidth = record->client.right - record->client.left;
    backgroundHeight = record->client.bottom - record->client.top;
    if (view_) {
        view_->BackgroundChanged();
    }
}

// Keeps the handle for BM_GETIMAGE and a copy of the pixels for display. Drawing into the bitmap
// later does not show until it is set again. Neither the old nor the new bitmap is deleted here.
void Dialog::SetImage(ControlState& control, HBITMAP bitmap)
{
    control.image = bitmap;
    control.pixels.clear();
    control.pixelWidth = 0;
    control.pixelHeight = 0;
    DIBSECTION ds;
    // GetObject fills a whole DIBSECTION only for a bitmap made as one. Null or any other bitmap
    // leaves the control without a picture.
    if (bitmap != nullptr && GetObject(bitmap, sizeof(ds), &ds) == sizeof(ds) && ds.dsBm.bmBits != nullptr) {
        const int w = ds.dsBm.bmWidth;
        const int h = ds.dsBm.bmHeight;
        const auto* bits = static_cast<const std::uint32_t*>(ds.dsBm.bmBits);
        control.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            // Rows are stored from top to bottom in `pixels`. For a bitmap kept bottom-up the
            // order is turned: with three rows, row 0 comes from row 2.
            const int from = ds.dsBmih.biHeight < 0 ? y : h - 1 - y;
            std::memcpy(control.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                        bits + static_cast<std::size_t>(from) * static_cast<std::size_t>(w),
                        static_cast<std::size_t>(w) * sizeof(std::uint32_t));
        }
        control.pixelWidth = w;
        control.pixelHeight = h;
    }
    Changed(control);
}

// Makes the control's device window on first request and returns the same one while it exists. If
// it was destroyed in between, a new one is made; without a view or a native parent the result is
// null.
HWND Dialog::DeviceWindowFor(ControlState& control)
{
    if (control.deviceWindow != nullptr && IsWindow(control.deviceWindow)) {
        return control.deviceWindow;
    }
    if (!view_) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    const std::uintptr_t parent = view_->NativeParentFor(control, &width, &height);
    if (parent == 0) {
        return nullptr;
    }
    control.deviceWindow = CreateWindowEx(0, kDeviceClass, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                          reinterpret_cast<HWND>(parent), nullptr, nullptr, nullptr);
    if (control.deviceWindow != nullptr) {
        // The view is told at once, before the caller receives the window.
        view_->DeviceWindowMade(control.deviceWindow);
    }
    return control.deviceWindow;
}

// ---- control messages

LRESULT Dialog::HandleControlMessage(ControlState& c, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool isCombo = c.kind == DialogItemKind::DropDownList;
    const bool isList = c.kind == DialogItemKind::ListBox;
    switch (message) {
    case WM_PAINT:
        if (c.kind == DialogItemKind::OwnerDrawButton) {
            PaintOwnerDrawn(c);
        } else {
            ValidateRect(c.handle, nullptr);
        }
        return 0;
    case WM_SETTEXT:
        c.text = TextOf(lParam);
        Changed(c);
        return TRUE;
    case WM_GETTEXT:
        return CopyText(c.text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        // Counts bytes, not characters, and leaves out the terminator.
        return static_cast<LRESULT>(c.text.size());
    case BM_GETCHECK:
        return static_cast<LRESULT>(c.check);
    case BM_SETCHECK:
        c.check = static_cast<UINT>(wParam);
        Changed(c);
        return 0;
    case BM_CLICK:
        // Runs as a user's click: a disabled button ignores it, and the procedure gets its
        // command. BM_SETCHECK just sets the state.
        Click(c.id);
        return 0;
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(c.image);
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP) {
            return 0;
        }
        // The previous bitmap is handed back, so that the caller can delete it.
        HBITMAP previous = c.image;
        SetImage(c, reinterpret_cast<HBITMAP>(lParam));
        return reinterpret_cast<LRESULT>(previous);
    }
    case TBM_GETPOS:
    case SBM_GETPOS:
        return c.position;
    case TBM_GETRANGEMIN:
        return c.minimum;
    case TBM_GETRANGEMAX:
        return c.maximum;
    case TBM_SETPOS:
        c.position = std::clamp(static_cast<int>(lParam), c.minimum, std::max(c.minimum, c.maximum));
        Changed(c);
        return 0;
    case SBM_SETPOS: {
        const int previous = c.position;
        c.position = std::clamp(static_cast<int>(static_cast<INT_PTR>(wParam)), c.minimum,
                                std::max(c.minimum, c.maximum));
        Changed(c);
        return previous;
    }
    case TBM_SETRANGE:
        // Both ends are packed into 16 bits each; the cast to SHORT restores the sign, so 0xFFF6
        // is read as -10.
        c.minimum = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        c.maximum = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        // A narrower range pulls the position along: 80 in 0 to 100 becomes 50 when the range
        // changes to 0 to 50.
        c.position = std::clamp(c.position, c.minimum, std::max(c.minimum, c.maximum));
        Changed(c);
        return 0;
    case TBM_SETRANGEMIN:
        c.minimum = static_cast<int>(lParam);
        c.position = std::max(c.position, c.minimum);
        Changed(c);
        return 0;
    case TBM_SETRANGEMAX:
        c.maximum = static_cast<int>(lParam);
        c.position = std::min(c.position, std::max(c.minimum, c.maximum));
        Changed(c);
        return 0;
    case SBM_SETRANGE:
        c.minimum = static_cast<int>(static_cast<INT_PTR>(wParam));
        c.maximum = static_cast<int>(lParam);
        c.position = std::clamp(c.position, c.minimum, std::max(c.minimum, c.maximum));
        Changed(c);
        return TRUE;
    case SBM_GETRANGE:
        // Either pointer may be null when the caller wants one end only.
        if (auto* low = reinterpret_cast<int*>(wParam)) {
            *low = c.minimum;
        }
        if (auto* high = reinterpret_cast<int*>(lParam)) {
            *high = c.maximum;
        }
        return TRUE;
    default:
        break;
    }
    if (isCombo || isList) {
        const int count = static_cast<int>(c.items.size());
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        const LRESULT error = isCombo ? CB_ERR : LB_ERR;
        const bool inRange = index >= 0 && index < count;
        // Combo boxes and list boxes use different numbers for the same request. This picks the
        // number for the control's kind, so one branch serves both.
        auto is = [&](UINT comboMessage, UINT listMessage) {
            return message == (isCombo ? comboMessage : listMessage);
        };
        if (is(CB_ADDSTRING, LB_ADDSTRING) || is(CB_INSERTSTRING, LB_INSERTSTRING)) {
            // Adding appends, and so does inserting at a negative index. An index equal to the
            // count is still valid; a greater one is an error.
            int at = is(CB_ADDSTRING, LB_ADDSTRING) || index < 0 ? count : index;
            if (at > count) {
                return error;
            }
            // `items` and `itemData` grow and shrink together, because one index is used for both.
            c.items.insert(c.items.begin() + at, TextOf(lParam));
            c.itemData.insert(c.itemData.begin() + at, 0);
            // The selection stays with its entry: with entry 2 selected, an insertion at 1 moves
            // it to 3.
            if (c.selection >= at) {
                ++c.selection;
            }
            Changed(c);
            return at;
        }
        if (is(CB_DELETESTRING, LB_DELETESTRING)) {
            if (!inRange) {
                return error;
            }
            c.items.erase(c.items.begin() + index);
            c.itemData.erase(c.itemData.begin() + index);
            // Deleting the selected entry leaves none selected; deleting an earlier one moves the
            // selection down by one.
            c.selection = c.selection == index ? -1 : c.selection > index ? c.selection - 1 : c.selection;
            Changed(c);
            return static_cast<LRESULT>(c.items.size());
        }
        if (is(CB_RESETCONTENT, LB_RESETCONTENT)) {
            c.items.clear();
            c.itemData.clear();
            c.selection = -1;
            Changed(c);
            return 0;
        }
        if (is(CB_GETCOUNT, LB_GETCOUNT)) {
            return count;
        }
        if (is(CB_GETCURSEL, LB_GETCURSEL)) {
            return c.selection >= 0 ? c.selection : error;
        }
        if (is(CB_SETCURSEL, LB_SETCURSEL)) {
            // An index outside the list, such as -1, clears the selection and returns the error
            // value all the same.
            c.selection = inRange ? index : -1;
            Changed(c);
            return inRange ? index : error;
        }
        if (is(CB_GETLBTEXT, LB_GETTEXT)) {
            if (!inRange || lParam == 0) {
                return error;
            }
            const std::string& text = c.items[static_cast<std::size_t>(index)];
            // The message carries no buffer size, so the caller must provide room for the text and
            // its terminator; the length message above all serves to find that out.
            std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
            return static_cast<LRESULT>(text.size());
        }
        if (is(CB_GETLBTEXTLEN, LB_GETTEXTLEN)) {
            return inRange ? static_cast<LRESULT>(c.items[static_cast<std::size_t>(index)].size()) : error;
        }
        if (is(CB_FINDSTRING, LB_FINDSTRING) || (isCombo && message == CB_FINDSTRINGEXACT)) {
            const int found = FindEntry(c.items, wParam, lParam, message == CB_FINDSTRINGEXACT);
            return found >= 0 ? found : error;
        }
        if (isCombo && message == CB_SELECTSTRING) {
            const int found = FindEntry(c.items, wParam, lParam, false);
            if (found < 0) {
                return CB_ERR;
            }
            c.selection = found;
            Changed(c);
            return found;
        }
        if (is(CB_SETITEMDATA, LB_SETITEMDATA)) {
            if (!inRange) {
                return error;
            }
            // Item data is not displayed, so the view is not told.
            c.itemData[static_cast<std::size_t>(index)] = lParam;
            return TRUE;
        }
        if (is(CB_GETITEMDATA, LB_GETITEMDATA)) {
            return inRange ? c.itemData[static_cast<std::size_t>(index)] : error;
        }
        return DefWindowProc(c.handle, message, wParam, lParam);
    }
    // A list view keeps one text per row, that of the first column; the other columns have a title
    // and a width.
    if (c.kind == DialogItemKind::ListView) {
        const int count = static_cast<int>(c.rows.size());
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        switch (message) {
        case LVM_INSERTCOLUMN: {
            const auto* column = reinterpret_cast<const LVCOLUMN*>(lParam);
            if (column == nullptr) {
                return -1;
            }
            // An index past the last column appends, a negative one inserts at the front.
            const int at = std::clamp(index, 0, static_cast<int>(c.columns.size()));
            ControlState::Column added;
            added.title =
                (column->mask & LVCF_TEXT) != 0 && column->pszText != nullptr ? column->pszText : "";
            added.width = (column->mask & LVCF_WIDTH) != 0 ? column->cx : 100;
            c.columns.insert(c.columns.begin() + at, added);
            Changed(c);
            return at;
        }
        case LVM_INSERTITEM: {
            const auto* item = reinterpret_cast<const LVITEM*>(lParam);
            if (item == nullptr) {
                return -1;
            }
            const int at = std::clamp(item->iItem, 0, count);
            c.rows.insert(c.rows.begin() + at,
                          (item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr ? item->pszText : "");
            // As in the lists, the mark follows its row when one is inserted at or before it.
            if (c.selectionMark >= at) {
                ++c.selectionMark;
            }
            Changed(c);
            return at;
        }
        case LVM_SETITEMTEXT: {
            const auto* item = reinterpret_cast<const LVITEM*>(lParam);
            if (item == nullptr || index < 0 || index >= count || item->iSubItem != 0) {
                return FALSE;
            }
            c.rows[static_cast<std::size_t>(index)] = item->pszText != nullptr ? item->pszText : "";
            Changed(c);
            return TRUE;
        }
        case LVM_GETITEMTEXT: {
            auto* item = reinterpret_cast<LVITEM*>(lParam);
            if (item == nullptr) {
                return 0;
            }
            // A row that does not exist and any other column read as an empty text, so the
            // caller's buffer still gets a terminator.
            const std::string text = index >= 0 && index < count && item->iSubItem == 0
                                         ? c.rows[static_cast<std::size_t>(index)]
                                         : "";
            return CopyText(text, item->pszText, item->cchTextMax);
        }
        case LVM_DELETEITEM:
            if (index < 0 || index >= count) {
                return FALSE;
            }
            c.rows.erase(c.rows.begin() + index);
            c.selectionMark = c.selectionMark == index  ? -1
                              : c.selectionMark > index ? c.selectionMark - 1
                                                        : c.selectionMark;
            Changed(c);
            return TRUE;
        case LVM_DELETEALLITEMS:
            c.rows.clear();
            c.selectionMark = -1;
            Changed(c);
            return TRUE;
        case LVM_GETITEMCOUNT:
            return count;
        case LVM_GETSELECTIONMARK:
            return c.selectionMark;
        case LVM_SETSELECTIONMARK: {
            const int previous = c.selectionMark;
            // Here the index comes in lParam, not in wParam as for the other row messages. One
            // outside the rows removes the mark.
            c.selectionMark = lParam >= 0 && lParam < count ? static_cast<int>(lParam) : -1;
            Changed(c);
            return previous;
        }
        default:
            return DefWindowProc(c.handle, message, wParam, lParam);
        }
    }
    if (c.kind == DialogItemKind::TabControl) {
        const int count = static_cast<int>(c.items.size());
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        switch (message) {
        case TCM_INSERTITEM: {
            const auto* item = reinterpret_cast<const TCITEM*>(lParam);
            if (item == nullptr || index < 0) {
                return -1;
            }
            const int at = std::min(index, count);
            c.items.insert(c.items.begin() + at,
                           (item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr ? item->pszText : "");
            c.itemData.insert(c.itemData.begin() + at, item->lParam);
            // The first tab becomes current by itself. Later ones leave the same tab current: one
            // inserted at or before it raises the index.
            if (c.selection < 0) {
                c.selection = 0;
            } else if (c.selection >= at && count > 0) {
                ++c.selection;
            }
            Changed(c);
            return at;
        }
        case TCM_GETITEMCOUNT:
            return count;
        case TCM_DELETEALLITEMS:
            c.items.clear();
            c.itemData.clear();
            c.selection = -1;
            Changed(c);
            return TRUE;
        case TCM_GETCURSEL:
            return c.selection;
        case TCM_SETCURSEL: {
            if (index < 0 || index >= count) {
                return -1;
            }
            // Switching by message sends no notifications, in contrast to Select, so the caller
            // has to change the page itself.
            const int previous = c.selection;
            c.selection = index;
            Changed(c);
            return previous;
        }
        default:
            return DefWindowProc(c.handle, message, wParam, lParam);
        }
    }
    return DefWindowProc(c.handle, message, wParam, lParam);
}

// ---- Dialogs.h

INT_PTR DialogBoxParam(HINSTANCE /*instance*/, LPCSTR templateName, HWND parent, DLGPROC procedure,
                       LPARAM initParam)
{
    // Templates are found by number, so a name given as text fails, as does a missing procedure. A
    // result of -1 means that the dialog could not be opened.
    if (!IS_INTRESOURCE(templateName) || procedure == nullptr) {
        return -1;
    }
    const DialogTemplate* source =
        FindDialogTemplate(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(templateName)));
    if (source == nullptr) {
        return -1;
    }
    auto dialog = std::make_unique<Dialog>(*source, parent, procedure);
    std::unique_ptr<DialogView> view;
    // The view is made after the windows, because it is given a dialog whose controls already
    // exist.
    if (dialog->Create()) {
        view = ActiveDialogBackend().CreateView(*dialog);
    }
    if (!view) {
        if (dialog->Handle() != nullptr) {
            // The procedure never saw the dialog: it is taken down without WM_DESTROY.
            HWND handle = dialog->Handle();
            // Erased before DestroyWindow, so that DialogWindowProc no longer finds the dialog and
            // the procedure gets no messages.
            Dialogs().erase(handle);
            DestroyWindow(handle);
        }
        return -1;
    }
    // Set before Initialise, or the view would miss the changes made during WM_INITDIALOG.
    dialog->SetView(std::move(view));
    dialog->Initialise(initParam);
    // The procedure may have ended the dialog during WM_INITDIALOG; then no modal loop is run.
    if (!dialog->Ended()) {
        ActiveDialogBackend().RunModal(*dialog);
    }
    // Read before Destroy, which calls the procedure once more.
    const INT_PTR result = dialog->Result();
    dialog->Destroy();
    return result;
}

INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure)
{
    return DialogBoxParam(instance, templateName, parent, procedure, 0);
}

// Marks a stretch of long work for the backend. The destructor ends it, so it also ends on an
// early return or an exception; Serve is for calls in between.
DialogWork::DialogWork()
{
    ActiveDialogBackend().BeginWork();
}

DialogWork::~DialogWork()
{
    ActiveDialogBackend().EndWork();
}

void DialogWork::Serve()
{
    ActiveDialogBackend().ServeWork();
}

// Only marks the dialog; DialogBoxParam destroys it after the modal loop has returned. A handle
// that is not a dialog's gives FALSE.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) {
        return FALSE;
    }
    it->second->End(result);
    return TRUE;
}

// Takes the dialog's own handle; a control's handle is not accepted and gives null.
HWND GetDlgItem(HWND dialog, int id)
{
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) {
        return nullptr;
    }
    ControlState* c = it->second->Find(id);
    return c != nullptr ? c->handle : nullptr;
}

int GetDlgCtrlID(HWND control)
{
    Dialog* dialog = FindDialog(control);
    ControlState* c = dialog != nullptr ? dialog->FindHandle(control) : nullptr;
    return c != nullptr ? c->id : 0;
}

// A missing control gives 0, which can also be a genuine answer, so the result alone does not tell
// the two apart.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr && SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

BOOL SetDlgItemTooltip(HWND dialog, int id, LPCSTR text)
{
    Dialog* d = FindDialog(dialog);
    return d != nullptr && d->SetTooltip(id, text) ? TRUE : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        // A missing control reads as an empty text, so the caller need not check before using the
        // buffer.
        if (buffer != nullptr && size > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    return static_cast<UINT>(
        SendMessage(control, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The longest text is "-2147483648", 11 characters and the terminator, so 16 bytes are enough.
    char text[16];
    if (isSigned) {
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    } else {
        std::snprintf(text, sizeof(text), "%u", value);
    }
    return SetDlgItemText(dialog, id, text);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return FALSE;
    }
    // Sets this one control and leaves other radio buttons of its group as they are;
    // CheckRadioButton or a click clears them.
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) {
        return FALSE;
    }
    for (ControlState& c : it->second->Controls()) {
        // Both ends of the id range count. If `check` lies outside it, every control in the range
        // is cleared.
        if (c.id >= first && c.id <= last) {
            SendMessage(c.handle, BM_SETCHECK, c.id == check ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    return TRUE;
}

// Works for controls; the dialog window itself has no ControlState and gives FALSE. The result
// tells whether the control was disabled before, not whether the call succeeded.
BOOL EnableWindow(HWND window, BOOL enable)
{
    Dialog* dialog = FindDialog(window);
    ControlState* c = dialog != nullptr ? dialog->FindHandle(window) : nullptr;
    if (c == nullptr) {
        return FALSE;
    }
    const BOOL wasDisabled = c->enabled ? FALSE : TRUE;
    if (c->enabled != (enable != FALSE)) {
        c->enabled = enable != FALSE;
        if (dialog->View() != nullptr) {
            dialog->View()->ControlChanged(*c);
        }
        if (c->kind == DialogItemKind::OwnerDrawButton) {
            // The kept pixels show the old state, so the procedure has to draw the face again.
            InvalidateRect(c->handle, nullptr, TRUE);
        }
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    Dialog* dialog = FindDialog(window);
    ControlState* c = dialog != nullptr ? dialog->FindHandle(window) : nullptr;
    if (c != nullptr) {
        return c->enabled ? TRUE : FALSE;
    }
    // Windows other than controls count as enabled as long as they exist.
    return IsWindow(window);
}

BOOL SetScrollRange(HWND control, int bar, int minimum, int maximum, BOOL /*redraw*/)
{
    // The scroll functions serve scroll bar controls, not the bars of a window's frame, and the
    // control must belong to an open dialog.
    if (bar != SB_CTL || FindDialog(control) == nullptr) {
        return FALSE;
    }
    return SendMessage(control, SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum) != 0 ? TRUE : FALSE;
}

BOOL GetScrollRange(HWND control, int bar, int* minimum, int* maximum)
{
    if (bar != SB_CTL || FindDialog(control) == nullptr) {
        return FALSE;
    }
    SendMessage(control, SBM_GETRANGE, reinterpret_cast<WPARAM>(minimum), reinterpret_cast<LPARAM>(maximum));
    return TRUE;
}

int SetScrollPos(HWND control, int bar, int position, BOOL /*redraw*/)
{
    if (bar != SB_CTL || FindDialog(control) == nullptr) {
        return 0;
    }
    // Returns the position before the change; the new one is limited to the range. The procedure
    // gets no scroll message, so it can call this from its scroll handler.
    return static_cast<int>(SendMessage(control, SBM_SETPOS, static_cast<WPARAM>(position), 0));
}

int GetScrollPos(HWND control, int bar)
{
    if (bar != SB_CTL || FindDialog(control) == nullptr) {
        return 0;
    }
    return static_cast<int>(SendMessage(control, SBM_GETPOS, 0, 0));
}

HWND GetControlDeviceWindow(HWND dialog, int id)
{
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) {
        return nullptr;
    }
    ControlState* c = it->second->Find(id);
    // Null means that the control is unknown or that no device window could be made for it.
    return c != nullptr ? it->second->DeviceWindowFor(*c) : nullptr;
}
