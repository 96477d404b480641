// InterfaceImages: the pictures of data/ss other than the caustics: the bubble, the food flake, the five
// pointer images, the light ray, the menu background and its four buttons, and the settings dialog's
// background. Pointer, menu and ray images are drawn by adding their colour to the screen, so their
// figures are light on black.
#pragma once

#include "Image.h"

enum class PointerImage { Food = 1, FoodPressed, Stroke, StrokePressed, Menu };
enum class MenuButton { Sprinkle, Stroke, Options, SwitchOff };

Image MakeBubbleImage(int size);
Image MakeFoodFlakeImage(int size);
Image MakePointerImage(PointerImage kind, int size);
Image MakeMenuButtonImage(MenuButton button, int size);
Image MakeMenuBackgroundImage(int width, int height);
Image MakeLightRayImage(int width, int height);
Image MakeDialogBackgroundImage(int width, int height);
