// One dialog shown with GTK 3: a fixed-size window whose GtkFixed holds one widget per control at the
// template's position (moved apart where a text needs more room than the template gives it), the
// procedure's painted background under them, and the signal handlers that turn the user's actions into the
// core's actions. A dialog larger than its monitor scrolls.
#pragma once

#include "platform/DialogBackend.h"

#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class GtkDialogView final : public DialogView {
public:
    explicit GtkDialogView(Dialog& dialog);
    ~GtkDialogView() override;

    void ControlChanged(const ControlState& control) override;
    void BackgroundChanged() override;
    void FrameChanged() override;
    std::uintptr_t NativeParentFor(const ControlState& control, int* width, int* height) override;
    void DeviceWindowMade(HWND window) override;

    GtkWindow* Window() const { return GTK_WINDOW(window_); }
    // The fixed container of the controls, as large as their layout.
    GtkWidget* Content() const { return fixed_; }
    // Shows the window (controls hidden in their state stay hidden).
    void Show();
    void Hide();
    // The control whose widget has the focus; -1 when none.
    int FocusedControl() const;

    struct Binding {
        GtkDialogView* view = nullptr;
        std::size_t index = 0;          // into the dialog's controls
        GtkWidget* widget = nullptr;    // what is placed in the fixed container
        GtkWidget* inner = nullptr;     // the widget that carries the control's state (list views: the tree)
        GtkWidget* face = nullptr;      // bitmap and owner-drawn buttons: the drawing area of the picture
        GtkWidget* noneRadio = nullptr; // radio buttons: the hidden member that stands for "none checked"
        GtkListStore* store = nullptr;
        int trackedPosition = 0;
        bool tracking = false;
        GdkRectangle placed{-1, -1, -1, -1}; // where the layout put the widget, in the fixed container
        std::string laidOutText;
        std::string shownTooltip;
        int chrome = -1; // the width around the text of a button, check box or group box
    };

    // What a test of the dialog asks of each control showing a text: the room its whole text needs and the
    // room it was given.
    struct TextFit {
        int id = -1;
        std::string text;
        int neededWidth = 0;
        int neededHeight = 0;
        GdkRectangle allocation{};
    };
    std::vector<TextFit> MeasureTextFits();
    // Where the layout put the control `id`; false when there is none.
    bool PlaceOf(int id, GdkRectangle* place) const;
    // Scrolls the dialog (where it scrolls) as little as shows the control `id` whole, as far as it fits,
    // and gives its rectangle within the window's visible area; false when there is no such control.
    bool ScrollIntoView(int id, GdkRectangle* inWindow);
    // The widget placed for control `id`; null when none.
    GtkWidget* WidgetOf(int id) const;

    Dialog& Owner() { return dialog_; }
    bool Updating() const { return updating_ > 0; }

private:
    void Build();
    void Sync(Binding& binding);
    // Places every control: the template's rectangles, moved apart and grown where texts need more.
    void Layout();
    // Scrolls the dialog where its laid-out size is larger than its monitor's work area.
    void FitWorkArea(int width, int height);
    // Adds the room of the scroll bars shown to a content size cut to the work area.
    void GrowByScrollBars(int* width, int* height) const;
    int LineHeight(GtkWidget* label) const;
    int CharWidth(GtkWidget* label) const;
    // The width of `text` on one line in the dialog's font (one layout measures every control's text).
    int LaidOutTextWidth(GtkWidget* widget, const std::string& text) const;
    int NeededWidth(Binding& binding) const;
    int NeededHeight(const Binding& binding, int width) const;

    Dialog& dialog_;
    GtkWidget* window_ = nullptr;
    GtkWidget* scroller_ = nullptr; // only where the dialog scrolls
    GtkWidget* fixed_ = nullptr;
    std::vector<std::unique_ptr<Binding>> bindings_;
    std::vector<GtkWidget*> radioNones_;
    RECT initialOuter_{};
    int updating_ = 0;
    mutable int lineHeight_ = -1; // of the labels' font, once measured
    mutable int charWidth_ = -1;
    mutable PangoLayout* measure_ = nullptr;
    // The room around the text of a button, check box, radio button or group box, by kind; -1 until measured.
    mutable std::array<int, 16> kindChrome_ = [] {
        std::array<int, 16> chrome{};
        chrome.fill(-1);
        return chrome;
    }();
};
