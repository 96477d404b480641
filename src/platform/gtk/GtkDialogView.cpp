// The GTK form of a dialog.
#include "platform/gtk/GtkDialogView.h"

#include "platform/Window.h"
#include "platform/core/WindowSystem.h"
#include "platform/dialogcore/Dialog.h"
#include "platform/dialogcore/FitLayout.h"
#include "platform/gtk/GtkDialogs.h"

#include "platform/sdl2/SdlWindows.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// GTK's signal handlers have many shapes; a cast through void (*)() is the one that is always allowed.
template <typename F> GCallback Callback(F f)
{
    return reinterpret_cast<GCallback>(reinterpret_cast<void (*)()>(f));
}

// "&" marks a mnemonic in the templates, "_" in GTK.
std::string Mnemonic(const std::string& text)
{
    // A doubled "&" is a literal one and GTK's own marker has to be doubled, so "Save && E&xit_1"
    // becomes "Save & E_xit__1". A lone "&" at the very end still turns into "_".
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (text[i] == '_') {
            out += "__";
        } else {
            out += text[i];
        }
    }
    return out;
}

// For labels that take plain text: a single "&" is dropped, a doubled one is kept once, and "_"
// passes through untouched. "A && &B" gives "A & B".
std::string Plain(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && !(i + 1 < text.size() && text[i + 1] == '&')) {
            continue;
        }
        out += text[i];
        if (text[i] == '&') {
            ++i;
        }
    }
    return out;
}

// Paints 0x00RRGGBB pixels (cairo's RGB24 layout) at (x, y) in logical pixels.
void PaintPixels(cairo_t* cr, const std::vector<std::uint32_t>& pixels, int width, int height, double x,
                 double y, double scaleX = 1.0, double scaleY = 1.0,
                 cairo_filter_t filter = CAIRO_FILTER_NEAREST)
{
    if (pixels.empty() || width <= 0 || height <= 0) {
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.data())), CAIRO_FORMAT_RGB24,
        width, height, width * 4);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scaleX, scaleY);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

using Binding = GtkDialogView::Binding;

static_assert(static_cast<std::size_t>(DialogItemKind::OwnerDrawButton) < 16, "kindChrome_ holds every kind");

int g_rowStores = 0; // alive, for CountListRowStores

void OnRowStoreFinalized(gpointer, GObject*)
{
    --g_rowStores;
}

// The state is looked up by index on each call, so the order of the dialog's controls must not
// change after Build has handed out the indices.
ControlState& StateOf(Binding* b)
{
    return b->view->Owner().Controls()[b->index];
}

// ---- signal handlers: the user's actions

void OnClicked(GtkButton*, Binding* b)
{
    // Sync raises the updating count while it writes to the widgets. Signals that arrive in that
    // time come from the view itself, and passing them on would report them to the dialog as the
    // user's actions.
    if (!b->view->Updating()) {
        b->view->Owner().Click(StateOf(b).id);
    }
}

// Only the id is passed on, not the new check state. The dialog's answer comes back through
// ControlChanged and Sync.
void OnToggled(GtkToggleButton* button, Binding* b)
{
    if (b->view->Updating()) {
        return;
    }
    const ControlState& c = StateOf(b);
    if (c.kind == DialogItemKind::RadioButton && !gtk_toggle_button_get_active(button)) {
        return; // the radio button that became checked reports the change
    }
    b->view->Owner().Click(c.id);
}

void OnComboChanged(GtkComboBox* combo, Binding* b)
{
    if (!b->view->Updating()) {
        // GTK gives -1 here when no entry is active, and that goes to the dialog as it is.
        b->view->Owner().Select(StateOf(b).id, gtk_combo_box_get_active(combo));
    }
}

void OnSelectionChanged(GtkTreeSelection* selection, Binding* b)
{
    if (b->view->Updating()) {
        return;
    }
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    // A selection that has just become empty fails this test, so it is not reported to the dialog.
    if (gtk_tree_selection_get_selected(selection, &model, &iter)) {
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        // The store is a flat list, so the path has one index and that is the row. The indices
        // belong to the path, so the row is copied out before the path is freed.
        const int row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        b->view->Owner().Select(StateOf(b).id, row);
    }
}

// The page comes from the signal's argument because the notebook itself has not switched yet when
// this handler runs; asking it for its current page would give the old one.
void OnSwitchPage(GtkNotebook*, GtkWidget*, guint page, Binding* b)
{
    if (!b->view->Updating()) {
        // The core's answer (the selection it keeps) is shown again once the switch is done.
        b->view->Owner().Select(StateOf(b).id, static_cast<int>(page));
    }
}

// Up, left and backward share one code, as do down, right and forward, so horizontal and vertical
// ranges report alike.
WORD CodeOf(GtkScrollType scroll)
{
    switch (scroll) {
    case GTK_SCROLL_STEP_BACKWARD:
    case GTK_SCROLL_STEP_UP:
    case GTK_SCROLL_STEP_LEFT:
        return SB_LINEUP;
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_DOWN:
    case GTK_SCROLL_STEP_RIGHT:
        return SB_LINEDOWN;
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_UP:
    case GTK_SCROLL_PAGE_LEFT:
        return SB_PAGEUP;
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_DOWN:
    case GTK_SCROLL_PAGE_RIGHT:
        return SB_PAGEDOWN;
    case GTK_SCROLL_START:
        return SB_TOP;
    case GTK_SCROLL_END:
        return SB_BOTTOM;
    default:
        // GTK_SCROLL_JUMP, which a dragged slider sends, ends up here with whatever else has no
        // case of its own.
        return SB_THUMBTRACK;
    }
}

bool FromMouseWheel()
{
    GdkEvent* event = gtk_get_current_event();
    const bool wheel = event != nullptr && event->type == GDK_SCROLL;
    if (event != nullptr) {
        gdk_event_free(event);
    }
    return wheel;
}

