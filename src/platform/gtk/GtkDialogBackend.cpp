// The GTK 3 dialog backend: GTK's start, the modal loop that serves GTK and the window system together,
// the open-file dialog and the colour chooser.
#include "platform/gtk/GtkDialogs.h"

#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/System.h"
#include "platform/dialogcore/Dialog.h"
#include "platform/gtk/GtkDialogView.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace {

// Casts a handler to GObject's untyped callback. The compiler no longer checks the signature after
// this, so f has to match the arguments its signal passes.
template <typename F> GCallback Callback(F f)
{
    return reinterpret_cast<GCallback>(reinterpret_cast<void (*)()>(f));
}

// Wakes the GTK loop at least this often, so the window system's timers and native events are served.
constexpr guint kPollMs = 5;

// The source does no work. Its firing makes a blocking gtk_main_iteration_do return, and CONTINUE
// keeps it alive until g_source_remove.
gboolean KeepPolling(gpointer)
{
    return G_SOURCE_CONTINUE;
}

// GTK's patterns match letter case; the original platform's do not.
std::string AnyCase(const std::string& pattern)
{
    // Each letter becomes a two-letter set and other characters stay: "*.bmp" turns into
    // "*.[bB][mM][pP]". The casts to unsigned char matter because isalpha is undefined for
    // negative values, which the bytes of UTF-8 text can be.
    std::string out;
    for (char c : pattern) {
        if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            out += '[';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

void OnResponse(GtkDialog*, gint response, gint* out)
{
    *out = response;
}

// Runs a GTK dialog to its answer while the window system keeps running; GTK_RESPONSE_NONE on WM_QUIT or a
// quit signal.
gint RunGtkDialog(GtkWidget* dialog)
{
    // Both locals are written by the signal handlers below, so the dialog must not answer again
    // after this function returns. The callers read what they need and then destroy it.
    gint response = GTK_RESPONSE_NONE;
    bool answered = false;
    g_signal_connect(dialog, "response", Callback(OnResponse), &response);
    // A flag of its own marks the answer, since the response value starts as GTK_RESPONSE_NONE and
    // cannot tell "not yet" apart. The swapped form passes the flag as first argument, and the
    // unary plus turns the lambda into the plain function pointer Callback can cast.
    g_signal_connect_swapped(dialog, "response", Callback(+[](bool* flag) { *flag = true; }), &answered);
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    // A quit overrides an answer that has already arrived, so callers treat it like a cancelled
    // dialog.
    if (!RunGtkLoopUntil([&] { return answered; })) {
        response = GTK_RESPONSE_NONE;
    }
    return response;
}

// Shows the box only when the owner is one of the GTK dialogs; false tells that nothing was shown.
// It returns after the box has been answered or a quit ended the wait.
bool ShowOwnedMessageBox(HWND owner, const std::string& text, const std::string& caption, MessageBoxIcon icon)
{
    GtkWindow* parent = GtkWindowOfDialog(owner);
    if (parent == nullptr) {
        return false;
    }
    GtkMessageType type = GTK_MESSAGE_OTHER;
    switch (icon) {
    case MessageBoxIcon::Error:
        type = GTK_MESSAGE_ERROR;
        break;
    case MessageBoxIcon::Warning:
        type = GTK_MESSAGE_WARNING;
        break;
    case MessageBoxIcon::Information:
        type = GTK_MESSAGE_INFO;
        break;
    case MessageBoxIcon::Question:
        type = GTK_MESSAGE_QUESTION;
        break;
    case MessageBoxIcon::None:
        break;
    }
    // The text goes in as an argument of "%s", because GTK reads this parameter as a printf format
    // and a percent sign in the text would be taken for a conversion.
    GtkWidget* box = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
        GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    RunGtkDialog(box);
    gtk_widget_destroy(box);
    return true;
}

// Serves dialogs, choosers and the busy state during long work. Its message box handler is
// installed for exactly its lifetime. The work calls share workDepth_, workGrab_ and lastServed_,
// and each BeginWork needs its EndWork.
class GtkDialogBackend final : public DialogBackend {
public:
    GtkDialogBackend() { InstallOwnedMessageBoxHandler(ShowOwnedMessageBox); }
    ~GtkDialogBackend() override { InstallOwnedMessageBoxHandler(nullptr); }

    // Gives null when GTK cannot start, for instance without a display.
    std::unique_ptr<DialogView> CreateView(Dialog& dialog) override
    {
        if (!EnsureGtk()) {
            return nullptr;
        }
        return std::make_unique<GtkDialogView>(dialog);
    }

    void RunModal(Dialog& dialog) override
    {
        auto* view = dynamic_cast<GtkDialogView*>(dialog.View());
        if (view == nullptr) {
            // Without a GTK view nobody could answer the dialog, so it ends with -1 instead of
            // looping.
            dialog.End(-1);
            return;
        }
        view->Show();
        const guint poll = g_timeout_add(kPollMs, KeepPolling, nullptr);
        // Each round drains GTK's events, pumps the window system's messages, then sleeps until
        // something happens. Ended() is tested again after every step because any handler may end
        // the dialog.
        while (!dialog.Ended()) {
            while (!dialog.Ended() && gtk_events_pending()) {
                gtk_main_iteration_do(FALSE);
            }
            PumpDialogMessages(dialog);
            if (!dialog.Ended()) {
                // Blocks until a GTK event or the poll timer, so PumpDialogMessages gets its turn
                // about every 5 ms even when GTK is idle.
                gtk_main_iteration_do(TRUE);
            }
        }
        // Left in place, the timer would keep waking GTK's main loop after the dialog has closed.
        g_source_remove(poll);
        view->Hide();
    }

    // Appends the chosen paths to `picked` without clearing it first; a cancelled dialog adds
    // nothing and gives false.
    bool ChooseFiles(const FileRequest& request, std::vector<std::string>& picked) override
    {
        if (!EnsureGtk()) {
            return false;
        }
        GtkWidget* chooser = gtk_file_chooser_dialog_new(
            request.title.c_str(), GtkWindowOfDialog(request.owner), GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
            GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
        gtk_file_chooser_set_select_multiple(files, request.multiple);
        // Only local files are offered, since the result is read as file names and a remote
        // location may have none.
        gtk_file_chooser_set_local_only(files, TRUE);
        GtkFileFilter* shown = nullptr;
        for (std::size_t i = 0; i < request.filters.size(); ++i) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, request.filters[i].first.c_str());
            const std::string& patterns = request.filters[i].second;
            // Splits the patterns at semicolons and skips empty pieces. For "*.bmp;*.tga" the
            // first piece is [0, 5) and the search resumes at 6; no further semicolon is found, so
            // the end is the size, 11, and start becomes 12, which stops the loop.
            for (std::size_t start = 0; start <= patterns.size();) {
                const std::size_t end = std::min(patterns.find(';', start), patterns.size());
                if (end > start) {
                    gtk_file_filter_add_pattern(filter, AnyCase(patterns.substr(start, end - start)).c_str());
                }
                start = end + 1;
            }
            // The chooser takes over the filter's floating reference, so `shown` stays valid
            // without a reference of its own.
            gtk_file_chooser_add_filter(files, filter);
            // filterIndex counts from 0; an index outside the list leaves `shown` null and the
            // choice of filter to GTK.
            if (static_cast<int>(i) == request.filterIndex) {
                shown = filter;
            }
        }
        if (shown != nullptr) {
            gtk_file_chooser_set_filter(files, shown);
        }
        std::string folder = request.initialFolder;
        // No folder given means the working directory; if that cannot be read either, GTK picks
        // the starting folder.
        if (folder.empty()) {
            char cwd[PATH_MAX];
            folder = getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : "";
        }
        if (!folder.empty()) {
            gtk_file_chooser_set_current_folder(files, folder.c_str());
        }
        const bool accepted = RunGtkDialog(chooser) == GTK_RESPONSE_ACCEPT;
        if (accepted) {
            // The names must be fetched before the chooser is destroyed. Both the list and its
            // strings belong to the caller, hence the full free.
            GSList* names = gtk_file_chooser_get_filenames(files);
            for (GSList* n = names; n != nullptr; n = n->next) {
                picked.emplace_back(static_cast<const char*>(n->data));
            }
            g_slist_free_full(names, g_free);
        }
        gtk_widget_destroy(chooser);
        return accepted && !picked.empty();
    }

    // A grab on a widget of its own, which no window shows, takes the dialogs' input away from them: GTK
    // hands the pointer and the keys to the grab widget and does not close a window outside it; drawing goes
    // on.
    void BeginWork() override
    {
        // Only the outermost call sets up the grab: two nested works count 0, 1, 2 and back, and
        // the grab goes when the count returns to 0. The depth is raised even if GTK cannot start,
        // which keeps the later EndWork balanced while workGrab_ stays null.
        if (workDepth_++ > 0 || !EnsureGtk()) {
            return;
        }
        workGrab_ = gtk_invisible_new();
        gtk_grab_add(workGrab_);
        GdkCursor* busy = gdk_cursor_new_from_name(gdk_display_get_default(), "wait");
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w != nullptr; w = w->next) {
            // A toplevel that has not been realized has no GdkWindow yet and is skipped.
            if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w->data)); native != nullptr) {
                gdk_window_set_cursor(native, busy);
            }
        }
        g_list_free(windows);
        // The name may be missing from the cursor theme, which gives null. Windows keep their own
        // reference to a cursor, so ours can go here.
        if (busy != nullptr) {
            g_object_unref(busy);
        }
        // Zero lies far enough in the past that the first ServeWork draws at once.
        lastServed_ = 0;
    }

    // Meant to be called often from within the work: it returns right away until 30 ms have passed
    // since the last serving, then handles what is pending without blocking.
    void ServeWork() override
    {
        if (workGrab_ == nullptr) {
            return;
        }
        const gint64 now = g_get_monotonic_time();
        if (now - lastServed_ < kWorkServeUs) {
            return;
        }
        // Stamped before the events run, so a handler that calls back into ServeWork within the
        // interval returns early instead of nesting another drain.
        lastServed_ = now;
        while (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
        }
    }

    void EndWork() override
    {
        // An inner EndWork only lowers the count. The null check covers work begun while GTK could
        // not start.
        if (--workDepth_ > 0 || workGrab_ == nullptr) {
            return;
        }
        gtk_grab_remove(workGrab_);
        gtk_widget_destroy(workGrab_);
        workGrab_ = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w != nullptr; w = w->next) {
            if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w->data)); native != nullptr) {
                // A null cursor makes the window use its parent's again, which undoes the busy
                // cursor.
                gdk_window_set_cursor(native, nullptr);
            }
        }
        g_list_free(windows);
    }

    bool ChooseColour(ColourRequest& request, COLORREF& chosen) override
    {
        if (!EnsureGtk()) {
            return false;
        }
        GtkWidget* dialog = gtk_color_chooser_dialog_new(nullptr, GtkWindowOfDialog(request.owner));
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        // COLORREF channels run from 0 to 255 and GTK's from 0.0 to 1.0. A channel of 51 becomes
        // 0.2 and is rounded back to 51 below.
        GdkRGBA start{GetRValue(request.initial) / 255.0, GetGValue(request.initial) / 255.0,
                      GetBValue(request.initial) / 255.0, 1.0};
        gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
        gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &start);
        g_object_set(dialog, "show-editor", request.fullOpen ? TRUE : FALSE, nullptr);
        // The colour chooser's own select button answers OK, unlike the file chooser above, whose
        // Open button was given ACCEPT. On any other answer `chosen` stays as it was.
        const bool accepted = RunGtkDialog(dialog) == GTK_RESPONSE_OK;
        if (accepted) {
            GdkRGBA colour;
            gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &colour);
            // Rounds instead of truncating, so a channel that lands just under a whole number does
            // not lose a step; 0.5 gives 127.5 and so 128.
            auto byte = [](double v) {
                return static_cast<BYTE>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
            };
            chosen = RGB(byte(colour.red), byte(colour.green), byte(colour.blue));
        }
        gtk_widget_destroy(dialog);
        return accepted;
    }

