// The on-screen menu: pointer mapping, the clamped 160 x 40 menu, its buttons and the tool state machine.
#include <gtest/gtest.h>

#include "common/Globals.h"
#include "app/OverlayMenu.h"

namespace {

// Drives the overlay menu with mouse messages made by hand and checks the pointer, the rectangles
// and the tool state that follow. A move sets the pointer, a right click opens the menu around it,
// and a left click is then judged against that menu or, with no menu shown, against the tool in
// hand. The order matters, because the clicks carry no position of their own and use that of the
// last move. Coordinates are packed as Windows does it, x in the low word and y in the high one.
LPARAM Point(int x, int y)
{
    return static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(y)) << 16) | static_cast<WORD>(x));
}

class OverlayMenuTest : public ::testing::Test {
protected:
    void SetUp() override { g_globals = Globals{}; }
    void TearDown() override { g_globals = Globals{}; }

    // Puts the pointer at overlay (x, y) on an 800 x 600 screen.
    void MoveTo(float x, float y)
    {
        // Overlay space has its origin at the screen's centre with y pointing up, so overlay (0,
        // 18) is sent as pixel (400, 282).
        menu.OnMouseMove(Point(static_cast<int>(x + 400.0f), static_cast<int>(300.0f - y)), screen);
    }

    RECT screen{0, 0, 800, 600};
    OverlayMenu menu;
};

TEST_F(OverlayMenuTest, PointerMapsIntoOverlaySpaceWithTheFirstScreenSizeKeptForTheProcess)
{
    const RECT big{0, 0, 1600, 1200};
    // The right end of the top edge maps to (400, 300) whatever the screen size, since overlay
    // space is 800 x 600 units.
    menu.OnMouseMove(Point(1600, 0), big);
    EXPECT_FLOAT_EQ(menu.PointerX(), 400.0f);
    EXPECT_FLOAT_EQ(menu.PointerY(), 300.0f);
    // Measured against 1600 x 1200 this pixel is the centre; had the smaller rectangle been taken
    // up, it would give (400, -300).
    menu.OnMouseMove(Point(800, 600), screen);
    EXPECT_FLOAT_EQ(menu.PointerX(), 0.0f) << "the size of the first move stays";
    EXPECT_FLOAT_EQ(menu.PointerY(), 0.0f);
    // -400 travels as the word 0xFE70 and has to regain its sign: -400 / 2 - 400 = -600, and 300 -
    // 1800 / 2 = -600.
    menu.OnMouseMove(Point(-400, 1800), screen);
    EXPECT_FLOAT_EQ(menu.PointerX(), -600.0f) << "coordinates are signed 16-bit";
    EXPECT_FLOAT_EQ(menu.PointerY(), -600.0f);
}

struct CornerCase {
    float x, y;
    OverlayRect expected;
};

TEST_F(OverlayMenuTest, RightClickNearACornerKeepsTheWholeMenuInside)
{
    // The menu is centred on the pointer, then shifted without changing size: at x = -390 it would
    // span -470 to -310, so it moves right by 70 to -400 to -240. The expected values are in the
    // order left, bottom, right, top.
    const CornerCase cases[] = {
        {0, 0, {-80, -20, 80, 20}},          {-390, 0, {-400, -20, -240, 20}},
        {390, 0, {240, -20, 400, 20}},       {0, -295, {-80, -300, 80, -260}},
        {0, 295, {-80, 260, 80, 300}},       {-399, 299, {-400, 260, -240, 300}},
        {399, -299, {240, -300, 400, -260}},
    };
    for (const CornerCase& c : cases) {
        // A fresh menu is needed for each case, because a right click is ignored while the menu is
        // still shown.
        menu = OverlayMenu{};
        MoveTo(c.x, c.y);
        menu.OnRightDown();
        ASSERT_TRUE(menu.MenuShown());
        EXPECT_EQ(menu.Tool(), ToolState::MenuOpen);
        const OverlayRect& r = menu.Menu();
        EXPECT_FLOAT_EQ(r.left, c.expected.left) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(r.right, c.expected.right) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(r.top, c.expected.top) << c.x << "," << c.y;
        for (int i = 0; i < OverlayMenu::kButtons; ++i) {
            const OverlayRect& b = menu.Buttons()[static_cast<std::size_t>(i)];
            // Each button fills a 40-unit cell less a margin of 3 on every side, so with the
            // menu's left at -80 button 1 spans -37 to -3.
            EXPECT_FLOAT_EQ(b.left, r.left + 40.0f * static_cast<float>(i) + 3.0f);
            EXPECT_FLOAT_EQ(b.right, r.left + 40.0f * static_cast<float>(i + 1) - 3.0f);
            EXPECT_FLOAT_EQ(b.bottom, r.bottom + 3.0f);
            EXPECT_FLOAT_EQ(b.top, r.bottom + 37.0f);
        }
    }
}

