// How the DirectShow graphs find the system window behind one of the layer's windows (for the video window's
// owner, its message drain and the event notices). Programs on the window system register it through
// aq_media; without it (tests on fake windows) no layer window has a native window, and a video is not shown.
#pragma once

#include "platform/WinTypes.h"

using MediaSystemWindowOf = HWND (*)(HWND window);
void RegisterMediaWindowLink(MediaSystemWindowOf systemWindowOf);
