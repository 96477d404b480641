// The parts of the registry functions (platform/Registry.h) that answer alike over every system's store.
#pragma once

#include "platform/Registry.h"

#include <cstddef>

// RegQueryValueEx's answer once the value is found: its type into *type (when asked for), and its `count`
// bytes into data when *size holds them, else ERROR_MORE_DATA; *size becomes the value's size either way,
// and a null data asks for the size alone. The caller has refused a data without a size.
LONG CopyRegistryValueOut(DWORD valueType, const BYTE* bytes, std::size_t count, DWORD* type, BYTE* data,
                          DWORD* size);
