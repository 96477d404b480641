// The fake window backend: native windows are records; events are injected by tests.
#include "platform/core/WindowSystem.h"
#include "platform/fake/FakePlatform.h"

// Returns 0 for failure. Ids count up from 1 and are not reused after a window is destroyed, so an
// old id cannot reach a newer window.
std::uint64_t FakeWindowBackend::CreateNativeWindow(const NativeWindowSpec& spec)
{
    if (failCreation) {
        return 0;
    }
    // A foreign child can only be made under a parent that the test has entered in foreignWindows.
    if (spec.kind == NativeWindowKind::ForeignChild && foreignWindows.count(spec.foreignParent) == 0) {
        return 0;
    }
    const std::uint64_t id = nextId_++;
    Window w;
    w.spec = spec;
    w.bounds = spec.clientRect;
    w.visible = spec.visible;
    // Only the starting value comes from the kind; SetNativeTopMost later changes this flag and
    // leaves spec.kind alone.
    w.topMost = spec.kind == NativeWindowKind::TopMostPopup;
    windows.emplace(id, std::move(w));
    return id;
}

// Events already queued for the window stay queued and still reach the sink with its id.
void FakeWindowBackend::DestroyNativeWindow(std::uint64_t id)
{
    windows.erase(id);
}

// Only the record changes: no resize event is queued, and an unknown id is ignored, as in the
// other setters.
void FakeWindowBackend::SetNativeBounds(std::uint64_t id, const RECT& clientRect)
{
    if (auto it = windows.find(id); it != windows.end()) {
        it->second.bounds = clientRect;
    }
}

void FakeWindowBackend::SetNativeVisible(std::uint64_t id, bool visible)
{
    if (auto it = windows.find(id); it != windows.end()) {
        it->second.visible = visible;
    }
}

void FakeWindowBackend::SetNativeTopMost(std::uint64_t id, bool topMost)
{
    if (auto it = windows.find(id); it != windows.end()) {
        it->second.topMost = topMost;
    }
}

// The title lives in the stored spec, so spec.title shows the latest title and not the one given
// at creation.
void FakeWindowBackend::SetNativeTitle(std::uint64_t id, const std::string& title)
{
    if (auto it = windows.find(id); it != windows.end()) {
        it->second.spec.title = title;
    }
}

// The records keep no stacking order, so there is nothing to change.
void FakeWindowBackend::RaiseNativeWindow(std::uint64_t /*id*/) {}

bool FakeWindowBackend::GetNativeBounds(std::uint64_t id, RECT* clientRect)
{
    auto it = windows.find(id);
    if (it == windows.end()) {
        return false;
    }
    *clientRect = it->second.bounds;
    return true;
}

bool FakeWindowBackend::GetForeignClientSize(std::uintptr_t foreignWindow, int* width, int* height)
{
    auto it = foreignWindows.find(foreignWindow);
    if (it == foreignWindows.end()) {
        return false;
    }
    *width = it->second.cx;
    *height = it->second.cy;
    return true;
}

void FakeWindowBackend::SetCursorVisible(bool visible)
{
    cursorVisible = visible;
}

// The cursor is reported at 0, 0 whatever mouse events were injected.
bool FakeWindowBackend::GetCursorPosition(POINT* point)
{
    *point = POINT{};
    return true;
}

