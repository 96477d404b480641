// The registry's keys and values in memory, and their REGEDIT4 text form: reading (as far as the text is
// valid) and writing. Pure functions, so the parser can be fuzzed on its own.
//
// The text comes from a file any program may have written, so every operation costs time in proportion to
// what it touches: keys are a tree of nodes that each hold their own name (a path of n components costs n,
// not the n^2 of storing every prefix), and values are found through an index by name.
#pragma once

#include "platform/WinTypes.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct RegistryValue {
    std::string name; // "" is the default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Names of keys and values compare without regard to (ASCII) letter case.
struct RegistryNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
struct RegistryNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
};
struct RegistryNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

struct RegistryKey {
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey();

    std::string name; // the last component of its path, as first written ("" for the root)
    // In the order first set. Change them only through RegistryTree's value functions, which keep the index.
    std::list<RegistryValue> values;
    std::unordered_map<std::string, std::list<RegistryValue>::iterator, RegistryNameHash, RegistryNameEqual>
        valueIndex; // by name
    // By name, in the order of their lower-case names.
    std::map<std::string, std::unique_ptr<RegistryKey>, RegistryNameLess> subkeys;
};

class RegistryTree {
public:
    // The deepest key path, as the Win32 registry allows: a path of more components is refused.
    static constexpr int kMaxDepth = 512;

    RegistryTree();
    RegistryTree(RegistryTree&&) noexcept = default;
    RegistryTree& operator=(RegistryTree&&) noexcept = default;

    // Keys are found without regard to case; a path is normalised first (no empty components). "" is the
    // root, which always exists.
    RegistryKey* Find(std::string_view path);
    // Creates the key and every parent that is missing. Returns true when the key itself was new.
    bool Ensure(std::string_view path);
    // The key, made with its parents when missing; null for a path deeper than kMaxDepth.
    RegistryKey* EnsureKey(std::string_view path, bool* created = nullptr);
    static int Depth(std::string_view path);
    bool HasSubkeys(std::string_view path);
    std::vector<std::string> Subkeys(std::string_view path); // direct subkey names, in order
    // Removes the key with all its subkeys (the root only loses its values and subkeys).
    void Remove(std::string_view path);
    // Number of keys, the root included.
    std::size_t KeyCount() const { return keyCount_; }
    const RegistryKey& Root() const { return *root_; }

    static RegistryValue* FindValue(RegistryKey& key, std::string_view name);
    static void SetValue(RegistryKey& key, RegistryValue value);
    static bool RemoveValue(RegistryKey& key, std::string_view name);

    // "A\\b\\" -> "A\b": single separators, none at the ends.
    static std::string NormalizePath(std::string_view path);
    static std::string Lower(std::string_view text);

private:
    std::unique_ptr<RegistryKey> root_;
    std::size_t keyCount_ = 1;
};

struct RegistryParseResult {
    RegistryTree tree;
    bool complete = true; // false when reading stopped at something malformed
    std::size_t validLines = 0;
};

// Reads a REGEDIT4 text, with lines ended by LF, CR LF or CR alone. Only keys under HKEY_CURRENT_USER are
// taken; keys of other roots are skipped with their values. Reading stops at the first malformed line; what
// came before it is kept (a key path deeper than kMaxDepth is malformed). Time and memory grow in
// proportion to the text's length.
RegistryParseResult ParseRegistryText(std::string_view text);

// The REGEDIT4 text of a tree: keys in order of their lower-case names, values in the order they were first
// set. A key is written when it has values or no subkeys; its parents are implied by its path.
std::string FormatRegistryText(const RegistryTree& tree);
