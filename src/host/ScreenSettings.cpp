// The per-screen display settings in the registry.

#include "host/ScreenSettings.h"

#include <string>

namespace {

// Carries the screen settings between the host and an open registry key in two mirrored passes.
// Each pass handles the host-wide flag first, then walks the monitors by position, finds the
// adapter through the monitor's ordinal and opens that position's subkey, numbered from one. The
// writer stamps the subkey with the adapter's device identifier, and the reader compares that
// stamp before it takes the hardware flag and the mode. Value names and types have to stay equal
// in both passes.
std::string ScreenKeyName(int position)
{
    return "Screen " + std::to_string(position + 1);
}

// A REG_DWORD of exactly four bytes, or false with `value` untouched.
bool ReadDword(HKEY key, const char* name, DWORD& value)
{
    DWORD type = REG_NONE;
    DWORD data = 0;
    DWORD size = sizeof(data);
    // The query overwrites type and size with what it found, so both are checked after it
    // succeeds. A four-byte REG_BINARY is refused by its type, and a longer value already fails
    // with ERROR_MORE_DATA.
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(data)) {
        return false;
    }
    value = data;
    return true;
}

// A nonzero value such as 2 counts as true. A failed read keeps the flag, so the caller has to put
// the default in it first.
void ReadFlag(HKEY key, const char* name, bool& flag)
{
    DWORD value = 0;
    if (ReadDword(key, name, value)) {
        flag = value != 0;
    }
}

void ReadUint(HKEY key, const char* name, UINT& field)
{
    DWORD value = 0;
    if (ReadDword(key, name, value)) {
        field = value;
    }
}

void WriteDword(HKEY key, const char* name, DWORD value)
{
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

} // namespace

void ReadScreenSettings(SaverHost& host, HKEY key)
{
    bool same = host.AllScreensSame();
    ReadFlag(key, "AllScreensSame", same);
    host.SetAllScreensSame(same);
    for (int i = 0; i < host.MonitorCount(); ++i) {
        AdapterInfo* adapter = host.Adapter(host.Monitor(i).adapterOrdinal);
        if (adapter == nullptr) { // no adapter drives this monitor
            continue;
        }
        HKEY screen = nullptr;
        // Creates the subkey if it is absent, so even a first read leaves empty subkeys behind. A
        // failure skips this screen only.
        if (RegCreateKeyEx(key, ScreenKeyName(i).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &screen, nullptr) != ERROR_SUCCESS) {
            continue;
        }
        GUID stored{};
        DWORD type = REG_NONE;
        DWORD size = sizeof(stored);
        if (RegQueryValueEx(screen, "Adapter ID", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) !=
                ERROR_SUCCESS ||
            type != REG_BINARY || size != sizeof(stored)) {
            stored = GUID{};
        }
        // Read before the identifiers are compared, so this flag still applies after the adapter
        // is exchanged, unlike the four values below.
        ReadFlag(screen, "Leave Black", adapter->leaveBlack);
        if (stored == GUID{} || stored == adapter->identifier.DeviceIdentifier) {
            ReadFlag(screen, "Disable Hardware", adapter->disableHardware);
            ReadUint(screen, "Width", adapter->chosenWidth);
            ReadUint(screen, "Height", adapter->chosenHeight);
            ReadUint(screen, "Format", adapter->chosenFormat);
        }
        RegCloseKey(screen);
    }
}

void WriteScreenSettings(SaverHost& host, HKEY key)
{
    WriteDword(key, "AllScreensSame", host.AllScreensSame() ? 1 : 0);
    for (int i = 0; i < host.MonitorCount(); ++i) {
        AdapterInfo* adapter = host.Adapter(host.Monitor(i).adapterOrdinal);
        if (adapter == nullptr) { // no adapter drives this monitor
            continue;
        }
        HKEY screen = nullptr;
        if (RegCreateKeyEx(key, ScreenKeyName(i).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &screen, nullptr) != ERROR_SUCCESS) {
            continue;
        }
        WriteDword(screen, "Leave Black", adapter->leaveBlack ? 1 : 0);
        WriteDword(screen, "Disable Hardware", adapter->disableHardware ? 1 : 0);
        WriteDword(screen, "Width", adapter->chosenWidth);
        WriteDword(screen, "Height", adapter->chosenHeight);
        WriteDword(screen, "Format", adapter->chosenFormat);
        const GUID& id = adapter->identifier.DeviceIdentifier;
        RegSetValueEx(screen, "Adapter ID", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&id), sizeof(id));
        RegCloseKey(screen);
    }
}