private:
    // How often a long work lets the dialogs draw: often enough to look alive, seldom enough to cost little.
    static constexpr gint64 kWorkServeUs = 30000;

    int workDepth_ = 0;
    GtkWidget* workGrab_ = nullptr;
    gint64 lastServed_ = 0;
};

// Null both for a window that is no dialog and for a dialog whose view is not a GTK one; the
// functions below rely on this one check.
GtkDialogView* ViewOf(HWND window)
{
    Dialog* dialog = FindDialog(window);
    return dialog != nullptr ? dynamic_cast<GtkDialogView*>(dialog->View()) : nullptr;
}

} // namespace

bool EnsureGtk()
{
    // The static makes GTK start once, at the first call, and remembers a failure as well, so it
    // is not tried again. gtk_init_check reports a missing display where gtk_init would end the
    // program.
    static const bool ready = gtk_init_check(nullptr, nullptr) != FALSE;
    return ready;
}

GtkWindow* GtkWindowOfDialog(HWND window)
{
    GtkDialogView* view = ViewOf(window);
    return view != nullptr ? view->Window() : nullptr;
}

// Runs GTK and the window system's message queue side by side until done() holds. True means it
// got there without a quit; false means a quit was seen, even if done() holds by then.
bool RunGtkLoopUntil(const std::function<bool()>& done)
{
    const guint poll = g_timeout_add(kPollMs, KeepPolling, nullptr);
    bool quit = false;
    while (!done() && !quit && !QuitRequested()) {
        while (!done() && gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
        }
        MSG msg;
        // done() is tested before each message is taken, so messages behind the one that finished
        // the wait stay queued for the next loop.
        while (!done() && !QuitRequested() && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Taking WM_QUIT removes it from the queue, so it is posted again with the same
                // exit code for the loop outside this one.
                PostQuitMessage(static_cast<int>(msg.wParam));
                quit = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (!done() && !quit && !QuitRequested()) {
            gtk_main_iteration_do(TRUE);
        }
    }
    g_source_remove(poll);
    return !quit && !QuitRequested();
}

std::vector<DialogTextFit> MeasureDialogTextFits(HWND dialog)
{
    std::vector<DialogTextFit> fits;
    if (GtkDialogView* view = ViewOf(dialog)) {
        for (const GtkDialogView::TextFit& f : view->MeasureTextFits()) {
            fits.push_back({f.id, f.text, f.neededWidth, f.neededHeight,
                            RECT{f.allocation.x, f.allocation.y, f.allocation.x + f.allocation.width,
                                 f.allocation.y + f.allocation.height}});
        }
    }
    return fits;
}

bool DialogControlPlace(HWND dialog, int id, RECT* place)
{
    GtkDialogView* view = ViewOf(dialog);
    GdkRectangle r{};
    // `place` is written only on success. Its right and bottom are position plus size, so they lie
    // just past the control.
    if (view == nullptr || !view->PlaceOf(id, &r)) {
        return false;
    }
    *place = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    return true;
}

// Scrolls the control into view first, then gives its rectangle twice in device pixels, relative
// to the window and to the screen.
bool ShowDialogControl(HWND dialog, int id, RECT* inWindow, RECT* onScreen)
{
    GtkDialogView* view = ViewOf(dialog);
    GdkRectangle r{};
    if (view == nullptr || !view->ScrollIntoView(id, &r)) {
        return false;
    }
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view->Window()));
    if (window == nullptr || !gdk_window_is_viewable(window)) {
        return false;
    }
    // GTK works in logical pixels. At scale 2, a control at x 10 and 30 wide in a window whose
    // origin is 100 spans 20 to 80 in the window and 220 to 280 on the screen.
    const int scale = gdk_window_get_scale_factor(window);
    int x = 0;
    int y = 0;
    gdk_window_get_origin(window, &x, &y);
    *inWindow = RECT{r.x * scale, r.y * scale, (r.x + r.width) * scale, (r.y + r.height) * scale};
    *onScreen =
        RECT{(x + r.x) * scale, (y + r.y) * scale, (x + r.x + r.width) * scale, (y + r.y + r.height) * scale};
    return true;
}