// Every change the user makes on a slider or scroll bar goes to the core, which moves a track bar itself and
// leaves a scroll bar to the procedure; GTK never moves the widget on its own.
gboolean OnChangeValue(GtkRange*, GtkScrollType scroll, gdouble value, Binding* b)
{
    if (b->view->Updating()) {
        return TRUE;
    }
    ControlState& c = StateOf(b);
    const int position =
        std::clamp(static_cast<int>(std::lround(value)), c.minimum, std::max(c.minimum, c.maximum));
    WORD code = CodeOf(scroll);
    // GTK reports a turn of the mouse wheel as a jump. Taken as thumb tracking, no button release would ever
    // end it (a track bar would show a position its procedure never applied); it is a line step instead, in
    // the direction GTK chose.
    if (code == SB_THUMBTRACK && FromMouseWheel()) {
        if (position == c.position) {
            return TRUE;
        }
        code = position > c.position ? SB_LINEDOWN : SB_LINEUP;
    }
    Dialog& dialog = b->view->Owner();
    if (code == SB_THUMBTRACK) {
        if (!b->tracking || position != b->trackedPosition) {
            b->tracking = true;
            b->trackedPosition = position;
            dialog.Scroll(c.id, SB_THUMBTRACK, position);
        }
        return TRUE;
    }
    dialog.Scroll(c.id, code, position);
    if (!dialog.Ended()) {
        dialog.Scroll(c.id, c.kind == DialogItemKind::TrackBar ? TB_ENDTRACK : SB_ENDSCROLL, 0);
    }
    return TRUE;
}

// Finishes a drag that OnChangeValue began: first the final position, then the end notice. A
// release after a plain click on an arrow or the trough finds no drag and does nothing, since
// those steps have sent their own end notice.
gboolean OnRangeReleased(GtkWidget*, GdkEventButton*, Binding* b)
{
    if (!b->tracking || b->view->Updating()) {
        return FALSE;
    }
    // The flag is cleared before the dialog is called, so a drag is finished once even if that
    // call leads back here.
    b->tracking = false;
    ControlState& c = StateOf(b);
    Dialog& dialog = b->view->Owner();
    dialog.Scroll(c.id, SB_THUMBPOSITION, b->trackedPosition);
    if (!dialog.Ended()) {
        dialog.Scroll(c.id, c.kind == DialogItemKind::TrackBar ? TB_ENDTRACK : SB_ENDSCROLL, 0);
    }
    // FALSE lets GTK go on with its own handling of the button release, which it needs to let go
    // of the slider.
    return FALSE;
}

gboolean OnDrawFace(GtkWidget* area, cairo_t* cr, Binding* b)
{
    const ControlState& c = StateOf(b);
    const int w = gtk_widget_get_allocated_width(area);
    const int h = gtk_widget_get_allocated_height(area);
    if (c.kind == DialogItemKind::OwnerDrawButton) {
        // The face was painted at the button's size; it fills the area inside the button's frame.
        if (c.pixelWidth > 0 && c.pixelHeight > 0) {
            // A 40 x 20 face in an area of 36 x 18 is drawn at 0.9 in both directions. The size
            // test above has to come first, as these divisions are done before PaintPixels can
            // check anything.
            PaintPixels(cr, c.pixels, c.pixelWidth, c.pixelHeight, 0, 0,
                        static_cast<double>(w) / c.pixelWidth, static_cast<double>(h) / c.pixelHeight);
        }
    } else {
        // A bitmap is shown at its own size, centred.
        PaintPixels(cr, c.pixels, c.pixelWidth, c.pixelHeight, std::floor((w - c.pixelWidth) / 2.0),
                    std::floor((h - c.pixelHeight) / 2.0));
    }
    return FALSE;
}

// A frame's text (why no device draws there, for one) in the middle of the frame.
gboolean OnDrawFrameText(GtkWidget* area, cairo_t* cr, Binding* b)
{
    const ControlState& c = StateOf(b);
    if (c.text.empty()) {
        return FALSE;
    }
    const int w = gtk_widget_get_allocated_width(area);
    const int h = gtk_widget_get_allocated_height(area);
    PangoLayout* layout = gtk_widget_create_pango_layout(area, c.text.c_str());
    // The 16 pixels are the margins of 8 on each side, matching the x of 8 at which the text is
    // drawn. The width stays at least 1 because Pango takes -1 to mean no wrapping at all.
    pango_layout_set_width(layout, std::max(1, w - 16) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    int tw = 0;
    int th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    GtkStyleContext* style = gtk_widget_get_style_context(area);
    // With a height of 100 and text 30 high, the text starts at 35.
    gtk_render_layout(style, cr, 8, (h - th) / 2.0, layout);
    g_object_unref(layout);
    return FALSE;
}

// The procedure paints its background for the template's client area. Where texts grew the layout, the
// picture grows with it (by the layout's size over the template's), so no part of the dialog is left
// unpainted beside or below it.
gboolean OnDrawBackground(GtkWidget* fixed, cairo_t* cr, GtkDialogView* view)
{
    Dialog& d = view->Owner();
    const DialogTemplate& t = d.Source();
    const RECT client = DialogUnitsToPixels(0, 0, t.cx, t.cy);
    int width = 0;
    int height = 0;
    gtk_widget_get_size_request(fixed, &width, &height);
    const double scaleX = client.right > 0 ? std::max(1.0, static_cast<double>(width) / client.right) : 1.0;
    const double scaleY =
        client.bottom > 0 ? std::max(1.0, static_cast<double>(height) / client.bottom) : 1.0;
    const bool grown = scaleX > 1.0 || scaleY > 1.0;
    PaintPixels(cr, d.background, d.backgroundWidth, d.backgroundHeight, 0, 0, scaleX, scaleY,
                grown ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    return FALSE;
}

// Check boxes and radio buttons are GtkButtons too, by way of GtkToggleButton. They are left out
// so that Enter on one of them goes to the dialog instead of toggling it.
bool FocusIsPushButton(GtkWindow* window)
{
    GtkWidget* focus = gtk_window_get_focus(window);
    return focus != nullptr && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus);
}

// The handler sits on the window and runs before GTK passes the key to the focused widget.
// Returning TRUE therefore keeps the key from that widget, and FALSE lets it through.
gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, GtkDialogView* view)
{
    switch (event->keyval) {
    case GDK_KEY_Escape:
        view->Owner().PressEscape();
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        if (FocusIsPushButton(GTK_WINDOW(window))) {
            return FALSE; // GTK clicks the focused button
        }
        view->Owner().PressEnter();
        return TRUE;
    default:
        return FALSE;
    }
}

