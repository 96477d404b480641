// The registry's keys and values in memory, and their REGEDIT4 text form: reading (as far as the text is
// valid) and writing. Pure functions, so the parser can be fuzzed on its own.
#pragma once

#include "platform/WinTypes.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct RegistryValue {
    std::string name; // "" is the default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegistryKey {
    std::string path; // below HKEY_CURRENT_USER, "\"-separated, as first written ("" is the root)
    std::vector<RegistryValue> values;
};

class RegistryTree {
public:
    // Keys are found without regard to case; a path is normalised first (no empty components).
    RegistryKey* Find(std::string_view path);
    // Creates the key and every parent that is missing. Returns true when the key itself was new.
    bool Ensure(std::string_view path);
    RegistryKey& EnsureKey(std::string_view path);
    bool HasSubkeys(std::string_view path) const;
    std::vector<std::string> Subkeys(std::string_view path) const; // direct subkey names, in order
    void Remove(std::string_view path);
    const std::map<std::string, RegistryKey>& Keys() const { return keys_; }

    static RegistryValue* FindValue(RegistryKey& key, std::string_view name);
    static void SetValue(RegistryKey& key, RegistryValue value);
    static bool RemoveValue(RegistryKey& key, std::string_view name);

    // "A\\b\\" -> "A\b": single separators, none at the ends.
    static std::string NormalizePath(std::string_view path);
    static std::string Lower(std::string_view text);

private:
    std::map<std::string, RegistryKey> keys_; // by lower-case normalised path
};

struct RegistryParseResult {
    RegistryTree tree;
    bool complete = true; // false when reading stopped at something malformed
    std::size_t validLines = 0;
};

// Reads a REGEDIT4 text. Only keys under HKEY_CURRENT_USER are taken; keys of other roots are skipped
// with their values. Reading stops at the first malformed line; what came before it is kept.
RegistryParseResult ParseRegistryText(std::string_view text);

// The REGEDIT4 text of a tree: keys in order, values in the order they were first set.
std::string FormatRegistryText(const RegistryTree& tree);
