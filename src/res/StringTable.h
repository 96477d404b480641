// The string table of the program's resources: the product name (1), the start-up error texts (2100 to
// 2112) and the display-settings verdicts (2200 to 2212), in UTF-8 and in the user's language.
#pragma once

#include "platform/WinTypes.h"

// The text of entry `id`; null when the table has no such entry.
const char* FindResourceString(UINT id);

// Copies entry `id` into buffer (at most size - 1 bytes, never splitting a UTF-8 character, always
// terminated) and returns the number of bytes copied; 0 when there is no such entry or no room.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);
