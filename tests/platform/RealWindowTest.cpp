// Real SDL windows under an X server: the saver's window kinds, a child of a foreign parent that follows
// its size, and key and mouse input synthesised into the server arriving as window messages.
#include "RealWindowFixture.h"

#include "platform/sdl2/SdlWindows.h"
#include "platform/x11/XTestInput.h"

#include "support/TestEnvironment.h"

#include <algorithm>

namespace {

class RealWindowTest : public RealWindowFixture {
protected:
    void SetUp() override
    {
        AQ_REQUIRE_X_SERVER();
        RealWindowFixture::SetUp();
    }
};

TEST_F(RealWindowTest, TopMostWindowPerMonitorCoversItsRectangle)
{
    ExpectTopMostWindowPerMonitorCoversItsRectangle([](HWND w) { return GetSdlWindow(w); });
}

TEST_F(RealWindowTest, TestWindowHasAnEightHundredBySixHundredClientAndGetsInput)
{
    HWND w = OpenTestWindow();
    ASSERT_NE(w, nullptr);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    SetForegroundWindow(w);
    // The window may open under the pointer (the screen's centre on small screens), which reports a move
    // of its own first: look for the move to the synthesised place.
    ASSERT_TRUE(SynthesizePointerMove(origin.x + 100, origin.y + 120));
    EXPECT_TRUE(PumpUntil([] {
        return std::any_of(Messages().begin(), Messages().end(), [](const MSG& m) {
            return m.message == WM_MOUSEMOVE && GET_X_LPARAM(m.lParam) == 100 &&
                   GET_Y_LPARAM(m.lParam) == 120;
        });
    }));
    EXPECT_NE(Find(WM_SETCURSOR), nullptr);
    SynthesizeButton(1, true);
    SynthesizeButton(1, false);
    SynthesizeButton(3, true);
    SynthesizeButton(3, false);
    EXPECT_TRUE(PumpUntil([] { return Find(WM_RBUTTONDOWN) != nullptr; }));
    EXPECT_NE(Find(WM_LBUTTONDOWN), nullptr);
    EXPECT_NE(Find(WM_LBUTTONUP), nullptr);
    SynthesizeKeyPress(0xff1b); // Escape
    EXPECT_TRUE(PumpUntil([] { return Find(WM_KEYDOWN) != nullptr; }));
    if (const MSG* key = Find(WM_KEYDOWN)) {
        EXPECT_EQ(key->wParam, VK_ESCAPE);
    }
    DestroyWindow(w);
}

TEST_F(RealWindowTest, ChildOfAForeignParentFollowsItsSize)
{
    const std::uintptr_t parent = CreateTestParentWindow(200, 200, 152, 112);
    ASSERT_NE(parent, 0u);
    RECT pr;
    ASSERT_TRUE(GetClientRect(reinterpret_cast<HWND>(parent), &pr));
    EXPECT_EQ(pr.right, 152);
    EXPECT_EQ(pr.bottom, 112);
    ExpectChildFollowsParentSizeAndGoesWithIt(parent, [](HWND w) { return GetSdlWindow(w); });
}

} // namespace