std::string DialogControlTooltip(HWND dialog, int id)
{
    GtkDialogView* view = ViewOf(dialog);
    GtkWidget* widget = view != nullptr ? view->WidgetOf(id) : nullptr;
    gchar* text = widget != nullptr ? gtk_widget_get_tooltip_text(widget) : nullptr;
    std::string tooltip = text != nullptr ? text : "";
    // The tooltip text is a copy owned by the caller, and g_free accepts null when there was none.
    g_free(text);
    return tooltip;
}

bool DialogSizes(HWND dialog, SIZE* window, SIZE* content)
{
    GtkDialogView* view = ViewOf(dialog);
    if (view == nullptr) {
        return false;
    }
    GtkWidget* top = GTK_WIDGET(view->Window());
    *window = SIZE{gtk_widget_get_allocated_width(top), gtk_widget_get_allocated_height(top)};
    int width = 0;
    int height = 0;
    // This is the size requested for the content, not the size it was given; GTK reports -1 for a
    // side without a request.
    gtk_widget_get_size_request(view->Content(), &width, &height);
    *content = SIZE{width, height};
    return true;
}

// Copies the dialog's window into rows of 0x00RRGGBB without padding, top row first. The outputs
// stay untouched when there is no GTK view or the window is not on screen.
bool CaptureDialogPixels(HWND dialog, std::vector<std::uint32_t>& pixels, int* width, int* height)
{
    GtkDialogView* view = ViewOf(dialog);
    if (view == nullptr) {
        return false;
    }
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view->Window()));
    if (window == nullptr || !gdk_window_is_viewable(window)) {
        return false;
    }
    // Device pixels: the window's logical size times its scale, read from the server's copy of the window.
    const int scale = gdk_window_get_scale_factor(window);
    const int pw = gdk_window_get_width(window) * scale;
    const int ph = gdk_window_get_height(window) * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    // With the device scale set, painting in logical units fills the whole surface; at scale 2 it
    // would otherwise cover only a quarter of the device pixels.
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_t* cr = cairo_create(surface);
    gdk_cairo_set_source_window(cr, window, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    pixels.resize(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
    for (int y = 0; y < ph; ++y) {
        // Rows are found through the stride, which may be larger than the width times 4.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < pw; ++x) {
            // The top byte of an RGB24 pixel is undefined, so it is masked off to make captures
            // comparable.
            pixels[static_cast<std::size_t>(y) * pw + x] = row[x] & 0x00FFFFFFu;
        }
    }
    // `data` points into the surface, which therefore has to outlive the copying.
    cairo_surface_destroy(surface);
    *width = pw;
    *height = ph;
    return true;
}

int FocusedDialogControl(HWND dialog)
{
    GtkDialogView* view = ViewOf(dialog);
    const int id = view != nullptr ? view->FocusedControl() : -1;
    // The view's -1 for "no control" becomes 0, which callers also get for a window without a GTK
    // view.
    return id == -1 ? 0 : id;
}

std::unique_ptr<DialogBackend> CreateDefaultDialogBackend()
{
    return std::make_unique<GtkDialogBackend>();
}
