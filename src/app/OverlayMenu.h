// The on-screen tools of the running saver: the pointer in overlay space (x -400..400 left to right, y
// -300..300 bottom to top), the tool whose image the pointer shows, and the four-button menu that the right
// button opens. What a tool does to the aquarium is the caller's: the menu only reports it.
#pragma once

#include <array>

#include "platform/WinTypes.h"

enum class ToolState {
    None = -1,
    FoodReady = 0,
    FoodPressed = 1,
    StrokeReady = 2,
    StrokePressed = 3,
    MenuOpen = 4,
};

// Left, bottom, right, top in overlay units.
struct OverlayRect {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    bool StrictlyContains(float x, float y) const { return left < x && x < right && bottom < y && y < top; }
};

// What a left press asks of the application.
enum class ToolAction {
    Nothing,
    Sprinkle,   // sprinkle food at the pointer
    Stroke,     // stroke the fish at the pointer
    MenuButton, // the menu button returned by LastButton()
};

class OverlayMenu {
public:
    static constexpr int kButtons = 4;

    // Maps a mouse position in client pixels to overlay space. The screen size is kept from the first call
    // of the process (process-wide, as the pointer mapping of every screen uses the first screen's size).
    void OnMouseMove(LPARAM lParam, const RECT& screen);
    // Opens the menu around the pointer, clamped inside the overlay; nothing when it is already open.
    void OnRightDown();
    // Hides the menu and moves the tool state machine; returns what the application must do.
    ToolAction OnLeftDown();
    void OnLeftUp();
    // The button pressed by the last OnLeftDown that returned MenuButton.
    int LastButton() const { return lastButton_; }
    // The menu actions that choose a tool; the others (options, switch off) are the application's.
    void ChooseTool(ToolState tool) { tool_ = tool; }

    float PointerX() const { return pointerX_; }
    float PointerY() const { return pointerY_; }
    ToolState Tool() const { return tool_; }
    bool MenuShown() const { return menuShown_; }
    const OverlayRect& Menu() const { return menu_; }
    const std::array<OverlayRect, kButtons>& Buttons() const { return buttons_; }

private:
    float pointerX_ = 0.0f;
    float pointerY_ = 0.0f;
    ToolState tool_ = ToolState::None;
    bool menuShown_ = false;
    OverlayRect menu_;
    std::array<OverlayRect, kButtons> buttons_{};
    int lastButton_ = -1;
};