TEST_F(OverlayMenuTest, ARightClickWhileTheMenuIsShownChangesNothing)
{
    MoveTo(0, 0);
    menu.OnRightDown();
    // Opening the menu anew at this point would put its left edge at 120, which tells a moved menu
    // from an untouched one.
    MoveTo(200, 100);
    menu.OnRightDown();
    EXPECT_FLOAT_EQ(menu.Menu().left, -80.0f);
}

// The menu opened at the centre spans x -80..80, y -20..20; its buttons x -77..-43, -37..-3, 3..37, 43..77
// and y -17..17. The hit point lies 20 units left of the pointer.
struct ClickCase {
    float pointerX, pointerY;
    ToolAction action;
    // The -1 in rows that hit no button is never compared; LastButton is read only after a
    // MenuButton action.
    int button;
    ToolState tool;
};

TEST_F(OverlayMenuTest, LeftClicksInTheOpenMenu)
{
    const ClickCase cases[] = {
        {-40, 0, ToolAction::MenuButton, 0, ToolState::MenuOpen}, // hit -60
        {0, 0, ToolAction::MenuButton, 1, ToolState::MenuOpen},   // hit -20
        {40, 10, ToolAction::MenuButton, 2, ToolState::MenuOpen}, // hit 20
        {80, -10, ToolAction::MenuButton, 3,
         ToolState::MenuOpen},                                  // hit 60, though the pointer is past the menu
        {-18, 0, ToolAction::Nothing, -1, ToolState::MenuOpen}, // hit -38: the gap between buttons 0 and 1
        {0, 18, ToolAction::Nothing, -1, ToolState::MenuOpen},  // hit (-20, 18): inside, above the buttons
        {-60, 0, ToolAction::Nothing, -1, ToolState::None},     // hit -80: on the edge is outside
        {-22, 30, ToolAction::Nothing, -1, ToolState::None},    // hit (-42, 30): above the menu
        {300, 0, ToolAction::Nothing, -1, ToolState::None},     // outside the menu
    };
    for (const ClickCase& c : cases) {
        menu = OverlayMenu{};
        MoveTo(0, 0);
        menu.OnRightDown();
        MoveTo(c.pointerX, c.pointerY);
        const ToolAction action = menu.OnLeftDown();
        // Being shown and the tool state are separate: a click inside the menu hides it but leaves
        // the tool at MenuOpen, while one outside also sets the tool to None.
        EXPECT_FALSE(menu.MenuShown()) << "any left click hides the menu";
        EXPECT_EQ(action, c.action) << c.pointerX << "," << c.pointerY;
        EXPECT_EQ(menu.Tool(), c.tool) << c.pointerX << "," << c.pointerY;
        if (action == ToolAction::MenuButton) {
            EXPECT_EQ(menu.LastButton(), c.button) << c.pointerX;
        }
    }
}

TEST_F(OverlayMenuTest, ToolStateMachine)
{
    struct Step {
        ToolState from;
        char event; // 'd' left down, 'u' left up
        ToolState to;
        ToolAction action;
    };
    const Step steps[] = {
        {ToolState::FoodReady, 'd', ToolState::FoodPressed, ToolAction::Sprinkle},
        {ToolState::FoodPressed, 'u', ToolState::FoodReady, ToolAction::Nothing},
        {ToolState::FoodPressed, 'd', ToolState::FoodPressed, ToolAction::Nothing},
        {ToolState::StrokeReady, 'd', ToolState::StrokePressed, ToolAction::Stroke},
        {ToolState::StrokePressed, 'u', ToolState::StrokeReady, ToolAction::Nothing},
        {ToolState::StrokeReady, 'u', ToolState::StrokeReady, ToolAction::Nothing},
        {ToolState::None, 'd', ToolState::None, ToolAction::Nothing},
        {ToolState::None, 'u', ToolState::None, ToolAction::Nothing},
    };
    for (const Step& s : steps) {
        // Setting the state directly makes the rows independent of each other, so one menu serves
        // them all. It is never opened here, so the left clicks reach the tool and not the
        // buttons.
        menu.ChooseTool(s.from);
        // Stays as it is for 'u' rows, since no action is taken from OnLeftUp; those rows really
        // test the state alone.
        ToolAction action = ToolAction::Nothing;
        if (s.event == 'd') {
            action = menu.OnLeftDown();
        } else {
            menu.OnLeftUp();
        }
        EXPECT_EQ(menu.Tool(), s.to) << static_cast<int>(s.from) << s.event;
        EXPECT_EQ(action, s.action) << static_cast<int>(s.from) << s.event;
    }
}

} // namespace
