// One dialog shown with GTK 3: a fixed-size window whose GtkFixed holds one widget per control at the
// template's position, the procedure's painted background under them, and the signal handlers that turn
// the user's actions into the core's actions.
#pragma once

#include "platform/DialogBackend.h"

#include <gtk/gtk.h>

#include <memory>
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
    };

    Dialog& Owner() { return dialog_; }
    bool Updating() const { return updating_ > 0; }

private:
    void Build();
    void Sync(Binding& binding);

    Dialog& dialog_;
    GtkWidget* window_ = nullptr;
    GtkWidget* fixed_ = nullptr;
    std::vector<std::unique_ptr<Binding>> bindings_;
    std::vector<GtkWidget*> radioNones_;
    RECT initialOuter_{};
    int updating_ = 0;
};
