// The window table, window classes, message queue, timers and paint requests. Native windows and their
// events come from the installed WindowBackend; everything else is kept here, so the queue works the same
// on SDL windows and on the fake backend of the tests.
#include "platform/core/WindowSystem.h"

#include "platform/Monitors.h"
#include "platform/PlatformDefaults.h"
#include "platform/System.h"
#include "res/SaverIcon.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

// Handles of our windows carry a tag in the high bits, so they never equal an X11 window id (29 bits) or a
// window id given on the command line (32 bits).
constexpr std::uintptr_t kHandleTag = std::uintptr_t{0xA5} << 48;
// Peek reaches PollForeignParents on each call, so this limits how often the backend is asked for
// the parents' sizes, however fast the message loop turns.
constexpr std::uint64_t kForeignPollMs = 50;

// `info` holds the values a new window copies, with its string pointers cleared. `name` owns the
// class name in the spelling it was registered with, while the map key is the lower-case form.
struct ClassRecord {
    WNDCLASS info;
    std::string name;
};

// A timer is known by the pair of window and id, and a null window marks a thread timer. `dueMs`
// is an absolute time on the clock of Backend().NowMs(), not a remaining delay.
struct TimerRecord {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT periodMs = 0;
    std::uint64_t dueMs = 0;
    TIMERPROC callback = nullptr;
};

// Class names are compared without regard to case, so each lookup goes through this form.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char above 0x7F can have.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// A child of a foreign window fills the parent's client area up to the size of the virtual screen: no more
// of a window can be seen at once, and a larger parent (a preview host asking for 30000 x 30000 pixels)
// would make every drawing surface of the child as large, 3.6 GB for each.
SIZE ForeignChildSize(int parentWidth, int parentHeight)
{
    // The floor of 1 keeps the child from getting an empty size if the metrics answer 0. On a 1920
    // x 1080 virtual screen a 30000 x 30000 parent gives a 1920 x 1080 child, while a 152 x 112
    // parent is matched exactly.
    const int maxWidth = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1);
    const int maxHeight = std::max(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1);
    return SIZE{std::min(parentWidth, maxWidth), std::min(parentHeight, maxHeight)};
}

// The arrow cursor is the only cursor resource; its handle is a fixed tag.
const HCURSOR kArrowCursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(0xA5C0));
// Icon handles carry their resource id in the low 16 bits.
constexpr std::uintptr_t kIconTag = 0xA51C0000;

// Undoes the encoding of LoadIcon: 0xA51C0005 keeps 0xA51C0000 after masking, so the resource id
// is 5. A null handle or one with other high bits gives nullptr, and the window is then created
// without an icon.
const IconImage* IconOf(HICON icon)
{
    const auto value = reinterpret_cast<std::uintptr_t>(icon);
    if ((value & ~std::uintptr_t{0xFFFF}) != kIconTag) {
        return nullptr;
    }
    return FindResourceIcon(static_cast<UINT>(value & 0xFFFF));
}