gboolean OnDelete(GtkWidget*, GdkEvent*, GtkDialogView* view)
{
    // Without the TRUE below, GTK would go on to destroy the window, and window_ would point at a
    // dead widget when the destructor or a later call uses it.
    view->Owner().PressClose();
    return TRUE; // the dialog goes when its procedure ends it
}

gboolean OnMapped(GtkWidget*, GdkEvent*, GtkDialogView* view)
{
    // Asks for a repaint of the whole dialog each time its window is mapped, so also when it is
    // shown again after Hide.
    InvalidateRect(view->Owner().Handle(), nullptr, TRUE);
    return FALSE;
}

// A size request can enlarge a widget but cannot push it below the minimum its style sets. These
// rules bring the minimums and paddings down so that controls can keep to the small rectangles of
// the templates.
constexpr const char* kStyle = R"(
* { font-family: Tahoma, "Liberation Sans", "WenQuanYi Micro Hei", sans-serif; font-size: 8pt; }
button { padding: 0 2px; min-height: 0; min-width: 0; }
checkbutton, radiobutton { padding: 0; min-height: 0; }
checkbutton check, radiobutton radio { min-width: 11px; min-height: 11px; margin: 0 3px 0 0; }
combobox button { padding: 0 2px; min-height: 0; }
combobox arrow { min-width: 8px; min-height: 8px; }
scale { padding: 0; min-height: 0; }
scale slider { min-width: 10px; min-height: 10px; margin: -4px; }
scale trough { min-height: 3px; }
scrollbar slider { min-width: 6px; min-height: 6px; }
notebook tab { padding: 1px 6px; min-height: 0; }
treeview.view { padding: 0 2px; }
)";

void InstallStyle()
{
    // The provider is attached to the whole screen, so it styles every GTK widget of this process
    // and must be added just once, however many dialogs are opened.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference to the provider, so this one can go.
    g_object_unref(provider);
}

// A wrapping label's natural width is its whole text on one line, and the dialog's fixed layout would widen
// the window to it although the label gets only its template width, where the text wraps. Its natural width
// is kept within that width, counted in the label's approximate characters (`charWidth`, in Pango units) as
// GTK counts it.
void KeepNaturalWidthWithin(GtkLabel* label, int width, int charWidth)
{
    if (charWidth > 0) {
        gtk_label_set_max_width_chars(label, std::max(1, width * PANGO_SCALE / charWidth));
    }
}

// GTK's approximate character width of the widget's font, in Pango units.
int ApproximateCharWidth(GtkWidget* widget)
{
    PangoFontMetrics* metrics =
        pango_context_get_metrics(gtk_widget_get_pango_context(widget), nullptr, nullptr);
    const int charWidth = std::max(pango_font_metrics_get_approximate_char_width(metrics),
                                   pango_font_metrics_get_approximate_digit_width(metrics));
    pango_font_metrics_unref(metrics);
    return charWidth;
}

// The height of one line of the widget's font, in logical pixels.
int MeasureLineHeight(GtkWidget* widget)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, "Xg");
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return height;
}

// The width of `text` on one line in the widget's font (the mnemonic marks already taken out).
int TextWidth(GtkWidget* widget, const std::string& text)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return width;
}

// The height of `text` wrapped as a label wraps it within `width`.
int WrappedTextHeight(GtkWidget* widget, const std::string& text, int width)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
    pango_layout_set_width(layout, std::max(1, width) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    int textWidth = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &height);
    g_object_unref(layout);
    return height;
}

// The largest content that keeps a dialog within the work area of the monitor at `point` (logical pixels),
// less room for the window manager's frame; false when no monitor is there.
bool WorkAreaLimit(GtkWidget* widget, GdkPoint point, int* maxWidth, int* maxHeight)
{
    constexpr int kFrameWidth = 32;
    constexpr int kFrameHeight = 64;
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(gtk_widget_get_display(widget), point.x, point.y);
    if (monitor == nullptr) {
        return false;
    }
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    *maxWidth = std::max(1, area.width - kFrameWidth);
    *maxHeight = std::max(1, area.height - kFrameHeight);
    return true;
}

// Moves `child` from its parent into `container`.
void MoveInto(GtkWidget* child, GtkWidget* container)
{
    g_object_ref(child);
    gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(child)), child);
    gtk_container_add(GTK_CONTAINER(container), child);
    g_object_unref(child);
}

bool ShowsText(DialogItemKind kind)
{
    switch (kind) {
    case DialogItemKind::PushButton:
    case DialogItemKind::DefPushButton:
    case DialogItemKind::CheckBox:
    case DialogItemKind::RadioButton:
    case DialogItemKind::GroupBox:
    case DialogItemKind::Static:
        return true;
    default:
        return false;
    }
}

} // namespace

GtkDialogView::GtkDialogView(Dialog& dialog) : dialog_(dialog)
{
    InstallStyle();
    Build();
}

GtkDialogView::~GtkDialogView()
{
    if (window_ != nullptr) {
        gtk_widget_destroy(window_);
        // The program may go on without serving GTK again (into the full-screen saver): the window's
        // destruction must reach the server now, not with GTK's next event.
        gdk_display_flush(gdk_display_get_default());
    }
    for (GtkWidget* none : radioNones_) {
        g_object_unref(none);
    }
    if (measure_ != nullptr) {
        g_object_unref(measure_);
    }
}

