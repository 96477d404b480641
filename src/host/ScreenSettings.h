// The per-screen display settings kept in the registry: the all-screens-same flag and, per monitor with an
// adapter, a "Screen n" subkey with its leave-black and disable-hardware flags and its chosen mode.
#pragma once

#include "host/SaverHost.h"
#include "platform/Registry.h"

// Reads the settings from `key` (open, owned by the caller) into the host's flag and adapter records.
// Missing or malformed values leave the fields as they are; a screen's stored hardware flag and mode are
// taken only when they were written for the same adapter (or without an adapter identifier).
void ReadScreenSettings(SaverHost& host, HKEY key);

// Writes the host's flag and every monitor's adapter settings below `key` (open, owned by the caller).
void WriteScreenSettings(SaverHost& host, HKEY key);
