// Real windows on Windows (under Wine on the test machine): saver windows over each monitor, the captioned
// test window with its 800 x 600 client area and the input that reaches it, and a child inside a parent
// window of "another program" that follows the parent's size and goes with it.
#include "RealWindowFixture.h"

#include "platform/win32/Win32Testing.h"
#include "platform/win32/Win32Windows.h"

namespace {

class SystemWindowTest : public RealWindowFixture {
protected:
    static std::uintptr_t System(HWND window)
    {
        return reinterpret_cast<std::uintptr_t>(GetSystemWindow(window));
    }
};

TEST_F(SystemWindowTest, TopMostWindowPerMonitorCoversItsRectangle)
{
    ExpectTopMostWindowPerMonitorCoversItsRectangle([](HWND w) { return GetSystemWindow(w); });
}

TEST_F(SystemWindowTest, TestWindowHasAnEightHundredBySixHundredClientAndGetsInput)
{
    HWND w = OpenTestWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PostTestPointer(System(w), 100, 120, 1));
    ASSERT_TRUE(PostTestPointer(System(w), 100, 120, 2));
    ASSERT_TRUE(PostTestKey(System(w), VK_ESCAPE));
    EXPECT_TRUE(PumpUntil([] { return Find(WM_KEYUP) != nullptr; }));
    const MSG* move = Find(WM_MOUSEMOVE);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(GET_X_LPARAM(move->lParam), 100);
    EXPECT_EQ(GET_Y_LPARAM(move->lParam), 120);
    for (UINT button : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}) {
        EXPECT_NE(Find(button), nullptr) << button;
    }
    const MSG* key = Find(WM_KEYDOWN);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->wParam, VK_ESCAPE);
    EXPECT_EQ(key->lParam & 0xFFFF, 1) << "a repeat count of one";
    DestroyWindow(w);
}

TEST_F(SystemWindowTest, ChildOfAForeignParentFollowsItsSizeAndGoesWithIt)
{
    const std::uintptr_t parent = CreateTestParentWindow(200, 200, 152, 112);
    ASSERT_NE(parent, 0u);
    ExpectChildFollowsParentSizeAndGoesWithIt(parent, [](HWND w) { return GetSystemWindow(w); });
}

} // namespace