void GtkDialogView::Build()
{
    const DialogTemplate& t = dialog_.Source();
    const RECT client = DialogUnitsToPixels(0, 0, t.cx, t.cy);
    GetWindowRect(dialog_.Handle(), &initialOuter_);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), std::string(t.title).c_str());
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
    gtk_window_set_deletable(GTK_WINDOW(window_), t.closeBox);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (GtkWindow* parent = GtkWindowOfDialog(dialog_.Parent())) {
        gtk_window_set_transient_for(GTK_WINDOW(window_), parent);
    }
    fixed_ = gtk_fixed_new();
    gtk_widget_set_size_request(fixed_, client.right, client.bottom);
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    g_signal_connect(fixed_, "draw", Callback(OnDrawBackground), this);
    g_signal_connect(window_, "key-press-event", Callback(OnKeyPress), this);
    g_signal_connect(window_, "delete-event", Callback(OnDelete), this);
    g_signal_connect(window_, "map-event", Callback(OnMapped), this);

    auto& controls = dialog_.Controls();
    GtkRadioButton* group = nullptr;
    int groupIndex = -2;
    GtkWidget* lastLabel = nullptr;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        ControlState& c = controls[i];
        auto binding = std::make_unique<Binding>();
        Binding* b = binding.get();
        b->view = this;
        b->index = i;
        GtkWidget* w = nullptr;
        switch (c.kind) {
        case DialogItemKind::PushButton:
        case DialogItemKind::DefPushButton:
            w = gtk_button_new_with_mnemonic(Mnemonic(c.text).c_str());
            g_signal_connect(w, "clicked", Callback(OnClicked), b);
            if (c.kind == DialogItemKind::DefPushButton) {
                gtk_widget_set_can_default(w, TRUE);
                gtk_window_set_default(GTK_WINDOW(window_), w);
            }
            break;
        case DialogItemKind::BitmapButton:
        case DialogItemKind::OwnerDrawButton:
            w = gtk_button_new();
            b->face = gtk_drawing_area_new();
            gtk_container_add(GTK_CONTAINER(w), b->face);
            g_signal_connect(b->face, "draw", Callback(OnDrawFace), b);
            g_signal_connect(w, "clicked", Callback(OnClicked), b);
            break;
        case DialogItemKind::CheckBox:
            w = gtk_check_button_new_with_mnemonic(Mnemonic(c.text).c_str());
            g_signal_connect(w, "toggled", Callback(OnToggled), b);
            break;
        case DialogItemKind::RadioButton:
            if (c.radioGroup != groupIndex) {
                // A hidden member stands for "none checked", which GTK's groups do not know.
                groupIndex = c.radioGroup;
                b->noneRadio = gtk_radio_button_new(nullptr);
                group = GTK_RADIO_BUTTON(b->noneRadio);
                radioNones_.push_back(b->noneRadio);
                g_object_ref_sink(b->noneRadio);
            } else {
                b->noneRadio = GTK_WIDGET(group);
            }
            w = gtk_radio_button_new_with_mnemonic_from_widget(group, Mnemonic(c.text).c_str());
            g_signal_connect(w, "toggled", Callback(OnToggled), b);
            break;
        case DialogItemKind::GroupBox:
            w = gtk_frame_new(Plain(c.text).c_str());
            break;
        case DialogItemKind::Frame:
            w = gtk_frame_new(nullptr);
            gtk_frame_set_shadow_type(GTK_FRAME(w), GTK_SHADOW_ETCHED_IN);
            if (c.id != -1) {
                b->inner = gtk_drawing_area_new();
                gtk_container_add(GTK_CONTAINER(w), b->inner);
                g_signal_connect(b->inner, "draw", Callback(OnDrawFrameText), b);
            }
            break;
        case DialogItemKind::Static:
            w = gtk_label_new_with_mnemonic(Mnemonic(c.text).c_str());
            gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
            gtk_label_set_line_wrap_mode(GTK_LABEL(w), PANGO_WRAP_WORD_CHAR);
            gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
            if (c.ellipsis) {
                gtk_label_set_line_wrap(GTK_LABEL(w), FALSE);
                gtk_label_set_ellipsize(GTK_LABEL(w), PANGO_ELLIPSIZE_END);
            }
            lastLabel = w;
            break;
        case DialogItemKind::TrackBar:
            w = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
            gtk_scale_set_draw_value(GTK_SCALE(w), FALSE);
            g_signal_connect(w, "change-value", Callback(OnChangeValue), b);
            g_signal_connect(w, "button-release-event", Callback(OnRangeReleased), b);
            break;
        case DialogItemKind::VScrollBar:
        case DialogItemKind::HScrollBar:
            w = gtk_scrollbar_new(c.kind == DialogItemKind::VScrollBar ? GTK_ORIENTATION_VERTICAL
                                                                       : GTK_ORIENTATION_HORIZONTAL,
                                  gtk_adjustment_new(0, 0, 101, 1, 1, 1));
            g_signal_connect(w, "change-value", Callback(OnChangeValue), b);
            g_signal_connect(w, "button-release-event", Callback(OnRangeReleased), b);
            break;
        case DialogItemKind::DropDownList:
            w = gtk_combo_box_text_new();
            g_signal_connect(w, "changed", Callback(OnComboChanged), b);
            break;
        case DialogItemKind::ListView:
        case DialogItemKind::ListBox: {
            w = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(w), GTK_SHADOW_IN);
            b->store = gtk_list_store_new(1, G_TYPE_STRING);
            ++g_rowStores;
            g_object_weak_ref(G_OBJECT(b->store), OnRowStoreFinalized, nullptr);
            b->inner = gtk_tree_view_new_with_model(GTK_TREE_MODEL(b->store));
            // The tree view holds the rows from now on and lets them go with itself.
            g_object_unref(b->store);
            gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(b->inner), c.kind == DialogItemKind::ListView);
            if (c.kind == DialogItemKind::ListBox) {
                gtk_tree_view_append_column(GTK_TREE_VIEW(b->inner),
                                            gtk_tree_view_column_new_with_attributes(
                                                "", gtk_cell_renderer_text_new(), "text", 0, nullptr));
            }
            gtk_container_add(GTK_CONTAINER(w), b->inner);
            g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(b->inner)), "changed",
                             Callback(OnSelectionChanged), b);
            break;
        }
        case DialogItemKind::TabControl:
            w = gtk_notebook_new();
            gtk_notebook_set_scrollable(GTK_NOTEBOOK(w), TRUE);
            g_signal_connect(w, "switch-page", Callback(OnSwitchPage), b);
            break;
        }
        if (lastLabel != nullptr && lastLabel != w && c.kind != DialogItemKind::Static) {
            // A label's mnemonic moves the focus to the control after it, as on the original platform.
            gtk_label_set_mnemonic_widget(GTK_LABEL(lastLabel), b->inner != nullptr ? b->inner : w);
            lastLabel = nullptr;
        }
        b->widget = w;
        if (b->inner == nullptr) {
            b->inner = w;
        }
        gtk_widget_set_size_request(w, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
        if (c.kind == DialogItemKind::Static && !c.ellipsis) {
            KeepNaturalWidthWithin(GTK_LABEL(w), c.rect.right - c.rect.left, CharWidth(w));
        }
        gtk_fixed_put(GTK_FIXED(fixed_), w, c.rect.left, c.rect.top);
        gtk_widget_set_no_show_all(w, !c.visible);
        bindings_.push_back(std::move(binding));
        Sync(*bindings_.back());
    }
    Layout();
}

