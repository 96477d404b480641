// Platform-internal access to the system windows behind the layer's window handles, for the Direct3D 9
// device: it makes its device on the system window of the HWND it is given. Include only from src/platform/.
#pragma once

#include "platform/WinTypes.h"

// The system's window behind one of our windows (the same HWND__ pointer type as the system's HWND); null
// for an unknown handle, a window of another backend (the fake), or one whose native part is gone. The
// window system owns it: never destroy it.
HWND GetSystemWindow(HWND window);