// Both bounds are inclusive. The pair 0, 0 means no filter, as in Win32, so it cannot be used to
// ask for message 0 alone.
bool InRange(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Native events enter through the On... methods, become queued messages or paint flags, and leave
// through Peek and Dispatch. Posting and reading the queue take queueMutex_; the window, class and
// timer tables have no lock, so calls that touch them belong on one thread.
class WindowSystem final : public NativeEventSink {
public:
    static WindowSystem& Get()
    {
        // Built on first use, so it does not depend on the order in which static objects of other
        // files are initialised.
        static WindowSystem instance;
        return instance;
    }

    // The default backend is made only when somebody first needs one, which lets Install put
    // another in place beforehand. Post and PostQuit test backend_ directly, so that posting alone
    // does not create it.
    WindowBackend& Backend()
    {
        if (!backend_) {
            backend_ = CreateDefaultWindowBackend();
        }
        return *backend_;
    }

    // The old backend must stay until its windows are gone, because Destroy runs window procedures
    // and releases native windows through it. Registered classes survive the change. A null
    // argument makes the next call of Backend create the default one.
    void Install(std::unique_ptr<WindowBackend> backend)
    {
        // The loop starts again from the beginning each time, since destroying one window can
        // remove its children and owned windows from the map as well.
        while (!windows_.empty()) {
            DestroyWindow(windows_.begin()->second->handle);
        }
        {
            std::lock_guard lock(queueMutex_);
            queue_.clear();
            quitPending_ = false;
        }
        // Window timers went with their windows; what is left here are the thread timers.
        timers_.clear();
        focused_.clear();
        appActive_ = false;
        backend_ = std::move(backend);
    }

    // Treats a window as gone from the moment its destruction begins, so calls made on it from a
    // WM_DESTROY handler fail instead of changing a dying window. Use FindAny where such a window
    // must still be reached.
    WindowRecord* Find(HWND window)
    {
        auto it = windows_.find(window);
        return it == windows_.end() || it->second->destroying ? nullptr : it->second.get();
    }

    // Also finds windows under destruction. Send needs this so a procedure can still send messages
    // to its own window while it handles WM_DESTROY, and MatchesWindow needs it to walk up through
    // such a parent.
    WindowRecord* FindAny(HWND window)
    {
        auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : it->second.get();
    }

    // An event for an id that is unknown, or whose window is being destroyed, ends here with
    // nullptr, and the event handlers then drop it.
    WindowRecord* FindNative(std::uint64_t id)
    {
        auto it = byNative_.find(id);
        return it == byNative_.end() ? nullptr : Find(it->second);
    }

    // ---- classes

    ATOM Register(const WNDCLASS* info)
    {
        // Classes are found by text only, so an integer atom in place of a name is refused, just
        // as a missing name or procedure is.
        if (info == nullptr || info->lpszClassName == nullptr || info->lpfnWndProc == nullptr ||
            IS_INTRESOURCE(info->lpszClassName)) {
            return 0;
        }
        // A second registration that differs only in case has the same key and fails: after
        // "Saver", the name "SAVER" returns 0.
        std::string key = Lower(info->lpszClassName);
        if (classes_.count(key) != 0) {
            return 0;
        }
        ClassRecord record;
        record.info = *info;
        record.name = info->lpszClassName;
        // The caller's strings may not outlive this call. The name was copied above, and clearing
        // both pointers keeps anyone from reading them later.
        record.info.lpszClassName = nullptr;
        record.info.lpszMenuName = nullptr;
        classes_.emplace(key, std::move(record));
        // The first class gets 0xC001. The value serves as a non-zero sign of success; Create and
        // Unregister do not accept it in place of the name.
        return static_cast<ATOM>(0xC000 + classes_.size());
    }

    BOOL Unregister(LPCSTR name)
    {
        // Existing windows of the class are not affected, because Create copied the procedure,
        // style, brush and cursor into each record.
        if (name == nullptr || IS_INTRESOURCE(name)) {
            return FALSE;
        }
        return classes_.erase(Lower(name)) != 0 ? TRUE : FALSE;
    }

    // ---- windows

    HWND Create(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                int height, HWND parent, HINSTANCE instance, LPVOID param, bool makeNative = true)
    {
        // Creation runs in a fixed order: work out the client rectangle, make the native window,
        // enter the record into the tables, then send WM_NCCREATE, WM_CREATE and WM_SIZE. A
        // failure before the tables are filled just drops the record; a later one must go through
        // DestroyWindow.
        if (className == nullptr || IS_INTRESOURCE(className)) {
            return nullptr;
        }
        auto cls = classes_.find(Lower(className));
        if (cls == classes_.end()) {
            return nullptr;
        }
        // A default x makes y meaningless, so both are replaced; the same holds for width and
        // height below.
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = 0;
        }
        if (width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
        auto record = std::make_unique<WindowRecord>();
        // The counter is raised first, so the lowest handle is the tag plus 1. Handles are not
        // reused, so a stale one finds nothing instead of a newer window.
        record->handle = reinterpret_cast<HWND>(kHandleTag | ++handleCounter_);
        record->className = cls->second.name;
        // The class values are copied, not referenced: the class may be unregistered while the
        // window lives, and SetWindowLongPtr can replace the procedure of this one window.
        record->procedure = cls->second.info.lpfnWndProc;
        record->classStyle = cls->second.info.style;
        record->background = cls->second.info.hbrBackground;
        record->cursor = cls->second.info.hCursor;
        record->instance = instance;
        record->style = style;
        record->exStyle = exStyle;
        record->title = windowName != nullptr ? windowName : "";

        NativeWindowSpec spec;
        spec.title = record->title;
        spec.visible = (style & WS_VISIBLE) != 0;
        if (const IconImage* icon = IconOf(cls->second.info.hIcon)) {
            spec.iconPixels = icon->pixels;
            spec.iconWidth = icon->width;
            spec.iconHeight = icon->height;
        }
        // Position and size given by the caller include the frame, while records and native
        // windows work with the client area. A captioned window at 100, 100 of 640 x 480 gets the
        // client rectangle 103, 126 to 737, 577, which is 634 x 451.
        const RECT frame = WindowFrameFor(style);
        RECT client{x + frame.left, y + frame.top, x + width - frame.right, y + height - frame.bottom};
        // A window smaller than its own frame would give a negative size: a width of 4 with two
        // borders of 3 leaves -2. The client area is then empty instead.
        if (client.right < client.left) {
            client.right = client.left;
        }
        if (client.bottom < client.top) {
            client.bottom = client.top;
        }

        // This lookup tells our own windows from foreign ones: a non-null parent that it does not
        // find is taken as a native window id further down.
        WindowRecord* parentRecord = Find(parent);
        // Without a native window there is nothing to place inside a foreign parent, so such a
        // child must have one of our own windows as its parent.
        if (!makeNative && (style & WS_CHILD) != 0 && parentRecord == nullptr) {
            return nullptr;
        }
        if ((style & WS_CHILD) != 0 && parent != nullptr && parentRecord == nullptr) {
            spec.kind = NativeWindowKind::ForeignChild;
            spec.foreignParent = reinterpret_cast<std::uintptr_t>(parent);
            record->foreignParent = spec.foreignParent;
            int pw = 0;
            int ph = 0;
            // No answer means the foreign window cannot be used as a parent. Nothing has been
            // entered in shared tables yet, so returning is enough.
            if (!Backend().GetForeignClientSize(spec.foreignParent, &pw, &ph)) {
                return nullptr;
            }
            // The child always fills the parent's client area (as far as ForeignChildSize lets it) and
            // follows its size.
            const SIZE childSize = ForeignChildSize(pw, ph);
            client = RECT{0, 0, childSize.cx, childSize.cy};
            // The parent's full size is stored, not the limited one, because PollForeignParents
            // compares it with what the backend reports next time.
            foreignSizes_[record->handle] = SIZE{pw, ph};
        } else if ((style & WS_CHILD) != 0 && parentRecord != nullptr) {
            // A child of one of our windows becomes a native window of its own, so its position is
            // turned from parent coordinates into screen coordinates. With the parent's client
            // area at 103, 126, a child at 10, 20 starts at 113, 146.
            record->parent = parent;
            client = RECT{parentRecord->client.left + client.left, parentRecord->client.top + client.top,
                          parentRecord->client.left + client.right, parentRecord->client.top + client.bottom};
            spec.kind = NativeWindowKind::Captioned;
        } else if ((style & WS_CHILD) != 0) {
            return nullptr; // a child needs a parent
        } else {
            record->owner = parentRecord != nullptr ? parent : nullptr;
            // WS_POPUP alone is not enough: a popup that has a thick frame or any bit of
            // WS_CAPTION is created as a captioned window.
            const bool popup = (style & WS_POPUP) != 0 && (style & (WS_CAPTION | WS_THICKFRAME)) == 0;
            spec.kind = popup ? NativeWindowKind::TopMostPopup : NativeWindowKind::Captioned;
        }
        spec.clientRect = client;
        record->client = client;
        if (makeNative) {
            // An id of 0 means failure. The size entry of a foreign child is the only shared state
            // written so far, so it is the only thing to undo.
            record->nativeId = Backend().CreateNativeWindow(spec);
            if (record->nativeId == 0) {
                foreignSizes_.erase(record->handle);
                return nullptr;
            }
            // The popup kind starts above other windows, so a popup that did not ask for
            // WS_EX_TOPMOST has this taken back at once.
            if (spec.kind == NativeWindowKind::TopMostPopup && (exStyle & WS_EX_TOPMOST) == 0) {
                Backend().SetNativeTopMost(record->nativeId, false);
            }
            // The window system may place or size the window differently from the request, so the
            // record takes over the real bounds before WM_SIZE reports them.
            Backend().GetNativeBounds(record->nativeId, &record->client);
            if (record->foreignParent != 0) {
                // The native system answers in parent coordinates; our rectangle for a foreign child is its
                // client.
                const SIZE parentSize = foreignSizes_[record->handle];
                const SIZE size = ForeignChildSize(parentSize.cx, parentSize.cy);
                record->client = RECT{0, 0, size.cx, size.cy};
            }
        }
        record->visible = spec.visible;
        // The record is moved into the map just below and the local pointer is then empty, so the
        // handle is kept separately.
        HWND handle = record->handle;
        if (record->nativeId != 0) {
            byNative_[record->nativeId] = handle;
        }
        // The window must be in the tables before the first message, since the procedure may call
        // any window function with its handle from WM_NCCREATE on.
        windows_.emplace(handle, std::move(record));
        {
            std::lock_guard lock(queueMutex_);
            // From here on Post accepts the handle.
            live_.insert(handle);
        }

        // The structure carries the outer position and size with the defaults already filled in,
        // not CW_USEDEFAULT and not the client rectangle.
        CREATESTRUCT cs;
        cs.lpCreateParams = param;
        cs.hInstance = instance;
        cs.hwndParent = parent;
        cs.x = x;
        cs.y = y;
        cs.cx = width;
        cs.cy = height;
        cs.style = static_cast<LONG>(style);
        cs.lpszName = windowName;
        cs.lpszClass = className;
        cs.dwExStyle = exStyle;
        // Win32 treats a zero answer to WM_NCCREATE as a refusal; DefWindowProc answers TRUE.
        if (Send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 || Find(handle) == nullptr ||
            Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
            // Destroy tells the procedure, releases the native window and clears the tables. If
            // the procedure already destroyed the window itself, this finds nothing and does no
            // harm.
            DestroyWindow(handle);
            return nullptr;
        }
        // The record is looked up again because the WM_CREATE handler may have destroyed the
        // window.
        if (WindowRecord* r = Find(handle); r != nullptr) {
            const RECT& c = r->client;
            // Sent, not posted, so the procedure knows its client size before the creator gets the
            // handle.
            Send(handle, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
            if (r->visible) {
                Invalidate(handle, nullptr);
            }
        }
        return Find(handle) != nullptr ? handle : nullptr;
    }

    BOOL Destroy(HWND window)
    {
        // A window already being destroyed is not found here, so a WM_DESTROY handler that calls
        // DestroyWindow again gets FALSE and no recursion starts.
        WindowRecord* record = Find(window);
        if (record == nullptr) {
            return FALSE;
        }
        // The flag must be set before any message goes out: from now on Find, Peek and the event
        // handlers pass over this window.
        record->destroying = true;
        // Owned and child windows go first, as on Win32.
        std::vector<HWND> dependants;
        // The handles are collected first because each nested Destroy erases entries from
        // windows_, which would break an iteration still running over it.
        for (auto& [handle, other] : windows_) {
            if (!other->destroying && (other->owner == window || other->parent == window)) {
                dependants.push_back(handle);
            }
        }
        for (HWND d : dependants) {
            Destroy(d);
        }
        // Called on the record directly, since Find no longer returns it. The record stays valid
        // through both messages, as it leaves the map only at the end of this method.
        CallProcedure(*record, WM_DESTROY, 0, 0);
        CallProcedure(*record, WM_NCDESTROY, 0, 0);
        // Timers and queued messages go after the last procedure call, so whatever the handlers
        // posted to this window is dropped too. Messages without a window and a pending quit
        // remain.
        std::erase_if(timers_, [window](const TimerRecord& t) { return t.window == window; });
        {
            std::lock_guard lock(queueMutex_);
            std::erase_if(queue_, [window](const MSG& m) { return m.hwnd == window; });
            live_.erase(window);
        }
        foreignSizes_.erase(window);
        // Removing the focus entry lets the next CollectNativeEvents notice that the last focused
        // window is gone and tell the others. The id leaves byNative_ before the native window is
        // destroyed, so late events for it find no window.
        if (record->nativeId != 0) {
            focused_.erase(record->nativeId);
            byNative_.erase(record->nativeId);
            Backend().DestroyNativeWindow(record->nativeId);
        }
        windows_.erase(window);
        return TRUE;
    }

    // The procedure is read from the record at each call, so a replacement set through
    // SetWindowLongPtr takes effect with the next message. A null procedure answers 0.
    LRESULT CallProcedure(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam)
    {
        WNDPROC proc = record.procedure;
        return proc != nullptr ? proc(record.handle, message, wParam, lParam) : 0;
    }

    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Runs the procedure at once on the calling thread, ahead of everything in the queue. An
        // unknown handle gives 0, which cannot be told from a procedure that answered 0.
        WindowRecord* record = FindAny(window);
        if (record == nullptr) {
            return 0;
        }
        return CallProcedure(*record, message, wParam, lParam);
    }

    // ---- queue

    BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        MSG msg;
        msg.hwnd = window;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        {
            std::lock_guard lock(queueMutex_);
            // A null window is allowed and makes a message that belongs to no window. The check
            // uses live_ and not windows_, because live_ is the table this mutex guards.
            if (window != nullptr && live_.count(window) == 0) {
                return FALSE;
            }
            // The stamp is the time of the latest Peek, not the exact moment of posting. Cut to 32
            // bits it wraps after about 49.7 days, like the Win32 message time.
            msg.time = static_cast<DWORD>(lastNow_);
            queue_.push_back(msg);
        }
        // The backend is woken after the lock is released, so a reader that starts at once does
        // not run into the held mutex.
        if (backend_) {
            backend_->Wake();
        }
        return TRUE;
    }

    void PostQuit(int code)
    {
        {
            // The quit is a flag, not a queued message, so Peek can hand out matching queued
            // messages before it. A second call before it is read replaces the exit code.
            std::lock_guard lock(queueMutex_);
            quitPending_ = true;
            quitCode_ = code;
        }
        if (backend_) {
            backend_->Wake();
        }
    }

    bool MatchesWindow(HWND msgWindow, HWND filter)
    {
        // Three kinds of filter: null takes everything, -1 takes only messages without a window,
        // and a handle takes that window and its descendants.
        if (filter == nullptr) {
            return true;
        }
        if (filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))) {
            return msgWindow == nullptr;
        }
        // Climbs from the message's window through `parent` links. Owners and foreign parents are
        // not followed, so a filter on an owner does not match the windows it owns.
        for (HWND w = msgWindow; w != nullptr;) {
            if (w == filter) {
                return true;
            }
            WindowRecord* r = FindAny(w);
            w = r != nullptr ? r->parent : nullptr;
        }
        return false;
    }

    BOOL Peek(MSG* out, HWND filter, UINT first, UINT last, UINT flags)
    {
        // The order of the sources is the priority: queued messages, then quit, then painting,
        // then timers. Native events are gathered first, so fresh input is queued before the
        // search and goes ahead of paint requests and timers.
        CollectNativeEvents();
        const std::uint64_t now = Backend().NowMs();
        lastNow_ = now;
        {
            std::lock_guard lock(queueMutex_);
            for (auto it = queue_.begin(); it != queue_.end(); ++it) {
                // The first message that fits is taken even if others stand before it; those keep
                // their places for a later call with another filter.
                if (MatchesWindow(it->hwnd, filter) && InRange(it->message, first, last)) {
                    *out = *it;
                    if ((flags & PM_REMOVE) != 0) {
                        queue_.erase(it);
                    }
                    // Set for queued messages only, so GetMessageTime does not change when a quit,
                    // paint or timer message is returned.
                    lastMessageTime_ = out->time;
                    return TRUE;
                }
            }
            // Only the message range is checked here: a window filter does not hold back WM_QUIT.
            if (quitPending_ && InRange(WM_QUIT, first, last)) {
                *out = MSG{};
                out->message = WM_QUIT;
                out->wParam = static_cast<WPARAM>(quitCode_);
                out->time = static_cast<DWORD>(now);
                if ((flags & PM_REMOVE) != 0) {
                    quitPending_ = false;
                }
                return TRUE;
            }
        }
        // A paint message is made up from the flag and is not used up by PM_REMOVE. It comes back
        // on each call until ValidateRect clears needsPaint. Hidden windows keep their request
        // until they are shown.
        if (InRange(WM_PAINT, first, last)) {
            for (auto& [handle, record] : windows_) {
                if (!record->destroying && record->needsPaint && record->visible &&
                    MatchesWindow(handle, filter)) {
                    *out = MSG{};
                    out->hwnd = handle;
                    out->message = WM_PAINT;
                    out->time = static_cast<DWORD>(now);
                    return TRUE;
                }
            }
        }
        if (InRange(WM_TIMER, first, last)) {
            for (TimerRecord& timer : timers_) {
                // A timer that is only peeked at stays due. When removed, the next period counts
                // from now: a 100 ms timer due at 1000 and read at 1350 is next due at 1450.
                if (timer.dueMs <= now && MatchesWindow(timer.window, filter)) {
                    *out = MSG{};
                    out->hwnd = timer.window;
                    out->message = WM_TIMER;
                    out->wParam = timer.id;
                    // The callback travels in lParam, where Dispatch looks for it.
                    out->lParam = reinterpret_cast<LPARAM>(timer.callback);
                    out->time = static_cast<DWORD>(now);
                    if ((flags & PM_REMOVE) != 0) {
                        // Win32 never queues a timer twice: a late timer fires once and starts a new period.
                        timer.dueMs = now + timer.periodMs;
                    }
                    return TRUE;
                }
            }
        }
        return FALSE;
    }

    BOOL Wait(MSG* out, HWND filter, UINT first, UINT last)
    {
        // Each wake-up leads back to Peek, since it may bring only events that the filter rejects
        // or that produce no message.
        for (;;) {
            if (Peek(out, filter, first, last, PM_REMOVE)) {
                // The 0 for WM_QUIT is what ends the usual GetMessage loop; the exit code is in
                // wParam.
                return out->message == WM_QUIT ? 0 : TRUE;
            }
            // -1 means waiting without a limit. Otherwise the nearest matching timer decides: at
            // time 1000, timers due at 1040 and 1200 give 40, and an overdue one gives 0.
            int timeout = -1;
            const std::uint64_t now = Backend().NowMs();
            for (const TimerRecord& timer : timers_) {
                if (MatchesWindow(timer.window, filter)) {
                    const std::uint64_t wait = timer.dueMs > now ? timer.dueMs - now : 0;
                    timeout =
                        timeout < 0 ? static_cast<int>(wait) : std::min(timeout, static_cast<int>(wait));
                }
            }
            // A failed wait without a time limit has no timer that could still bring a message, so
            // it is reported as an error. With a limit, false is treated like an elapsed timeout
            // and the loop goes on.
            if (!Backend().WaitForEvents(timeout) && timeout < 0) {
                return -1;
            }
        }
    }

    LRESULT Dispatch(const MSG* msg)
    {
        if (msg == nullptr) {
            return 0;
        }
        // A timer with a callback goes straight to it, past the window procedure. This is also how
        // a thread timer is delivered, as it has no window to receive WM_TIMER.
        if (msg->message == WM_TIMER && msg->lParam != 0) {
            auto callback = reinterpret_cast<TIMERPROC>(msg->lParam);
            callback(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(Backend().NowMs()));
            return 0;
        }
        // The window may have been destroyed between reading the message and dispatching it; the
        // message is then dropped.
        WindowRecord* record = Find(msg->hwnd);
        if (record == nullptr) {
            return 0;
        }
        return CallProcedure(*record, msg->message, msg->wParam, msg->lParam);
    }

    // ---- timers

    UINT_PTR StartTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC callback)
    {
        if (window != nullptr && Find(window) == nullptr) {
            return 0;
        }
        // Without a window the caller's id is ignored and a new one is given, so each such call
        // starts another timer. The caller must keep the returned id to stop it.
        if (window == nullptr) {
            id = ++threadTimerCounter_;
        }
        // A period of 0 therefore becomes 10 ms, which keeps a timer from being due again on every
        // Peek.
        elapse = std::max<UINT>(elapse, 10); // USER_TIMER_MINIMUM
        const std::uint64_t due = Backend().NowMs() + elapse;
        // Setting a timer that already runs restarts it with the new period and callback, instead
        // of adding a second one under the same id.
        for (TimerRecord& timer : timers_) {
            if (timer.window == window && timer.id == id) {
                timer.periodMs = elapse;
                timer.dueMs = due;
                timer.callback = callback;
                return id;
            }
        }
        timers_.push_back(TimerRecord{window, id, elapse, due, callback});
        return id;
    }

    BOOL StopTimer(HWND window, UINT_PTR id)
    {
        const auto before = timers_.size();
        std::erase_if(timers_, [&](const TimerRecord& t) { return t.window == window && t.id == id; });
        {
            // Due timers are made up in Peek and not queued, so this only concerns WM_TIMER
            // messages that somebody posted. The result reports the timer alone, not such
            // messages.
            std::lock_guard lock(queueMutex_);
            std::erase_if(queue_, [&](const MSG& m) {
                return m.message == WM_TIMER && m.hwnd == window && m.wParam == id;
            });
        }
        return timers_.size() != before ? TRUE : FALSE;
    }

    // ---- painting

    BOOL Invalidate(HWND window, const RECT* rect)
    {
        WindowRecord* record = Find(window);
        if (record == nullptr) {
            return FALSE;
        }
        // Rectangles are in client coordinates, so the limit starts at 0, 0. A null rectangle
        // stands for the whole client area.
        const RECT all{0, 0, record->client.right - record->client.left,
                       record->client.bottom - record->client.top};
        RECT r = rect != nullptr ? *rect : all;
        r.left = std::max(r.left, all.left);
        r.top = std::max(r.top, all.top);
        r.right = std::min(r.right, all.right);
        r.bottom = std::min(r.bottom, all.bottom);
        // Nothing of the rectangle lies inside the client area, or the area is empty. The call
        // still succeeds but asks for no painting.
        if (r.right <= r.left || r.bottom <= r.top) {
            return TRUE;
        }
        if (!record->needsPaint) {
            record->update = r;
            record->needsPaint = true;
        } else {
            // One bounding rectangle is kept, not a list: 0, 0 to 10, 10 joined with 90, 90 to
            // 100, 100 makes the whole of 0, 0 to 100, 100 due for painting.
            record->update.left = std::min(record->update.left, r.left);
            record->update.top = std::min(record->update.top, r.top);
            record->update.right = std::max(record->update.right, r.right);
            record->update.bottom = std::max(record->update.bottom, r.bottom);
        }
        Backend().Wake();
        return TRUE;
    }

    // ---- native events

    void CollectNativeEvents()
    {
        // Checked before the early return below, so a quit signal is noticed even when no backend
        // and no window exist.
        if (TakeQuitSignal()) {
            CloseForQuitSignal();
        }
        if (!backend_ && windows_.empty()) {
            return;
        }
        // The backend calls the On... methods of this object from here. They only post messages or
        // mark state, so no window procedure runs in the middle of the pump.
        Backend().PumpEvents(*this);
        // Judged once after the whole pump: if the focus passes from one of our windows to
        // another, the loss and the gain cancel out and no WM_ACTIVATEAPP is posted.
        const bool active = !focused_.empty();
        if (active != appActive_) {
            appActive_ = active;
            for (auto& [handle, record] : windows_) {
                if (!record->destroying && record->parent == nullptr && record->foreignParent == 0) {
                    Post(handle, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
                }
            }
        }
        PollForeignParents();
    }

    // A quit signal closes the program as its user would: every top-level window gets WM_CLOSE.
    void CloseForQuitSignal()
    {
        bool any = false;
        for (auto& [handle, record] : windows_) {
            // Unlike the activation message, this also goes to the child of a foreign window,
            // whose `parent` is null. A preview therefore closes on the signal too.
            if (!record->destroying && record->parent == nullptr) {
                Post(handle, WM_CLOSE, 0, 0);
                any = true;
            }
        }
        // With no window left to answer WM_CLOSE, the quit message is the only way to end the
        // message loop.
        if (!any) {
            PostQuit(0);
        }
    }

    void PollForeignParents()
    {
        if (foreignSizes_.empty()) {
            return;
        }
        const std::uint64_t now = Backend().NowMs();
        if (now - lastForeignPoll_ < kForeignPollMs) {
            return;
        }
        lastForeignPoll_ = now;
        // Within this loop messages are posted, not sent. No procedure can destroy a window
        // meanwhile, and so the map stays unchanged under the iteration.
        for (auto& [handle, size] : foreignSizes_) {
            WindowRecord* record = Find(handle);
            if (record == nullptr) {
                continue;
            }
            int w = 0;
            int h = 0;
            if (!Backend().GetForeignClientSize(record->foreignParent, &w, &h)) {
                // The parent is gone: the preview's host closed it, so the child goes too.
                Post(handle, WM_CLOSE, 0, 0);
                continue;
            }
            if (w != size.cx || h != size.cy) {
                // The full parent size is noted even if the child stays as it is. On a 1920 x 1080
                // screen a parent growing from 3000 x 2000 to 4000 x 3000 changes the entry, but
                // the child's limited size is equal and nothing is resized.
                size = SIZE{w, h};
                const SIZE child = ForeignChildSize(w, h);
                if (child.cx != record->client.right - record->client.left ||
                    child.cy != record->client.bottom - record->client.top) {
                    // OnResized ignores foreign children, so the native window and the record are
                    // both brought up to date here.
                    Backend().SetNativeBounds(record->nativeId, RECT{0, 0, child.cx, child.cy});
                    ApplyResize(*record, child.cx, child.cy);
                }
            }
        }
    }

    void ApplyResize(WindowRecord& record, int w, int h)
    {
        // The size is stored before the message is posted, so GetClientRect already agrees with
        // WM_SIZE when the handler runs. The top left corner stays.
        record.client.right = record.client.left + w;
        record.client.bottom = record.client.top + h;
        Post(record.handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(w), static_cast<WORD>(h)));
        // Either redraw style repaints the whole client area, whichever of the two dimensions
        // changed.
        if ((record.classStyle & (CS_HREDRAW | CS_VREDRAW)) != 0) {
            Invalidate(record.handle, nullptr);
        }
    }

    void OnKey(std::uint64_t id, UINT message, WPARAM vk, LPARAM keyData) override
    {
        if (WindowRecord* r = FindNative(id)) {
            Post(r->handle, message, vk, keyData);
        }
    }

    void OnChar(std::uint64_t id, WPARAM character) override
    {
        if (WindowRecord* r = FindNative(id)) {
            // The 1 is the repeat count. Characters come from the backend, which is why
            // TranslateMessage has none to produce.
            Post(r->handle, WM_CHAR, character, 1);
        }
    }

    void OnMouse(std::uint64_t id, UINT message, int x, int y, WPARAM buttons) override
    {
        if (WindowRecord* r = FindNative(id)) {
            // Posted ahead of the mouse message, so the cursor is settled before the window
            // handles the movement. The low word tells the place, the high word the mouse message
            // that caused it, as on Win32.
            Post(r->handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(r->handle),
                 MAKELPARAM(HTCLIENT, static_cast<WORD>(message)));
            // Coordinates are cut to 16 bits and keep their sign for readers that take them as
            // signed: -5 travels as 0xFFFB.
            Post(r->handle, message, buttons, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        }
    }

    void OnFocus(std::uint64_t id, bool gained) override
    {
        // A gain counts only for a window we know, while a loss is taken for any id. The set is
        // turned into activation messages later, in CollectNativeEvents.
        if (gained) {
            if (FindNative(id) != nullptr) {
                focused_.insert(id);
            }
        } else {
            focused_.erase(id);
        }
    }

    void OnCloseRequest(std::uint64_t id) override
    {
        if (WindowRecord* r = FindNative(id)) {
            // The request takes the whole Win32 path: DefWindowProc turns SC_CLOSE into WM_CLOSE,
            // and that into DestroyWindow. A procedure can step in at either message.
            Post(r->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }

    void OnExposed(std::uint64_t id) override
    {
        if (WindowRecord* r = FindNative(id)) {
            Invalidate(r->handle, nullptr);
        }
    }

    void OnResized(std::uint64_t id, int w, int h) override
    {
        WindowRecord* r = FindNative(id);
        // A foreign child takes its size from its parent through PollForeignParents, so reports
        // about its own native window are ignored.
        if (r == nullptr || r->foreignParent != 0) {
            return;
        }
        // SetBounds stores the new size before it calls the backend, so the report that answers it
        // finds no difference and posts no second WM_SIZE.
        if (w != r->client.right - r->client.left || h != r->client.bottom - r->client.top) {
            ApplyResize(*r, w, h);
        }
    }

    void OnMoved(std::uint64_t id, int x, int y) override
    {
        WindowRecord* r = FindNative(id);
        if (r == nullptr || r->foreignParent != 0) {
            return;
        }
        // Only the position changes: the client area moves with its size kept, and no message is
        // posted.
        const int w = r->client.right - r->client.left;
        const int h = r->client.bottom - r->client.top;
        r->client = RECT{x, y, x + w, y + h};
    }

    void OnMinimized(std::uint64_t id, bool minimized) override
    {
        WindowRecord* r = FindNative(id);
        // ShowWindow calls this method as well, so a later report of the same state from the
        // backend must not post WM_SIZE twice.
        if (r == nullptr || r->minimized == minimized) {
            return;
        }
        r->minimized = minimized;
        const int w = r->client.right - r->client.left;
        const int h = r->client.bottom - r->client.top;
        // The client rectangle is left alone while minimised, so restoring can report the old
        // size. The minimised message itself carries 0.
        Post(r->handle, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
             minimized ? 0 : MAKELPARAM(static_cast<WORD>(w), static_cast<WORD>(h)));
        if (!minimized) {
            Invalidate(r->handle, nullptr);
        }
    }

    void OnVisibility(std::uint64_t id, bool unseen) override
    {
        if (WindowRecord* r = FindNative(id)) {
            // Only noted here; IsWindowUnseen combines it with the hidden and minimised states.
            r->unseen = unseen;
        }
    }

    // ---- geometry

    void SetBounds(WindowRecord& record, const RECT& client)
    {
        // The old size is taken before the record is overwritten, since it decides whether WM_SIZE
        // is due. A pure move posts nothing.
        const int oldW = record.client.right - record.client.left;
        const int oldH = record.client.bottom - record.client.top;
        record.client = client;
        Backend().SetNativeBounds(record.nativeId, client);
        const int w = client.right - client.left;
        const int h = client.bottom - client.top;
        if (w != oldW || h != oldH) {
            ApplyResize(record, w, h);
        }
    }

    void SetVisible(WindowRecord& record, bool visible)
    {
        if (record.visible == visible) {
            return;
        }
        record.visible = visible;
        Backend().SetNativeVisible(record.nativeId, visible);
        // A window is not painted while hidden, so its whole client area is due when it appears.
        if (visible) {
            Invalidate(record.handle, nullptr);
        }
    }

    DWORD LastMessageTime() const { return lastMessageTime_; }

    // Raised and lowered by ShowCursor; the cursor may be visible while this is 0 or more.
    int cursorCounter = 0;
    HCURSOR currentCursor = kArrowCursor;

private:
    WindowSystem() = default;

    std::unique_ptr<WindowBackend> backend_;
    std::map<std::string, ClassRecord> classes_;
    // The records are held by pointer, so the addresses that Find hands out stay valid while other
    // windows come and go. They end with Destroy.
    std::map<HWND, std::unique_ptr<WindowRecord>> windows_;
    // Holds only windows that have a native window; others cannot receive native events.
    std::unordered_map<std::uint64_t, HWND> byNative_;
    // The last known full size of each foreign parent, keyed by our child. While it is empty no
    // polling takes place.
    std::map<HWND, SIZE> foreignSizes_;
    std::vector<TimerRecord> timers_;
    std::deque<MSG> queue_;
    std::unordered_set<HWND> live_; // handles PostMessage may address, guarded by queueMutex_
    std::mutex queueMutex_;
    bool quitPending_ = false;
    int quitCode_ = 0;
    // Native ids and not a single flag, because the gain of one window may be reported before the
    // loss of another.
    std::set<std::uint64_t> focused_;
    // The state last announced by WM_ACTIVATEAPP, kept to post only changes.
    bool appActive_ = false;
    // Not reset by Install, so handles from an earlier backend stay unknown.
    std::uintptr_t handleCounter_ = 0;
    UINT_PTR threadTimerCounter_ = 0x7FFF0000;
    std::uint64_t lastForeignPoll_ = 0;
    std::uint64_t lastNow_ = 0;
    DWORD lastMessageTime_ = 0;
};

WindowSystem& Sys()
{
    return WindowSystem::Get();
}

// Two conditions must hold: the show counter is not negative and a cursor is set. SetCursor with
// null hides the pointer whatever the counter says.
void ApplyCursorVisibility()
{
    WindowSystem& sys = Sys();
    sys.Backend().SetCursorVisible(sys.cursorCounter >= 0 && sys.currentCursor != nullptr);
}

} // namespace

// The pointer ends with the window, so do not keep it across a call that may run a window
// procedure and destroy the window.
WindowRecord* FindWindowRecord(HWND window)
{
    return Sys().Find(window);
}

HWND FindWindowByNativeId(std::uint64_t nativeId)
{
    WindowRecord* record = Sys().FindNative(nativeId);
    return record != nullptr ? record->handle : nullptr;
}

// The window takes part in messages, timers and painting requests like any other and gets the same
// creation messages, but the backend is not asked for a native window.
HWND CreateWindowWithoutNative(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                               int width, int height, HWND parent, LPVOID param)
{
    return Sys().Create(exStyle, className, windowName, style, x, y, width, height, parent, nullptr, param,
                        false);
}

// The result is four thicknesses, not a rectangle. Create, GetWindowRect, SetWindowPos and
// AdjustWindowRectEx all rely on it, so their conversions between outer and client size cancel
// out.
RECT WindowFrameFor(DWORD style)
{
    if ((style & WS_CHILD) != 0) {
        return RECT{};
    }
    // A window that is neither child nor popup has a border even without a caption style.
    const bool framed = (style & (WS_CAPTION | WS_THICKFRAME)) != 0 || (style & WS_POPUP) == 0;
    if (!framed) {
        return RECT{};
    }
    const LONG border = 3;
    // WS_CAPTION consists of two bits, and both are needed for the title bar. The top is then 3 +
    // 23 = 26.
    const LONG caption = (style & WS_CAPTION) == WS_CAPTION ? 23 : 0;
    return RECT{border, border + caption, border, border};
}

void InstallWindowBackend(std::unique_ptr<WindowBackend> backend)
{
    Sys().Install(std::move(backend));
}

// The reference is valid until the next InstallWindowBackend, which destroys the backend behind
// it.
WindowBackend& ActiveWindowBackend()
{
    return Sys().Backend();
}

// ---- Messages.h

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Sys().Post(window, message, wParam, lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Sys().Send(window, message, wParam, lParam);
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT removeFlags)
{
    if (msg == nullptr) {
        return FALSE;
    }
    return Sys().Peek(msg, window, first, last, removeFlags);
}

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last)
{
    if (msg == nullptr) {
        // The same answer as for a failed wait. It counts as true, so a loop that only tests for
        // non-zero would go on.
        return -1;
    }
    return Sys().Wait(msg, window, first, last);
}