int GtkDialogView::NeededWidth(Binding& b) const
{
    const ControlState& c = dialog_.Controls()[b.index];
    if (!c.visible) {
        return 0;
    }
    switch (c.kind) {
    case DialogItemKind::Static: {
        // A label of one line in the template keeps to one line; taller ones wrap within their width, and
        // names cut with an ellipsis.
        if (c.ellipsis || c.rect.bottom - c.rect.top >= 2 * LineHeight(b.widget)) {
            return 0;
        }
        return LaidOutTextWidth(b.widget, Plain(c.text));
    }
    case DialogItemKind::PushButton:
    case DialogItemKind::DefPushButton:
    case DialogItemKind::CheckBox:
    case DialogItemKind::RadioButton:
    case DialogItemKind::GroupBox: {
        const std::string text = Plain(c.text);
        const int textWidth = LaidOutTextWidth(b.widget, text);
        if (b.chrome < 0) {
            // What frames the text (border, padding, the check mark), measured once while the dialog is
            // built: a size asked of a shown widget, even for a moment, re-allocates the whole dialog. It
            // is the same for every control of a kind that has a text, so one of them is measured.
            int& shared = kindChrome_[static_cast<std::size_t>(c.kind)];
            if (text.empty() || shared < 0) {
                int width = -1;
                int height = -1;
                gtk_widget_get_size_request(b.widget, &width, &height);
                gtk_widget_set_size_request(b.widget, -1, -1);
                int minimum = 0;
                int natural = 0;
                gtk_widget_get_preferred_width(b.widget, &minimum, &natural);
                gtk_widget_set_size_request(b.widget, width, height);
                b.chrome = std::max(0, natural - textWidth);
                if (!text.empty()) {
                    shared = b.chrome;
                }
            } else {
                b.chrome = shared;
            }
        }
        return textWidth + b.chrome;
    }
    default:
        return 0;
    }
}

int GtkDialogView::NeededHeight(const Binding& b, int width) const
{
    const ControlState& c = dialog_.Controls()[b.index];
    if (!c.visible || c.kind != DialogItemKind::Static || c.text.empty() || c.ellipsis ||
        c.rect.bottom - c.rect.top < 2 * LineHeight(b.widget)) {
        return 0;
    }
    return WrappedTextHeight(b.widget, Plain(c.text), width);
}

void GtkDialogView::Layout()
{
    const DialogTemplate& t = dialog_.Source();
    const RECT client = DialogUnitsToPixels(0, 0, t.cx, t.cy);
    const auto& controls = dialog_.Controls();
    auto holds = [](DialogItemKind kind) {
        return kind == DialogItemKind::Frame || kind == DialogItemKind::GroupBox ||
               kind == DialogItemKind::TabControl;
    };
    std::vector<FitControl> fitted(bindings_.size());
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const ControlState& c = controls[bindings_[i]->index];
        fitted[i] = {c.rect, c.visible, holds(c.kind)};
    }
    const FitPlacement layout =
        FitControls(fitted, client.right, client.bottom,
                    {[&](std::size_t i) { return NeededWidth(*bindings_[i]); },
                     [&](std::size_t i, int width) { return NeededHeight(*bindings_[i], width); }});
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        Binding& b = *bindings_[i];
        const ControlState& c = controls[b.index];
        if (!c.visible) {
            continue; // stays at its template place
        }
        b.laidOutText = c.text;
        const RECT& r = layout.rects[i];
        const GdkRectangle placed{r.left, r.top, r.right - r.left, r.bottom - r.top};
        // Only what moved is touched: a new size asked of a widget re-allocates the whole dialog, the
        // preview's native window with it.
        if (placed.x == b.placed.x && placed.y == b.placed.y && placed.width == b.placed.width &&
            placed.height == b.placed.height) {
            continue;
        }
        b.placed = placed;
        gtk_widget_set_size_request(b.widget, b.placed.width, b.placed.height);
        if (c.kind == DialogItemKind::Static && !c.ellipsis) {
            KeepNaturalWidthWithin(GTK_LABEL(b.widget), b.placed.width, CharWidth(b.widget));
        }
        gtk_fixed_move(GTK_FIXED(fixed_), b.widget, b.placed.x, b.placed.y);
    }
    int width = 0;
    int height = 0;
    gtk_widget_get_size_request(fixed_, &width, &height);
    if (width != layout.width || height != layout.height) {
        gtk_widget_set_size_request(fixed_, layout.width, layout.height);
    }
    FitWorkArea(layout.width, layout.height);
}

