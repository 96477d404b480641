// The message queue and window table on the fake backend: posting order, filters, WM_QUIT, timers, paint
// requests, input translation, activation and window lifetime.
#include "platform/Messages.h"
#include "platform/Monitors.h"
#include "platform/Window.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The messages RecordingProc was called with, in order of delivery, whether they came through the
// queue or were sent directly. The tests share it and clear it just before the part they look at.
std::vector<MSG> g_seen;

// Records the message before handling it, so messages that default processing sends in turn stand
// after the one that caused them.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    g_seen.push_back(m);
    if (message == WM_PAINT) {
        // A window asks for painting as long as part of it is invalid. Without this, WM_PAINT
        // would come back at each peek and Drain would not end.
        ValidateRect(hwnd, nullptr);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new fake backend, so windows and fake time from the test before do not
        // reach it.
        InstallWindowBackend(std::make_unique<FakeWindowBackend>());
        WNDCLASS wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "QueueTestClass";
        wc.style = CS_HREDRAW | CS_VREDRAW;
        RegisterClass(&wc);
        g_seen.clear();
    }

    // Takes the edges of a rectangle, while CreateWindowEx wants a position and a size: {-1280, 0,
    // 0, 1024} becomes x = -1280 with a width of 1280. The defaults give a visible topmost popup.
    HWND MakeWindow(DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = WS_EX_TOPMOST,
                    RECT r = {0, 0, 640, 480}, HWND parent = nullptr)
    {
        return CreateWindowEx(exStyle, "QueueTestClass", "t", style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }

    // Takes every waiting message and dispatches it; returns their numbers.
    std::vector<UINT> Drain()
    {
        std::vector<UINT> taken;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(m.message);
            // WM_QUIT belongs to no window, so it is reported to the caller but not dispatched,
            // and the loop goes on with what is left.
            if (m.message != WM_QUIT) {
                DispatchMessage(&m);
            }
        }
        return taken;
    }
};

TEST_F(MessageQueueTest, PostedMessagesComeInOrderThenQuitThenPaintThenTimer)
{
    HWND w = MakeWindow();
    ASSERT_NE(w, nullptr);
    // Creating a window can leave messages of its own; they are taken out first so the order
    // checked below holds just what the test adds.
    Drain();
    SetTimer(w, 7, 100, nullptr);
    // The timer falls due by moving the fake clock, without a real wait. Timer and paint request
    // are both ready before anything is posted, so the expected order comes from the kind of
    // message and not from its age.
    FakeWindows().nowMs += 100;
    InvalidateRect(w, nullptr, FALSE);
    PostMessage(w, WM_USER, 1, 0);
    PostMessage(w, WM_USER + 1, 2, 0);
    PostQuitMessage(3);
    MSG m;
    std::vector<UINT> order;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(m.wParam, 3u);
        } else {
            // The paint message must reach RecordingProc, which validates the window; otherwise it
            // would be offered again and the timer would not get its turn.
            DispatchMessage(&m);
        }
        if (m.message == WM_TIMER) {
            EXPECT_EQ(m.wParam, 7u);
            break;
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST_F(MessageQueueTest, FiltersByWindowAndRangeAndNoRemoveLeavesTheMessage)
{
    HWND a = MakeWindow();
    HWND b = MakeWindow();
    Drain();
    PostMessage(a, WM_USER, 0, 0);
    PostMessage(b, WM_USER + 5, 0, 0);
    MSG m;
    // PM_NOREMOVE leaves the message of b in the queue, so the next call can still find it. That
    // call's range, WM_USER + 1 to WM_USER + 9, passes over the older WM_USER of a, which the
    // third call then takes.
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, b);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 1, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 5);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, GetMessageReturnsZeroForQuitAndWaitsForTimers)
{
    HWND w = MakeWindow();
    Drain();
    // The wait runs on the fake's time, so the 500 ms show as a step of nowMs and the test itself
    // does not sleep.
    const auto start = FakeWindows().nowMs;
    SetTimer(w, 1, 500, nullptr);
    MSG m;
    ASSERT_EQ(GetMessage(&m, w, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_GE(FakeWindows().nowMs - start, 500u);
    // The second call finds no timer any more and fails. The timer has to be gone for the last
    // GetMessage below, which expects that nothing can arrive.
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    PostQuitMessage(0);
    // A quit is seen even by a wait filtered to one window.
    EXPECT_EQ(GetMessage(&m, w, 0, 0), 0);
    // Nothing can arrive any more: an error instead of a hang.
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), -1);
}

