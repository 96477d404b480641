/*
 * Turns mouse events into a pointer position, a menu layout and a tool state. OnMouseMove must
 * have placed the pointer before presses mean anything, as both buttons act at the stored
 * position. A right press lays out the menu there, and a left press either uses the tool in hand
 * or tests the menu's buttons; releasing the left button makes a pressed tool ready again.
 */
#include "app/OverlayMenu.h"

#include "common/Globals.h"

void OverlayMenu::OnMouseMove(LPARAM lParam, const RECT& screen)
{
    if (g_globals.firstMouseMove) {
        g_globals.firstMouseMove = false;
        g_globals.pointerWidth = screen.right - screen.left;
        g_globals.pointerHeight = screen.bottom - screen.top;
    }
    // A screen rectangle that was empty at the first move gives no mapping; the pointer stays where it is.
    if (g_globals.pointerWidth <= 0 || g_globals.pointerHeight <= 0) {
        return;
    }
    // On a screen 1920 wide, pixel 960 gives 0 and pixel 480 gives -200. The y axis is flipped,
    // since pixels count downwards.
    pointerX_ =
        static_cast<float>(GET_X_LPARAM(lParam)) / static_cast<float>(g_globals.pointerWidth) * 800.0f -
        400.0f;
    pointerY_ = 300.0f - static_cast<float>(GET_Y_LPARAM(lParam)) /
                             static_cast<float>(g_globals.pointerHeight) * 600.0f;
}

void OverlayMenu::OnRightDown()
{
    if (menuShown_) {
        return;
    }
    menuShown_ = true;
    tool_ = ToolState::MenuOpen;
    menu_ = {pointerX_ - 80.0f, pointerY_ - 20.0f, pointerX_ + 80.0f, pointerY_ + 20.0f};
    // Each clamp sets both edges, keeping the menu 160 by 40 units.
    if (menu_.left < -400.0f) {
        menu_.left = -400.0f;
        menu_.right = -240.0f;
    } else if (menu_.right > 400.0f) {
        menu_.left = 240.0f;
        menu_.right = 400.0f;
    }
    if (menu_.bottom < -300.0f) {
        menu_.bottom = -300.0f;
        menu_.top = -260.0f;
    } else if (menu_.top > 300.0f) {
        menu_.bottom = 260.0f;
        menu_.top = 300.0f;
    }
    for (int i = 0; i < kButtons; ++i) {
        // Each button is 34 units square in a 40-unit cell: with the menu's left at -80, button 1
        // spans x from -37 to -3.
        const float x = menu_.left + 40.0f * static_cast<float>(i);
        buttons_[static_cast<std::size_t>(i)] = {x + 3.0f, menu_.bottom + 3.0f, x + 37.0f,
                                                 menu_.bottom + 37.0f};
    }
}

ToolAction OverlayMenu::OnLeftDown()
{
    menuShown_ = false;
    switch (tool_) {
    case ToolState::FoodReady:
        tool_ = ToolState::FoodPressed;
        return ToolAction::Sprinkle;
    case ToolState::StrokeReady:
        tool_ = ToolState::StrokePressed;
        return ToolAction::Stroke;
    case ToolState::MenuOpen: {
        // The pointer image's tip sits 20 units left of its centre.
        const float x = pointerX_ - 20.0f;
        const float y = pointerY_;
        if (!menu_.StrictlyContains(x, y)) {
            tool_ = ToolState::None;
            return ToolAction::Nothing;
        }
        for (int i = 0; i < kButtons; ++i) {
            if (buttons_[static_cast<std::size_t>(i)].StrictlyContains(x, y)) {
                lastButton_ = i;
                return ToolAction::MenuButton;
            }
        }
        return ToolAction::Nothing;
    }
    default:
        return ToolAction::Nothing;
    }
}

void OverlayMenu::OnLeftUp()
{
    // Only pressed tools change; an open menu outlasts the release of the button.
    if (tool_ == ToolState::FoodPressed) {
        tool_ = ToolState::FoodReady;
    } else if (tool_ == ToolState::StrokePressed) {
        tool_ = ToolState::StrokeReady;
    }
}