void GtkDialogView::FitWorkArea(int width, int height)
{
    const int scale = std::max(1, gtk_widget_get_scale_factor(window_));
    int maxWidth = 0;
    int maxHeight = 0;
    if (!WorkAreaLimit(window_,
                       {(initialOuter_.left + initialOuter_.right) / 2 / scale,
                        (initialOuter_.top + initialOuter_.bottom) / 2 / scale},
                       &maxWidth, &maxHeight)) {
        return;
    }
    // The dialog is as large as its laid-out controls, up to its monitor's work area; beyond that it scrolls,
    // so that every control stays reachable (a large scale on a small screen). The scrolled window (and its
    // viewport's windows, which cost a tenth of the opening) is there only where the dialog needs it. The
    // choice is made until the dialog's windows exist; a dialog realized whole stays so (its later texts
    // are a count's digits or a frame's line, not a screen's worth of growth).
    const bool scrolls = width > maxWidth || height > maxHeight;
    if (!gtk_widget_get_realized(fixed_) && scrolls != (scroller_ != nullptr)) {
        if (scrolls) {
            scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
            GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(scroller_);
            gtk_scrolled_window_set_propagate_natural_width(scrolled, TRUE);
            gtk_scrolled_window_set_propagate_natural_height(scrolled, TRUE);
            // Scroll bars of their own beside the controls: overlaid ones would cover the bottom row's
            // buttons and the right column under the pointer that means to click them.
            gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
            MoveInto(fixed_, scroller_);
            gtk_viewport_set_shadow_type(GTK_VIEWPORT(gtk_bin_get_child(GTK_BIN(scroller_))),
                                         GTK_SHADOW_NONE);
            gtk_container_add(GTK_CONTAINER(window_), scroller_);
        } else {
            MoveInto(fixed_, window_);
            gtk_widget_destroy(scroller_);
            scroller_ = nullptr;
        }
    }
    if (scroller_ != nullptr) {
        GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(scroller_);
        gtk_scrolled_window_set_max_content_width(scrolled, maxWidth);
        gtk_scrolled_window_set_max_content_height(scrolled, maxHeight);
        gtk_scrolled_window_set_policy(scrolled, width > maxWidth ? GTK_POLICY_ALWAYS : GTK_POLICY_NEVER,
                                       height > maxHeight ? GTK_POLICY_ALWAYS : GTK_POLICY_NEVER);
    }
}

bool GtkDialogView::PlaceOf(int id, GdkRectangle* place) const
{
    for (const auto& b : bindings_) {
        if (dialog_.Controls()[b->index].id == id) {
            *place = b->placed;
            return true;
        }
    }
    return false;
}

GtkWidget* GtkDialogView::WidgetOf(int id) const
{
    for (const auto& b : bindings_) {
        if (dialog_.Controls()[b->index].id == id) {
            return b->widget;
        }
    }
    return nullptr;
}

bool GtkDialogView::ScrollIntoView(int id, GdkRectangle* inWindow)
{
    GdkRectangle place{};
    if (!PlaceOf(id, &place)) {
        return false;
    }
    auto reveal = [](GtkAdjustment* adjustment, int pos, int size) {
        double value = gtk_adjustment_get_value(adjustment);
        const double page = gtk_adjustment_get_page_size(adjustment);
        if (pos + size > value + page) {
            value = pos + size - page;
        }
        value = std::min(value, static_cast<double>(pos));
        gtk_adjustment_set_value(adjustment, value);
    };
    if (scroller_ != nullptr) {
        GtkScrolledWindow* scroller = GTK_SCROLLED_WINDOW(scroller_);
        reveal(gtk_scrolled_window_get_hadjustment(scroller), place.x, place.width);
        reveal(gtk_scrolled_window_get_vadjustment(scroller), place.y, place.height);
    }
    int x = 0;
    int y = 0;
    for (const auto& b : bindings_) {
        if (dialog_.Controls()[b->index].id == id &&
            !gtk_widget_translate_coordinates(b->widget, window_, 0, 0, &x, &y)) {
            return false;
        }
    }
    *inWindow = GdkRectangle{x, y, place.width, place.height};
    return true;
}

std::vector<GtkDialogView::TextFit> GtkDialogView::MeasureTextFits()
{
    std::vector<TextFit> fits;
    for (const auto& b : bindings_) {
        const ControlState& c = dialog_.Controls()[b->index];
        if (!c.visible || !ShowsText(c.kind) || c.text.empty() || c.ellipsis ||
            !gtk_widget_get_visible(b->widget)) {
            continue; // a name that ends in an ellipsis is meant to be cut
        }
        TextFit fit;
        fit.id = c.id;
        fit.text = c.text;
        gtk_widget_get_allocation(b->widget, &fit.allocation);
        if (c.kind == DialogItemKind::Static) {
            const bool wraps = c.rect.bottom - c.rect.top >= 2 * LineHeight(b->widget);
            fit.neededWidth = wraps ? 0 : TextWidth(b->widget, Plain(c.text));
            fit.neededHeight = wraps ? WrappedTextHeight(b->widget, Plain(c.text), fit.allocation.width)
                                     : LineHeight(b->widget);
        } else {
            // The measure of the text and what frames it, not the room asked for the widget.
            int width = -1;
            int height = -1;
            gtk_widget_get_size_request(b->widget, &width, &height);
            gtk_widget_set_size_request(b->widget, -1, -1);
            int minimum = 0;
            gtk_widget_get_preferred_width(b->widget, &minimum, &fit.neededWidth);
            gtk_widget_get_preferred_height_for_width(b->widget, fit.allocation.width, &minimum,
                                                      &fit.neededHeight);
            gtk_widget_set_size_request(b->widget, width, height);
        }
        fits.push_back(fit);
    }
    return fits;
}