BOOL TranslateMessage(const MSG* msg)
{
    // Only reports whether the message is a key press. Nothing is posted, since WM_CHAR arrives
    // through OnChar.
    return msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    return Sys().Dispatch(msg);
}

void PostQuitMessage(int exitCode)
{
    Sys().PostQuit(exitCode);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // May be null, for instance during WM_DESTROY, so the cases below that read it test it first.
    WindowRecord* record = FindWindowRecord(window);
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // Win32 uses the low four bits of the command for itself, so they are masked off before
        // comparing: 0xF062 still counts as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            SendMessage(window, WM_CLOSE, 0, 0);
        } else if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            ShowWindow(window, SW_MINIMIZE);
        }
        return 0;
    case WM_PAINT:
        // Without this a window that does not handle WM_PAINT would get the message again from
        // every Peek, and timers would never have their turn.
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        // Nothing is drawn here; the answer only tells whether the window has a background brush.
        return record != nullptr && record->background != nullptr ? 1 : 0;
    case WM_SETCURSOR:
        if (record != nullptr && LOWORD(static_cast<DWORD_PTR>(lParam)) == HTCLIENT) {
            // A class registered without a cursor passes null on, which hides the pointer over the
            // client area.
            SetCursor(record->cursor);
            return TRUE;
        }
        return FALSE;
    default:
        return 0;
    }
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback)
{
    return Sys().StartTimer(window, id, elapseMs, callback);
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    return Sys().StopTimer(window, id);
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL /*erase*/)
{
    return Sys().Invalidate(window, rect);
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        return FALSE;
    }
    // The request is cleared only if the rectangle covers all of it. With 0, 0 to 100, 100
    // pending, validating the upper half changes nothing and the full area is painted again.
    if (rect == nullptr || (rect->left <= record->update.left && rect->top <= record->update.top &&
                            rect->right >= record->update.right && rect->bottom >= record->update.bottom)) {
        record->needsPaint = false;
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        return FALSE;
    }
    // Painting happens inside this call, ahead of queued messages. A hidden window keeps its
    // request for later.
    if (record->needsPaint && record->visible) {
        SendMessage(window, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL /*erase*/)
{
    WindowRecord* record = FindWindowRecord(window);
    // With nothing to paint the rectangle is emptied as well, so a caller that ignores the result
    // does not use old values. Reading does not validate.
    if (record == nullptr || !record->needsPaint) {
        if (rect != nullptr) {
            *rect = RECT{};
        }
        return FALSE;
    }
    if (rect != nullptr) {
        *rect = record->update;
    }
    return TRUE;
}

DWORD GetMessageTime()
{
    return Sys().LastMessageTime();
}

// ---- Window.h

ATOM RegisterClass(const WNDCLASS* windowClass)
{
    return Sys().Register(windowClass);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE /*instance*/)
{
    return Sys().Unregister(className);
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU /*menu*/, HINSTANCE instance, LPVOID param)
{
    return Sys().Create(exStyle, className, windowName, style, x, y, width, height, parent, instance, param);
}

BOOL DestroyWindow(HWND window)
{
    return Sys().Destroy(window);
}

BOOL IsWindow(HWND window)
{
    return FindWindowRecord(window) != nullptr ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    WindowRecord* r = FindWindowRecord(window);
    return r != nullptr && r->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND window)
{
    WindowRecord* r = FindWindowRecord(window);
    return r != nullptr && r->minimized ? TRUE : FALSE;
}

// An unknown handle counts as not unseen and gives FALSE.
BOOL IsWindowUnseen(HWND window)
{
    WindowRecord* r = FindWindowRecord(window);
    return r != nullptr && (!r->visible || r->minimized || r->unseen) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (rect == nullptr) {
        return FALSE;
    }
    if (WindowRecord* r = FindWindowRecord(window)) {
        *rect = RECT{0, 0, r->client.right - r->client.left, r->client.bottom - r->client.top};
        return TRUE;
    }
    // Not one of our windows: any other non-null handle is taken as a native window id and the
    // backend is asked, which is how the size of a preview parent can be read.
    if (window == nullptr) {
        return FALSE;
    }
    int w = 0;
    int h = 0;
    if (!ActiveWindowBackend().GetForeignClientSize(reinterpret_cast<std::uintptr_t>(window), &w, &h)) {
        return FALSE;
    }
    *rect = RECT{0, 0, w, h};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    WindowRecord* r = FindWindowRecord(window);
    if (r == nullptr || rect == nullptr) {
        return FALSE;
    }
    // Adds the frame that Create took off, so a captioned window made with 640 x 480 reports that
    // outer size unless it was resized.
    const RECT frame = WindowFrameFor(r->style);
    *rect = RECT{r->client.left - frame.left, r->client.top - frame.top, r->client.right + frame.right,
                 r->client.bottom + frame.bottom};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    WindowRecord* r = FindWindowRecord(window);
    if (r == nullptr || point == nullptr) {
        return FALSE;
    }
    point->x += r->client.left;
    point->y += r->client.top;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    WindowRecord* r = FindWindowRecord(window);
    if (r == nullptr || point == nullptr) {
        return FALSE;
    }
    point->x -= r->client.left;
    point->y -= r->client.top;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL /*menu*/, DWORD /*exStyle*/)
{
    if (rect == nullptr) {
        return FALSE;
    }
    // A client area of 634 x 451 at 0, 0 becomes -3, -26 to 637, 454, which is the 640 x 480 to
    // pass to CreateWindowEx.
    const RECT frame = WindowFrameFor(style);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    WindowRecord* r = FindWindowRecord(window);
    if (r == nullptr) {
        return FALSE;
    }
    // Works on the outer rectangle, starting from the present one, so a flag that leaves out the
    // move or the size keeps the old values.
    RECT outer;
    GetWindowRect(window, &outer);
    if ((flags & SWP_NOMOVE) == 0) {
        // The move comes first and carries the old size along; the new size below is then measured
        // from the new corner.
        outer = RECT{x, y, x + (outer.right - outer.left), y + (outer.bottom - outer.top)};
    }
    if ((flags & SWP_NOSIZE) == 0) {
        outer.right = outer.left + width;
        outer.bottom = outer.top + height;
    }
    // With both flags set the bounds are not touched. A foreign child ignores the request, because
    // it follows its parent.
    if (r->foreignParent == 0 && (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        const RECT frame = WindowFrameFor(r->style);
        Sys().SetBounds(*r, RECT{outer.left + frame.left, outer.top + frame.top, outer.right - frame.right,
                                 outer.bottom - frame.bottom});
    }
    if ((flags & SWP_NOZORDER) == 0) {
        // Only these two values have an effect; another window given as insertAfter leaves the
        // order as it is. The style bit is kept in step so GetWindowLongPtr reports the present
        // state.
        if (insertAfter == HWND_TOPMOST) {
            r->exStyle |= WS_EX_TOPMOST;
            ActiveWindowBackend().SetNativeTopMost(r->nativeId, true);
        } else if (insertAfter == HWND_NOTOPMOST) {
            r->exStyle &= ~WS_EX_TOPMOST;
            ActiveWindowBackend().SetNativeTopMost(r->nativeId, false);
        }
    }
    if ((flags & SWP_SHOWWINDOW) != 0) {
        Sys().SetVisible(*r, true);
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        Sys().SetVisible(*r, false);
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL /*repaint*/)
{
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ShowWindow(HWND window, int command)
{
    WindowRecord* r = FindWindowRecord(window);
    if (r == nullptr) {
        return FALSE;
    }
    // Win32 returns the visibility from before the call, so it is read before anything changes.
    const BOOL wasVisible = r->visible ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        Sys().SetVisible(*r, false);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        Sys().SetVisible(*r, true);
        // Takes the same path as a report from the backend, so the flag and WM_SIZE are handled in
        // one place.
        Sys().OnMinimized(r->nativeId, true);
        break;
    default:
        Sys().SetVisible(*r, true);
        // A minimised window is restored by any command that is not hiding or minimising, and
        // raised unless SW_SHOWNOACTIVATE asks otherwise.
        if (r->minimized) {
            Sys().OnMinimized(r->nativeId, false);
        }
        if (command != SW_SHOWNOACTIVATE) {
            ActiveWindowBackend().RaiseNativeWindow(r->nativeId);
        }
        break;
    }
    return wasVisible;
}

BOOL SetWindowText(HWND window, LPCSTR text)
{
    WindowRecord* r = FindWindowRecord(window);
    if (r == nullptr) {
        return FALSE;
    }
    r->title = text != nullptr ? text : "";
    ActiveWindowBackend().SetNativeTitle(r->nativeId, r->title);
    return TRUE;
}

BOOL SetForegroundWindow(HWND window)
{
    WindowRecord* r = FindWindowRecord(window);
    if (r == nullptr) {
        return FALSE;
    }
    ActiveWindowBackend().RaiseNativeWindow(r->nativeId);
    return TRUE;
}

HWND GetParent(HWND window)
{
    WindowRecord* r = FindWindowRecord(window);
    if (r == nullptr) {
        return nullptr;
    }
    // A window of ours comes first, then a foreign parent as its native id. A top-level window
    // answers with its owner, as on Win32, or null.
    if (r->parent != nullptr) {
        return r->parent;
    }
    if (r->foreignParent != 0) {
        return reinterpret_cast<HWND>(r->foreignParent);
    }
    return r->owner;
}

LONG_PTR GetWindowLongPtr(HWND window, int index)
{
    WindowRecord* r = FindWindowRecord(window);
    if (r == nullptr) {
        return 0;
    }
    switch (index) {
    case GWLP_USERDATA:
        return r->userData;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(r->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(r->instance);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(r->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(r->exStyle);
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value)
{
    WindowRecord* r = FindWindowRecord(window);
    if (r == nullptr) {
        return 0;
    }
    // Read before the change, so a caller that replaces the procedure gets the old one to pass
    // messages on to.
    const LONG_PTR old = GetWindowLongPtr(window, index);
    switch (index) {
    case GWLP_USERDATA:
        r->userData = value;
        break;
    case GWLP_WNDPROC:
        r->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    // Only the user data and the procedure can be changed; the styles and the instance can be read
    // but not set here.
    default:
        return 0;
    }
    return old;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    return instance == nullptr && name == IDC_ARROW ? kArrowCursor : nullptr;
}

HICON LoadIcon(HINSTANCE /*instance*/, LPCSTR name)
{
    // An integer resource name is below 65536, so it fits into the low 16 bits of the handle
    // beside the tag.
    if (!IS_INTRESOURCE(name)) {
        return nullptr;
    }
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    // A handle is given out only for an icon that exists. Id 5 gives 0xA51C0005, which IconOf
    // takes apart again.
    return FindResourceIcon(id) != nullptr ? reinterpret_cast<HICON>(kIconTag | id) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    WindowSystem& sys = Sys();
    const HCURSOR previous = sys.currentCursor;
    sys.currentCursor = cursor;
    ApplyCursorVisibility();
    return previous;
}

int ShowCursor(BOOL show)
{
    WindowSystem& sys = Sys();
    // Calls add up: after two hides the counter is -2, and it takes two shows to bring the cursor
    // back.
    sys.cursorCounter += show ? 1 : -1;
    ApplyCursorVisibility();
    return sys.cursorCounter;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr) {
        return FALSE;
    }
    return ActiveWindowBackend().GetCursorPosition(point) ? TRUE : FALSE;
}
