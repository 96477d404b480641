// The Windows dialog backend: each dialog of the portable core is shown as a system dialog made from an
// in-memory template of the same items, with the system's own controls (buttons, track bars, combo boxes,
// list views, tab controls, owner-drawn buttons). The core keeps every control's state and sends the
// procedure its messages; this view pushes each changed state into the system control and turns the user's
// actions on those controls back into the core's actions, so the procedures above the layer run unchanged.
// The open-file dialog, the colour chooser and the message boxes over a dialog are the system's.
// The templates were laid out for shorter texts than the user's language may have: each control grows to
// its text as the system's font measures it, and what lies after it moves on (FitLayout, as on GTK).
#include "platform/DialogBackend.h"
#include "platform/MessageBox.h"
#include "platform/core/WindowSystem.h"
#include "platform/dialogcore/Dialog.h"
#include "platform/dialogcore/FitLayout.h"
#include "platform/win32dlg/Win32DialogSystem.h"
#include "platform/win32dlg/Win32DialogTesting.h"

#include <map>

namespace {

// Controls the code never addresses (template id -1) get ids from here; the templates' own ids stay below.
constexpr int kFirstAnonymousId = 0xE000;

// Wakes the modal loop at least this often, so the window system's timers are served.
constexpr int kPollMs = 5;

bool HoldsControls(DialogItemKind kind)
{
    return kind == DialogItemKind::Frame || kind == DialogItemKind::GroupBox ||
           kind == DialogItemKind::TabControl;
}

RECT ToRect(const win32dlg::Rect& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

win32dlg::ControlSpec SpecOf(const DialogItem& item, int id)
{
    using namespace win32dlg::style;
    using win32dlg::ControlClass;
    win32dlg::ControlSpec spec;
    spec.id = id;
    spec.text = std::string(item.text);
    spec.x = item.x;
    spec.y = item.y;
    spec.cx = item.cx;
    spec.cy = item.cy;
    std::uint32_t s = (item.flags & kItemHidden) != 0 ? 0 : kVisible;
    s |= (item.flags & kItemDisabled) != 0 ? kDisabled : 0;
    switch (item.kind) {
    case DialogItemKind::PushButton:
        spec.windowClass = ControlClass::Button;
        s |= kPushButton | kTabStop;
        break;
    case DialogItemKind::DefPushButton:
        spec.windowClass = ControlClass::Button;
        s |= kDefPushButton | kTabStop;
        break;
    case DialogItemKind::CheckBox:
        // Not an auto check box: the core toggles it and tells the view.
        spec.windowClass = ControlClass::Button;
        s |= kCheckBox | kTabStop;
        break;
    case DialogItemKind::RadioButton:
        spec.windowClass = ControlClass::Button;
        s |= kRadioButton | kTabStop;
        break;
    case DialogItemKind::GroupBox:
        spec.windowClass = ControlClass::Button;
        s |= kGroupBox;
        break;
    case DialogItemKind::Static:
        spec.windowClass = ControlClass::Static;
        s |= kStaticLeft | ((item.flags & kItemEllipsis) != 0 ? kStaticEndEllipsis : 0);
        break;
    case DialogItemKind::Frame:
        // The device's window is made inside it: the frame leaves that window's area alone.
        spec.windowClass = ControlClass::Static;
        spec.text.clear();
        s |= kStaticEtchedFrame | kClipChildren;
        break;
    case DialogItemKind::TrackBar:
        spec.windowClass = ControlClass::TrackBar;
        s |= kTabStop;
        break;
    case DialogItemKind::VScrollBar:
        spec.windowClass = ControlClass::ScrollBar;
        s |= kScrollVertical;
        break;
    case DialogItemKind::HScrollBar:
        spec.windowClass = ControlClass::ScrollBar;
        break;
    case DialogItemKind::DropDownList:
        spec.windowClass = ControlClass::ComboBox;
        spec.text.clear();
        s |= kDropDownList | kVScroll | kTabStop;
        break;
    case DialogItemKind::ListView:
        spec.windowClass = ControlClass::ListView;
        spec.text.clear();
        s |= kListViewReport | kListViewSingleSelection | kListViewShowSelection | kBorder | kTabStop;
        break;
    case DialogItemKind::TabControl:
        // Behind the controls on its pages.
        spec.windowClass = ControlClass::Tab;
        spec.text.clear();
        s |= kClipSiblings | kTabStop;
        break;
    case DialogItemKind::ListBox:
        spec.windowClass = ControlClass::ListBox;
        spec.text.clear();
        s |= kListBoxNotify | kVScroll | kBorder | kTabStop;
        break;
    case DialogItemKind::BitmapButton:
    case DialogItemKind::OwnerDrawButton:
        spec.windowClass = ControlClass::Button;
        s |= kOwnerDraw | kTabStop;
        break;
    }
    spec.style = s;
    return spec;
}

class Win32DialogView;

Win32DialogView* ViewOf(HWND dialog);

class Win32DialogView final : public DialogView, public win32dlg::DialogEvents {
public:
    explicit Win32DialogView(Dialog& dialog) : dialog_(dialog) {}
    ~Win32DialogView() override
    {
        if (window_ != 0) {
            win32dlg::DestroyDialogWindow(window_);
        }
    }
    Win32DialogView(const Win32DialogView&) = delete;
    Win32DialogView& operator=(const Win32DialogView&) = delete;

    // Makes the system dialog (hidden) over `owner`; false when the system refused its template.
    bool Build(win32dlg::Window owner)
    {
        const DialogTemplate& source = dialog_.Source();
        win32dlg::DialogSpec spec;
        spec.title = TitleOf();
        spec.cx = source.cx;
        spec.cy = source.cy;
        spec.closeBox = source.closeBox;
        spec.font = std::string(source.font);
        spec.pointSize = source.pointSize;
        std::vector<ControlState>& controls = dialog_.Controls();
        for (std::size_t i = 0; i < source.items.size() && i < controls.size(); ++i) {
            const int id = source.items[i].id >= 0 && source.items[i].id < kFirstAnonymousId
                               ? source.items[i].id
                               : kFirstAnonymousId + static_cast<int>(i);
            win32dlg::ControlSpec control = SpecOf(source.items[i], id);
            // The texts are the core's, already in the user's language.
            if (!control.text.empty()) {
                control.text = controls[i].text;
            }
            ids_[id] = i;
            spec.controls.push_back(std::move(control));
        }
        window_ = win32dlg::CreateDialogWindow(spec, owner, this);
        if (window_ == 0) {
            return false;
        }
        for (const auto& [id, index] : ids_) {
            Shown& s = shown_[index];
            s.window = win32dlg::ControlWindow(window_, id);
            win32dlg::ControlPlace(window_, s.window, s.templatePlace);
            s.placed = s.templatePlace;
            Push(controls[index], true);
        }
        // The system made the controls in its own dialog units of the font and centred the window.
        win32dlg::ClientSize(window_, templateWidth_, templateHeight_);
        width_ = templateWidth_;
        height_ = templateHeight_;
        win32dlg::Rect outer;
        win32dlg::WindowPlace(window_, outer);
        centre_ = POINT{(outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2};
        initialOuter_ = OuterRect();
        building_ = false;
        Layout();
        return true;
    }

    win32dlg::Window Window() const { return window_; }

    void Show() { win32dlg::ShowWindowNow(window_, true); }
    void Hide() { win32dlg::ShowWindowNow(window_, false); }

    // ---- DialogView
    void ControlChanged(const ControlState& control) override
    {
        const std::size_t index = static_cast<std::size_t>(&control - dialog_.Controls().data());
        if (index < dialog_.Controls().size()) {
            Push(control, false);
        }
    }

    void BackgroundChanged() override { win32dlg::Repaint(window_); }

    void FrameChanged() override
    {
        win32dlg::SetText(window_, TitleOf());
        const RECT outer = OuterRect();
        if (outer.left != initialOuter_.left || outer.top != initialOuter_.top) {
            // Someone placed the dialog; until then it stays centred where the system put it. A dialog grown
            // to its texts keeps the centre of the place asked for.
            centre_ = POINT{(outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2};
            win32dlg::PlaceDialog(window_, width_, height_, centre_.x, centre_.y);
            initialOuter_ = outer;
        }
    }

    std::uintptr_t NativeParentFor(const ControlState& control, int* width, int* height) override
    {
        if (control.kind != DialogItemKind::Frame) {
            return 0;
        }
        const std::size_t index = static_cast<std::size_t>(&control - dialog_.Controls().data());
        auto it = shown_.find(index);
        int w = 0;
        int h = 0;
        if (it == shown_.end() || it->second.window == 0 || !win32dlg::ClientSize(it->second.window, w, h)) {
            return 0;
        }
        *width = w;
        *height = h;
        // Wine places a device's drawing where the dialog's own window is; a dialog not yet shown has none,
        // and the drawing would land in the corner of the screen.
        Show();
        return it->second.window;
    }

    // The device's window is a child of the frame's system window: the dialog's keyboard handling sees its
    // keys as the dialog's own.
    void DeviceWindowMade(HWND /*window*/) override {}

    // ---- win32dlg::DialogEvents
    void Command(int id, int code) override
    {
        const ControlState* c = ControlOf(id);
        if (c == nullptr) {
            // Enter and Escape without a button of that id.
            if (id == IDOK) {
                dialog_.PressEnter();
            } else if (id == IDCANCEL) {
                dialog_.PressEscape();
            }
            return;
        }
        switch (c->kind) {
        case DialogItemKind::DropDownList:
            if (code == CBN_SELCHANGE) {
                SelectFromSystem(id, win32dlg::ComboSelection(shown_[ids_[id]].window));
            }
            break;
        case DialogItemKind::ListBox:
            if (code == LBN_SELCHANGE) {
                SelectFromSystem(id, win32dlg::ListBoxSelection(shown_[ids_[id]].window));
            }
            break;
        default:
            if (code == BN_CLICKED) {
                dialog_.Click(c->id);
            }
            break;
        }
    }

    void Scrolled(int id, int code, int position) override
    {
        ControlState* c = ControlOf(id);
        if (c == nullptr) {
            return;
        }
        dialog_.Scroll(c->id, static_cast<WORD>(code), position);
        // The system control moved by its own steps; it shows the core's position whatever the procedure did.
        if (FindDialog(dialog_.Handle()) == &dialog_ && c->kind == DialogItemKind::TrackBar) {
            Push(*c, false);
        }
    }

    void Selected(int id, int index) override { SelectFromSystem(id, index); }

    void Closed() override { dialog_.PressClose(); }

    const std::uint32_t* Face(int id, int& width, int& height) override
    {
        const ControlState* c = ControlOf(id);
        if (c == nullptr || c->pixels.empty()) {
            return nullptr;
        }
        width = c->pixelWidth;
        height = c->pixelHeight;
        return c->pixels.data();
    }

    const std::uint32_t* Background(int& width, int& height) override
    {
        if (dialog_.background.empty()) {
            return nullptr;
        }
        width = dialog_.backgroundWidth;
        height = dialog_.backgroundHeight;
        return dialog_.background.data();
    }

private:
    // What the system control shows, to leave alone what did not change.
    struct Shown {
        win32dlg::Window window = 0;
        std::string text;
        bool enabled = true;
        bool visible = true;
        UINT check = BST_UNCHECKED;
        int minimum = 0, maximum = 0, position = 0;
        std::vector<std::string> items;
        int selection = -2;
        std::vector<std::pair<std::string, int>> columns;
        std::vector<std::string> rows;
        std::string tooltip;
        win32dlg::Rect templatePlace; // as the system made it from the template
        win32dlg::Rect placed;        // as the layout placed it
        std::string laidOutText;
    };

    // The width the control's text needs on one line, with what frames it; 0 when its own width does.
    int NeededWidth(std::size_t index)
    {
        const ControlState& c = dialog_.Controls()[index];
        const Shown& s = shown_[index];
        if (c.text.empty() || c.ellipsis) {
            return 0; // a name that ends in an ellipsis is meant to be cut
        }
        win32dlg::TextFrame frame = win32dlg::TextFrame::Label;
        switch (c.kind) {
        case DialogItemKind::Static:
            if (Wraps(s)) {
                return 0;
            }
            break;
        case DialogItemKind::PushButton:
        case DialogItemKind::DefPushButton:
            frame = win32dlg::TextFrame::PushButton;
            break;
        case DialogItemKind::CheckBox:
        case DialogItemKind::RadioButton:
            frame = win32dlg::TextFrame::CheckMark;
            break;
        case DialogItemKind::GroupBox:
            frame = win32dlg::TextFrame::GroupCaption;
            break;
        default:
            return 0;
        }
        int width = 0;
        int height = 0;
        if (!win32dlg::MeasureText(s.window, c.text, 0, width, height)) {
            return 0;
        }
        return width + win32dlg::TextFrameWidth(s.window, frame);
    }

    // The height a label that wraps needs at the width laid out; 0 for every other control.
    int NeededHeight(std::size_t index, int width)
    {
        const ControlState& c = dialog_.Controls()[index];
        const Shown& s = shown_[index];
        int textWidth = 0;
        int height = 0;
        if (c.kind != DialogItemKind::Static || c.text.empty() || c.ellipsis || !Wraps(s) ||
            !win32dlg::MeasureText(s.window, c.text, width, textWidth, height)) {
            return 0;
        }
        return height;
    }

    // A label two lines high in the template wraps its text; a lower one keeps to one line.
    static bool Wraps(const Shown& s)
    {
        return s.templatePlace.bottom - s.templatePlace.top >= 2 * win32dlg::LineHeight(s.window);
    }

    // Grows the controls to their texts from the template's places, and the dialog to hold them.
    void Layout()
    {
        std::vector<std::size_t> indices;
        std::vector<FitControl> fitted;
        for (const auto& [index, s] : shown_) {
            if (s.window != 0) {
                const ControlState& c = dialog_.Controls()[index];
                indices.push_back(index);
                fitted.push_back({ToRect(s.templatePlace), c.visible, HoldsControls(c.kind)});
            }
        }
        const FitPlacement layout =
            FitControls(fitted, templateWidth_, templateHeight_,
                        {[&](std::size_t i) { return NeededWidth(indices[i]); },
                         [&](std::size_t i, int width) { return NeededHeight(indices[i], width); }});
        for (std::size_t i = 0; i < indices.size(); ++i) {
            Shown& s = shown_[indices[i]];
            s.laidOutText = dialog_.Controls()[indices[i]].text;
            const RECT& r = layout.rects[i];
            if (!fitted[i].visible || (r.left == s.placed.left && r.top == s.placed.top &&
                                       r.right == s.placed.right && r.bottom == s.placed.bottom)) {
                continue; // only what moved is touched
            }
            s.placed = {r.left, r.top, r.right, r.bottom};
            win32dlg::PlaceControl(s.window, s.placed);
        }
        if (layout.width != width_ || layout.height != height_) {
            width_ = layout.width;
            height_ = layout.height;
            win32dlg::PlaceDialog(window_, width_, height_, centre_.x, centre_.y);
        }
    }

    std::string TitleOf() const
    {
        const WindowRecord* record = FindWindowRecord(dialog_.Handle());
        return record != nullptr ? record->title : std::string();
    }

    RECT OuterRect() const
    {
        RECT outer{};
        GetWindowRect(dialog_.Handle(), &outer);
        return outer;
    }

    ControlState* ControlOf(int id)
    {
        auto it = ids_.find(id);
        return it != ids_.end() && it->second < dialog_.Controls().size() ? &dialog_.Controls()[it->second]
                                                                          : nullptr;
    }

    void SelectFromSystem(int id, int index)
    {
        ControlState* c = ControlOf(id);
        if (c == nullptr) {
            return;
        }
        if (!dialog_.Select(c->id, index) && FindDialog(dialog_.Handle()) == &dialog_) {
            // Refused (a disabled control, an ended dialog): the control shows the core's selection again.
            shown_[ids_[id]].selection = -2;
            Push(*c, false);
        }
    }

    void Push(const ControlState& c, bool first)
    {
        const std::size_t index = static_cast<std::size_t>(&c - dialog_.Controls().data());
        Shown& s = shown_[index];
        if (s.window == 0) {
            return;
        }
        if (first || s.enabled != c.enabled) {
            s.enabled = c.enabled;
            win32dlg::EnableNow(s.window, c.enabled);
        }
        if (first || s.visible != c.visible) {
            s.visible = c.visible;
            win32dlg::ShowWindowNow(s.window, c.visible);
        }
        if (s.tooltip != c.tooltip) {
            s.tooltip = c.tooltip;
            win32dlg::SetTooltip(window_, s.window, c.tooltip);
        }
        switch (c.kind) {
        case DialogItemKind::PushButton:
        case DialogItemKind::DefPushButton:
        case DialogItemKind::GroupBox:
        case DialogItemKind::Static:
        case DialogItemKind::CheckBox:
        case DialogItemKind::RadioButton:
            if (first || s.text != c.text) {
                s.text = c.text;
                win32dlg::SetText(s.window, c.text);
                // A new text may need more room than the one it replaces.
                if (!building_ && c.visible && !c.ellipsis && c.text != s.laidOutText) {
                    Layout();
                }
            }
            if ((c.kind == DialogItemKind::CheckBox || c.kind == DialogItemKind::RadioButton) &&
                (first || s.check != c.check)) {
                s.check = c.check;
                win32dlg::SetCheck(s.window, c.check);
            }
            break;
        case DialogItemKind::TrackBar:
            win32dlg::SetTrackBar(s.window, c.minimum, c.maximum, c.position);
            break;
        case DialogItemKind::VScrollBar:
        case DialogItemKind::HScrollBar:
            if (first || s.minimum != c.minimum || s.maximum != c.maximum || s.position != c.position) {
                s.minimum = c.minimum;
                s.maximum = c.maximum;
                s.position = c.position;
                win32dlg::SetScrollBar(s.window, c.minimum, c.maximum, c.position);
            }
            break;
        case DialogItemKind::DropDownList:
        case DialogItemKind::ListBox:
        case DialogItemKind::TabControl:
            if (first || s.items != c.items || s.selection != c.selection) {
                s.items = c.items;
                s.selection = c.selection;
                if (c.kind == DialogItemKind::DropDownList) {
                    win32dlg::SetComboItems(s.window, c.items, c.selection);
                } else if (c.kind == DialogItemKind::ListBox) {
                    win32dlg::SetListBoxItems(s.window, c.items, c.selection);
                } else {
                    win32dlg::SetTabItems(s.window, c.items, c.selection);
                }
            }
            break;
        case DialogItemKind::ListView: {
            std::vector<std::pair<std::string, int>> columns;
            for (const ControlState::Column& column : c.columns) {
                columns.emplace_back(column.title, column.width);
            }
            if (first || s.columns != columns || s.rows != c.rows || s.selection != c.selectionMark) {
                s.columns = std::move(columns);
                s.rows = c.rows;
                s.selection = c.selectionMark;
                win32dlg::SetListView(s.window, s.columns, c.rows, c.selectionMark);
            }
            break;
        }
        case DialogItemKind::BitmapButton:
        case DialogItemKind::OwnerDrawButton:
            if (!first) {
                win32dlg::Repaint(s.window);
            }
            break;
        case DialogItemKind::Frame:
            break;
        }
    }

    Dialog& dialog_;
    win32dlg::Window window_ = 0;
    std::map<int, std::size_t> ids_;     // system control id -> index into the core's controls
    std::map<std::size_t, Shown> shown_; // by index into the core's controls
    RECT initialOuter_{};
    bool building_ = true;
    int templateWidth_ = 0; // the client area as the template gives it
    int templateHeight_ = 0;
    int width_ = 0; // as laid out
    int height_ = 0;
    POINT centre_{}; // of the dialog's window on the screen
};

Win32DialogView* ViewOf(HWND dialog)
{
    Dialog* d = dialog != nullptr ? FindDialog(dialog) : nullptr;
    return d != nullptr ? dynamic_cast<Win32DialogView*>(d->View()) : nullptr;
}

// The system window a common dialog or box opens over: the running dialog's, else the window's own.
win32dlg::Window OwnerWindow(HWND owner)
{
    if (Win32DialogView* view = ViewOf(owner)) {
        return view->Window();
    }
    return 0;
}

bool ShowOwnedMessageBox(HWND owner, const std::string& text, const std::string& caption, MessageBoxIcon icon)
{
    const win32dlg::Window window = OwnerWindow(owner);
    if (window == 0) {
        return false;
    }
    win32dlg::ShowBox(window, text, caption, static_cast<int>(icon));
    return true;
}

class Win32DialogBackend final : public DialogBackend {
public:
    Win32DialogBackend() { InstallOwnedMessageBoxHandler(ShowOwnedMessageBox); }
    ~Win32DialogBackend() override { InstallOwnedMessageBoxHandler(nullptr); }
    Win32DialogBackend(const Win32DialogBackend&) = delete;
    Win32DialogBackend& operator=(const Win32DialogBackend&) = delete;

    std::unique_ptr<DialogView> CreateView(Dialog& dialog) override
    {
        auto view = std::make_unique<Win32DialogView>(dialog);
        if (!view->Build(OwnerWindow(dialog.Parent()))) {
            return nullptr;
        }
        return view;
    }

    void RunModal(Dialog& dialog) override
    {
        auto* view = dynamic_cast<Win32DialogView*>(dialog.View());
        if (view == nullptr) {
            dialog.End(-1);
            return;
        }
        // The dialog it opened over takes no input meanwhile, as a modal dialog's owner.
        const win32dlg::Window owner = OwnerWindow(dialog.Parent());
        if (owner != 0) {
            win32dlg::EnableNow(owner, false);
        }
        view->Show();
        while (!dialog.Ended()) {
            win32dlg::DispatchDialogMessages();
            if (!dialog.Ended()) {
                PumpDialogMessages(dialog);
            }
            if (!dialog.Ended()) {
                win32dlg::WaitForInput(kPollMs);
            }
        }
        if (owner != 0) {
            win32dlg::EnableNow(owner, true);
        }
        view->Hide();
    }

    bool ChooseFiles(const FileRequest& request, std::vector<std::string>& picked) override
    {
        win32dlg::OpenRequest ask;
        ask.owner = OwnerWindow(request.owner);
        ask.title = request.title;
        ask.initialFolder = request.initialFolder;
        ask.initialName = request.initialName;
        ask.filters = request.filters;
        ask.filterIndex = request.filterIndex;
        ask.mustExist = request.mustExist;
        ask.multiple = request.multiple;
        return win32dlg::OpenFiles(ask, picked);
    }

    bool ChooseColour(ColourRequest& request, COLORREF& chosen) override
    {
        std::array<std::uint32_t, 16> custom{};
        std::copy(request.custom.begin(), request.custom.end(), custom.begin());
        std::uint32_t colour = 0;
        const bool ok = win32dlg::PickColour(OwnerWindow(request.owner), request.initial, request.fullOpen,
                                             custom, colour);
        std::copy(custom.begin(), custom.end(), request.custom.begin());
        if (ok) {
            chosen = colour;
        }
        return ok;
    }
};

} // namespace

std::uintptr_t SystemDialogWindow(HWND dialog)
{
    Win32DialogView* view = ViewOf(dialog);
    return view != nullptr ? view->Window() : 0;
}

std::unique_ptr<DialogBackend> CreateDefaultDialogBackend()
{
    return std::make_unique<Win32DialogBackend>();
}