void GtkDialogView::Sync(Binding& b)
{
    ControlState& c = dialog_.Controls()[b.index];
    ++updating_;
    GtkWidget* w = b.widget;
    gtk_widget_set_sensitive(w, c.enabled);
    if (c.tooltip != b.shownTooltip) {
        b.shownTooltip = c.tooltip;
        gtk_widget_set_tooltip_text(w, c.tooltip.empty() ? nullptr : c.tooltip.c_str());
    }
    switch (c.kind) {
    case DialogItemKind::PushButton:
    case DialogItemKind::DefPushButton:
        gtk_button_set_label(GTK_BUTTON(w), Mnemonic(c.text).c_str());
        break;
    case DialogItemKind::CheckBox:
        gtk_button_set_label(GTK_BUTTON(w), Mnemonic(c.text).c_str());
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c.check == BST_CHECKED);
        break;
    case DialogItemKind::RadioButton:
        gtk_button_set_label(GTK_BUTTON(w), Mnemonic(c.text).c_str());
        if (c.check == BST_CHECKED) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), TRUE);
        } else if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w))) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b.noneRadio), TRUE);
        }
        break;
    case DialogItemKind::GroupBox:
        gtk_frame_set_label(GTK_FRAME(w), Plain(c.text).c_str());
        break;
    case DialogItemKind::Static:
        gtk_label_set_text_with_mnemonic(GTK_LABEL(w), Mnemonic(c.text).c_str());
        break;
    case DialogItemKind::BitmapButton:
    case DialogItemKind::OwnerDrawButton:
        gtk_widget_queue_draw(b.face);
        break;
    case DialogItemKind::TrackBar:
    case DialogItemKind::VScrollBar:
    case DialogItemKind::HScrollBar: {
        GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(w));
        const bool bar = c.kind != DialogItemKind::TrackBar;
        const double page = bar ? 1.0 : std::max(1, (c.maximum - c.minimum) / 5);
        const double upper = std::max(c.minimum, c.maximum) + (bar ? 1.0 : 0.0);
        gtk_adjustment_configure(a, c.position, c.minimum, upper, 1.0, page, bar ? 1.0 : 0.0);
        break;
    }
    case DialogItemKind::DropDownList: {
        GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(w);
        gtk_combo_box_text_remove_all(combo);
        for (const std::string& item : c.items) {
            gtk_combo_box_text_append_text(combo, item.c_str());
        }
        gtk_combo_box_set_active(GTK_COMBO_BOX(w), c.selection);
        break;
    }
    case DialogItemKind::ListView:
    case DialogItemKind::ListBox: {
        GtkTreeView* tree = GTK_TREE_VIEW(b.inner);
        if (c.kind == DialogItemKind::ListView) {
            while (gtk_tree_view_get_n_columns(tree) > c.columns.size() &&
                   gtk_tree_view_get_n_columns(tree) > 0) {
                gtk_tree_view_remove_column(tree, gtk_tree_view_get_column(tree, 0));
            }
            for (std::size_t k = gtk_tree_view_get_n_columns(tree); k < c.columns.size(); ++k) {
                GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
                    c.columns[k].title.c_str(), gtk_cell_renderer_text_new(), "text", 0, nullptr);
                gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
                gtk_tree_view_column_set_fixed_width(column, c.columns[k].width);
                gtk_tree_view_column_set_resizable(column, TRUE);
                gtk_tree_view_append_column(tree, column);
            }
        }
        const std::vector<std::string>& rows = c.kind == DialogItemKind::ListView ? c.rows : c.items;
        const int selected = c.kind == DialogItemKind::ListView ? c.selectionMark : c.selection;
        gtk_list_store_clear(b.store);
        for (const std::string& row : rows) {
            GtkTreeIter iter;
            gtk_list_store_append(b.store, &iter);
            gtk_list_store_set(b.store, &iter, 0, row.c_str(), -1);
        }
        GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
        if (selected >= 0 && selected < static_cast<int>(rows.size())) {
            GtkTreePath* path = gtk_tree_path_new_from_indices(selected, -1);
            gtk_tree_selection_select_path(selection, path);
            gtk_tree_path_free(path);
        } else {
            gtk_tree_selection_unselect_all(selection);
        }
        break;
    }
    case DialogItemKind::TabControl: {
        GtkNotebook* notebook = GTK_NOTEBOOK(w);
        while (gtk_notebook_get_n_pages(notebook) > static_cast<int>(c.items.size())) {
            gtk_notebook_remove_page(notebook, -1);
        }
        while (gtk_notebook_get_n_pages(notebook) < static_cast<int>(c.items.size())) {
            GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            gtk_widget_show(page);
            gtk_notebook_append_page(notebook, page, gtk_label_new(""));
        }
        for (std::size_t k = 0; k < c.items.size(); ++k) {
            gtk_notebook_set_tab_label_text(
                notebook, gtk_notebook_get_nth_page(notebook, static_cast<int>(k)), c.items[k].c_str());
        }
        if (c.selection >= 0 && c.selection != gtk_notebook_get_current_page(notebook)) {
            gtk_notebook_set_current_page(notebook, c.selection);
        }
        break;
    }
    case DialogItemKind::Frame:
        if (b.inner != w) {
            gtk_widget_queue_draw(b.inner);
        }
        break;
    }
    --updating_;
}

void GtkDialogView::ControlChanged(const ControlState& control)
{
    for (auto& b : bindings_) {
        if (&dialog_.Controls()[b->index] == &control) {
            Sync(*b);
            // A new text may need more room than the one it replaces.
            if (ShowsText(control.kind) && control.visible && !control.ellipsis &&
                control.text != b->laidOutText) {
                Layout();
            }
            return;
        }
    }
}

void GtkDialogView::BackgroundChanged()
{
    gtk_widget_queue_draw(fixed_);
}

void GtkDialogView::FrameChanged()
{
    WindowRecord* record = FindWindowRecord(dialog_.Handle());
    if (record == nullptr) {
        return;
    }
    gtk_window_set_title(GTK_WINDOW(window_), record->title.c_str());
    RECT outer;
    GetWindowRect(dialog_.Handle(), &outer);
    if (outer.left == initialOuter_.left && outer.top == initialOuter_.top) {
        // Nobody placed the dialog: it opens centred, at whatever scale the desktop draws it.
        gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
        return;
    }
    // The window system counts device pixels, GTK logical ones, and the window system's size of the dialog
    // is its size in logical pixels: drawn `scale` times larger, the dialog keeps the middle the window
    // system gives it (a corner kept would push it off the middle by its growth). It stays whole on its
    // monitor.
    // The window's own size is its laid-out one, which texts and the work area may have changed.
    const int scale = std::max(1, gtk_widget_get_scale_factor(window_));
    // (its scroll bars included where it scrolls).
    int width = 0;
    int height = 0;
    gtk_widget_get_size_request(fixed_, &width, &height);
    if (scroller_ != nullptr) {
        GrowByScrollBars(&width, &height);
    }
    int x = (outer.left + outer.right) / 2 / scale - width / 2;
    int y = (outer.top + outer.bottom) / 2 / scale - height / 2;
    GdkDisplay* display = gtk_widget_get_display(window_);
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y)) {
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        x = std::clamp(x, area.x, std::max(area.x, area.x + area.width - width));
        y = std::clamp(y, area.y, std::max(area.y, area.y + area.height - height));
    }
    gtk_window_move(GTK_WINDOW(window_), x, y);
}