TEST_F(MessageQueueTest, MouseAndKeysArriveAsWindowMessagesWithSignedPositions)
{
    // The window lies left of the origin, where positions are negative.
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, RECT{-1280, 0, 0, 1024});
    Drain();
    const auto id = FakeWindowBackend::NativeIdOf(w);
    FakeWindows().InjectMouse(id, WM_MOUSEMOVE, -5, 300);
    FakeWindows().InjectMouse(id, WM_LBUTTONDOWN, 10, 20, MK_LBUTTON);
    FakeWindows().InjectKey(id, WM_KEYDOWN, VK_ESCAPE);
    g_seen.clear();
    Drain();
    std::vector<UINT> messages;
    for (const MSG& m : g_seen) {
        messages.push_back(m.message);
    }
    // Each mouse message is preceded by WM_SETCURSOR and the key is not. The move is therefore
    // entry 1, the button entry 3 and the key entry 4.
    EXPECT_EQ(messages,
              (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_KEYDOWN}));
    // Positions are packed into 16 bits, where -5 is 0xFFFB. GET_X_LPARAM restores the sign, while
    // LOWORD would give 65531.
    EXPECT_EQ(GET_X_LPARAM(g_seen[1].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(g_seen[1].lParam), 300);
    EXPECT_EQ(g_seen[3].wParam, MK_LBUTTON);
    EXPECT_EQ(g_seen[4].wParam, VK_ESCAPE);
}

TEST_F(MessageQueueTest, ActivateAppOnlyWhenFocusLeavesAllOurWindows)
{
    HWND a = MakeWindow();
    HWND b = MakeWindow();
    Drain();
    auto& fake = FakeWindows();
    fake.InjectFocus(FakeWindowBackend::NativeIdOf(a), true);
    g_seen.clear();
    Drain();
    ASSERT_EQ(g_seen.size(), 2u); // both top-level windows hear of it
    EXPECT_EQ(g_seen[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(TRUE));
    // Focus moving between our own windows is no deactivation.
    fake.InjectFocus(FakeWindowBackend::NativeIdOf(a), false);
    // Window b gains the focus before the queue is drained, so the loss by a is not taken for the
    // program losing it.
    fake.InjectFocus(FakeWindowBackend::NativeIdOf(b), true);
    g_seen.clear();
    Drain();
    EXPECT_TRUE(g_seen.empty());
    fake.InjectFocus(FakeWindowBackend::NativeIdOf(b), false);
    g_seen.clear();
    Drain();
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(FALSE));
}

TEST_F(MessageQueueTest, CloseRequestDestroysThroughDefaultProcessing)
{
    // The window procedure handles none of the closing itself. DefWindowProc turns the system
    // command into WM_CLOSE and that into the destruction, which the recorded order shows step by
    // step.
    HWND w = MakeWindow(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0);
    Drain();
    FakeWindows().InjectClose(FakeWindowBackend::NativeIdOf(w));
    g_seen.clear();
    Drain();
    std::vector<UINT> messages;
    for (const MSG& m : g_seen) {
        messages.push_back(m.message);
    }
    EXPECT_EQ(messages, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(FakeWindows().windows.empty());
    // The handle outlives its window in the caller's variable, so posting to it must fail and not
    // queue a message for nobody.
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
}

TEST_F(MessageQueueTest, WindowKindsAndGeometry)
{
    RECT r{50, 50, 850, 650};
    const DWORD captioned = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
    // The rectangle goes in as the wanted client area and comes out grown by the frame. A window
    // made from it has a client area of 850 - 50 = 800 by 650 - 50 = 600, starting at 50, 50 on
    // the screen.
    AdjustWindowRect(&r, captioned, FALSE);
    HWND test = MakeWindow(captioned, 0, r);
    ASSERT_NE(test, nullptr);
    RECT client;
    GetClientRect(test, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    POINT origin{0, 0};
    ClientToScreen(test, &origin);
    EXPECT_EQ(origin.x, 50);
    EXPECT_EQ(origin.y, 50);
    const auto& native = FakeWindows().windows.at(FakeWindowBackend::NativeIdOf(test));
    EXPECT_EQ(native.spec.kind, NativeWindowKind::Captioned);

    HWND popup = MakeWindow(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, RECT{1920, 0, 3200, 1024}, test);
    const auto& p = FakeWindows().windows.at(FakeWindowBackend::NativeIdOf(popup));
    EXPECT_EQ(p.spec.kind, NativeWindowKind::TopMostPopup);
    EXPECT_TRUE(p.topMost);
    EXPECT_EQ(p.bounds.left, 1920);
    EXPECT_EQ(GetParent(popup), test); // owned by the first window
    // Destroying the owner takes the owned window with it.
    DestroyWindow(test);
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(MessageQueueTest, ForeignChildFillsAndFollowsItsParent)
{
    auto& fake = FakeWindows();
    const std::uintptr_t parent = 0x3a00007;
    fake.foreignWindows[parent] = SIZE{152, 112};
    RECT pr;
    // The parent was not made by CreateWindowEx; its handle is just the native id. Its size must
    // still be readable, since the child is created with it.
    ASSERT_TRUE(GetClientRect(reinterpret_cast<HWND>(parent), &pr));
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, pr, reinterpret_cast<HWND>(parent));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(fake.windows.at(FakeWindowBackend::NativeIdOf(child)).spec.kind,
              NativeWindowKind::ForeignChild);
    Drain();
    // The parent's size changes without an event being injected. The child takes it over when
    // messages are next fetched after the fake time has moved on.
    fake.foreignWindows[parent] = SIZE{300, 200};
    fake.nowMs += 100;
    g_seen.clear();
    Drain();
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].message, WM_SIZE);
    // WM_SIZE carries the new width in the low word of lParam.
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(g_seen[0].lParam)), 300);
    // The parent disappearing closes the child.
    fake.foreignWindows.erase(parent);
    fake.nowMs += 100;
    Drain();
    EXPECT_FALSE(IsWindow(child));
    // An id that is no window at all gives no child.
    EXPECT_EQ(MakeWindow(WS_CHILD | WS_VISIBLE, 0, pr, reinterpret_cast<HWND>(std::uintptr_t{1234})),
              nullptr);
}