void FakeWindowBackend::PumpEvents(NativeEventSink& sink)
{
    // The queue is emptied into a local vector first. A sink that injects events while it is being
    // called adds them to events_ for the next pump, without disturbing this loop.
    std::vector<Event> events;
    events.swap(events_);
    for (const Event& e : events) {
        switch (e.kind) {
        case Event::Kind::Key:
            // The last argument follows the Win32 key message layout: repeat count 1 in the low
            // bits, and for key-up messages also bits 30 and 31, previously down and now released.
            sink.OnKey(e.id, e.message, e.wParam,
                       e.message == WM_KEYUP || e.message == WM_SYSKEYUP ? static_cast<LPARAM>(0xC0000001u)
                                                                         : 1);
            break;
        case Event::Kind::Mouse:
            sink.OnMouse(e.id, e.message, e.x, e.y, e.wParam);
            break;
        case Event::Kind::Focus:
            sink.OnFocus(e.id, e.flag);
            break;
        case Event::Kind::Close:
            sink.OnCloseRequest(e.id);
            break;
        case Event::Kind::Expose:
            sink.OnExposed(e.id);
            break;
        case Event::Kind::Resize:
            // For a resize, x and y carry the new width and height. The top left corner stays:
            // with left at 100 and a width of 640, right becomes 740. The record is updated before
            // the sink is told, so a handler asking for the bounds sees the new size. An id
            // without a record is still reported.
            if (auto it = windows.find(e.id); it != windows.end()) {
                it->second.bounds.right = it->second.bounds.left + e.x;
                it->second.bounds.bottom = it->second.bounds.top + e.y;
            }
            sink.OnResized(e.id, e.x, e.y);
            break;
        case Event::Kind::Visibility:
            sink.OnVisibility(e.id, e.flag);
            break;
        }
    }
}

bool FakeWindowBackend::WaitForEvents(int timeoutMs)
{
    // Waiting events end the wait at once and the clock stands still. Otherwise a timeout of 16
    // moves nowMs from 1000 to 1016 and also returns true, so true does not prove that an event is
    // there.
    if (!events_.empty()) {
        return true;
    }
    if (timeoutMs < 0) {
        return false;
    }
    nowMs += static_cast<std::uint64_t>(timeoutMs);
    return true;
}

void FakeWindowBackend::PresentPixels(std::uint64_t id, const std::uint32_t* pixels, int width, int height)
{
    auto it = windows.find(id);
    // An empty image or an unknown id leaves the last presented picture in place.
    if (it == windows.end() || width <= 0 || height <= 0) {
        return;
    }
    // The pixels are copied as width x height values without row padding, so the caller may reuse
    // its buffer afterwards.
    it->second.presented.assign(pixels,
                                pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    it->second.presentedWidth = width;
    it->second.presentedHeight = height;
}

void FakeWindowBackend::InjectKey(std::uint64_t id, UINT message, WPARAM virtualKey)
{
    events_.push_back(Event{Event::Kind::Key, id, message, virtualKey});
}

void FakeWindowBackend::InjectMouse(std::uint64_t id, UINT message, int x, int y, WPARAM buttons)
{
    // Event holds wParam before x and y, so the buttons go ahead of the coordinates here.
    events_.push_back(Event{Event::Kind::Mouse, id, message, buttons, x, y});
}

void FakeWindowBackend::InjectFocus(std::uint64_t id, bool gained)
{
    events_.push_back(Event{Event::Kind::Focus, id, 0, 0, 0, 0, gained});
}

void FakeWindowBackend::InjectClose(std::uint64_t id)
{
    events_.push_back(Event{Event::Kind::Close, id});
}

void FakeWindowBackend::InjectExpose(std::uint64_t id)
{
    events_.push_back(Event{Event::Kind::Expose, id});
}

void FakeWindowBackend::InjectResize(std::uint64_t id, int width, int height)
{
    // The window's bounds keep their old size until the event is pumped.
    events_.push_back(Event{Event::Kind::Resize, id, 0, 0, width, height});
}

void FakeWindowBackend::InjectVisibility(std::uint64_t id, bool unseen)
{
    events_.push_back(Event{Event::Kind::Visibility, id, 0, 0, 0, 0, unseen});
}

// The handle is looked up in the window system's records and not in this backend's map. An unknown
// handle gives 0, which is never the id of a fake window.
std::uint64_t FakeWindowBackend::NativeIdOf(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr ? record->nativeId : 0;
}