void GtkDialogView::GrowByScrollBars(int* width, int* height) const
{
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(scroller_);
    const int maxWidth = gtk_scrolled_window_get_max_content_width(scrolled);
    const int maxHeight = gtk_scrolled_window_get_max_content_height(scrolled);
    const bool scrollsAcross = *width > maxWidth;
    const bool scrollsDown = *height > maxHeight;
    *width = std::min(*width, maxWidth);
    *height = std::min(*height, maxHeight);
    int minimum = 0;
    int bar = 0;
    if (scrollsDown) {
        gtk_widget_get_preferred_width(gtk_scrolled_window_get_vscrollbar(scrolled), &minimum, &bar);
        *width += bar;
    }
    if (scrollsAcross) {
        gtk_widget_get_preferred_height(gtk_scrolled_window_get_hscrollbar(scrolled), &minimum, &bar);
        *height += bar;
    }
}

// Every label of a dialog has the one font of the dialog's style: its measures are taken once.
int GtkDialogView::LineHeight(GtkWidget* label) const
{
    if (lineHeight_ < 0) {
        lineHeight_ = MeasureLineHeight(label);
    }
    return lineHeight_;
}

int GtkDialogView::LaidOutTextWidth(GtkWidget* widget, const std::string& text) const
{
    if (measure_ == nullptr) {
        measure_ = gtk_widget_create_pango_layout(widget, nullptr);
    }
    pango_layout_set_text(measure_, text.c_str(), -1);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(measure_, &width, &height);
    return width;
}

int GtkDialogView::CharWidth(GtkWidget* label) const
{
    if (charWidth_ < 0) {
        charWidth_ = ApproximateCharWidth(label);
    }
    return charWidth_;
}

// Gives the X11 window id of a frame's inner area, for a native child to be placed in. The result
// is 0 if the control is no frame with such an area or the display is not X11, and then width and
// height are left unwritten.
std::uintptr_t GtkDialogView::NativeParentFor(const ControlState& control, int* width, int* height)
{
    for (auto& b : bindings_) {
        if (&dialog_.Controls()[b->index] != &control || control.kind != DialogItemKind::Frame ||
            b->inner == b->widget) {
            continue;
        }
        gtk_widget_show(b->inner);
        // The GdkWindow exists only after realizing, and this may be called before the dialog is
        // shown. A drawing area normally shares its parent's X window, so it must be given a
        // native one before there is an id to return.
        gtk_widget_realize(b->inner);
        GdkWindow* gdkWindow = gtk_widget_get_window(b->inner);
        if (gdkWindow == nullptr || !GDK_IS_X11_WINDOW(gdkWindow) || !gdk_window_ensure_native(gdkWindow)) {
            return 0;
        }
        // Inside the frame's border, as GTK will allocate it.
        GtkStyleContext* style = gtk_widget_get_style_context(b->widget);
        // A frame 120 wide with a border of 1 on each side leaves 118. The size is worked out here
        // because GTK may not have laid out the dialog yet.
        GtkBorder border{};
        gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
        *width = std::max(
            1, static_cast<int>(control.rect.right - control.rect.left - border.left - border.right));
        *height = std::max(
            1, static_cast<int>(control.rect.bottom - control.rect.top - border.top - border.bottom));
        gdk_window_resize(gdkWindow, *width, *height);
        // The id will be used on another connection to the server. Waiting here makes sure the
        // server has created and resized the window before that connection names it.
        gdk_display_sync(gdk_window_get_display(gdkWindow));
        return static_cast<std::uintptr_t>(gdk_x11_window_get_xid(gdkWindow));
    }
    return 0;
}

void GtkDialogView::DeviceWindowMade(HWND window)
{
    // The device's window is a native child made on SDL's own display connection, which selects the keys on
    // it; without that selection the server hands them on to the dialog's window, whose focus widget gets
    // them as it would anywhere else in the dialog.
    SDL_Window* sdlWindow = GetSdlWindow(window);
    SDL_SysWMinfo info;
    // SDL reads the version from the structure to know its layout, so it must be filled in before
    // the query. The null test comes first in the condition and keeps a missing window from
    // reaching SDL.
    SDL_VERSION(&info.version);
    if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
        // XSelectInput replaces the whole mask of this connection, so the present one is read
        // first and just the two key bits are taken out; the other events SDL asked for keep
        // coming.
        XSelectInput(info.info.x11.display, info.info.x11.window,
                     attributes.your_event_mask & ~(KeyPressMask | KeyReleaseMask));
        // Xlib only queues the request; the flush sends it now instead of when SDL next happens to
        // use the connection.
        XFlush(info.info.x11.display);
    }
}

int CountListRowStores()
{
    return g_rowStores;
}

void GtkDialogView::Show()
{
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
}

void GtkDialogView::Hide()
{
    gtk_widget_hide(window_);
    gdk_display_flush(gtk_widget_get_display(window_));
}

int GtkDialogView::FocusedControl() const
{
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
    for (const auto& b : bindings_) {
        // In a list the tree inside has the focus, not the scrolled window that was placed, so
        // both are compared. With no focus or no match the result is -1.
        if (focus != nullptr && (focus == b->widget || focus == b->inner)) {
            return dialog_.Controls()[b->index].id;
        }
    }
    return -1;
}