// No more of a window than the screens hold can be seen, so a child fills a larger foreign parent only that
// far: its drawing surfaces stay the size of the screens whatever size the parent claims.
TEST_F(MessageQueueTest, ForeignChildOfAHugeParentIsNoLargerThanTheScreens)
{
    InstallMonitorSource(std::make_unique<FakeMonitorSource>());
    FakeMonitors().AddMonitor(RECT{0, 0, 1280, 1024}, true);
    // The screens stand side by side, so together they span 2560 in width and, by the taller one,
    // 1024 in height.
    FakeMonitors().AddMonitor(RECT{1280, 0, 2560, 800});
    auto& fake = FakeWindows();
    const std::uintptr_t parent = 0x3a00009;
    fake.foreignWindows[parent] = SIZE{30000, 30000};
    HWND child =
        MakeWindow(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 30000, 30000}, reinterpret_cast<HWND>(parent));
    ASSERT_NE(child, nullptr);
    // Looks the window up anew at each call, so the checks after a change of size see the bounds
    // of that moment.
    const auto native = [&] { return fake.windows.at(FakeWindowBackend::NativeIdOf(child)).bounds; };
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 2560);
    EXPECT_EQ(client.bottom, 1024);
    EXPECT_EQ(native().right - native().left, 2560);
    EXPECT_EQ(native().bottom - native().top, 1024);
    Drain();

    // It follows the parent within that bound.
    for (const auto& [parentSize, childSize] : {std::pair{SIZE{800, 30000}, SIZE{800, 1024}},
                                                {SIZE{32767, 600}, SIZE{2560, 600}},
                                                {SIZE{300, 200}, SIZE{300, 200}}}) {
        // Width and height are bounded separately: a parent of 800 by 30000 gives 800 by 1024, one
        // of 32767 by 600 gives 2560 by 600, and one that fits is followed exactly.
        fake.foreignWindows[parent] = parentSize;
        fake.nowMs += 100;
        Drain();
        GetClientRect(child, &client);
        EXPECT_EQ(client.right, childSize.cx);
        EXPECT_EQ(client.bottom, childSize.cy);
        EXPECT_EQ(native().right - native().left, childSize.cx);
    }
    DestroyWindow(child);
    // The fake screens are taken out again so that they do not bound the windows of later tests.
    InstallMonitorSource(nullptr);
}

TEST_F(MessageQueueTest, UpdateWindowPaintsAtOnceOnlyWhenInvalid)
{
    HWND w = MakeWindow();
    Drain();
    g_seen.clear();
    // Nothing is invalid after the drain, so this call must not reach the window procedure.
    UpdateWindow(w);
    EXPECT_TRUE(g_seen.empty());
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, FALSE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    // The paint message is sent straight to the window procedure, so it is recorded without a
    // Drain. RecordingProc validates the window, which is why no update area is left afterwards.
    UpdateWindow(w);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, WM_PAINT);
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST_F(MessageQueueTest, CursorHiddenBySetCursorNullAndShownAgain)
{
    MakeWindow();
    SetCursor(nullptr);
    EXPECT_FALSE(FakeWindows().cursorVisible);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_TRUE(FakeWindows().cursorVisible);
    // ShowCursor counts up and down and returns the new count; below 0 the cursor is hidden even
    // though a shape is set. The call with TRUE brings the count back to 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(FakeWindows().cursorVisible);
    ShowCursor(TRUE);
}

TEST_F(MessageQueueTest, PostFromAnotherThreadArrives)
{
    HWND w = MakeWindow();
    Drain();
    std::thread poster([w] { PostMessage(w, WM_APP + 1, 42, 0); });
    // The thread has ended before the queue is read, so the message must already be waiting. Were
    // it lost, GetMessage would return -1 here, as no timer is set, and the test would fail
    // without hanging.
    poster.join();
    MSG m;
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_APP + 1);
    EXPECT_EQ(m.wParam, 42u);
}

} // namespace
