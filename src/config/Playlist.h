// Playlist: the music files to play, in list order, with the random-order flag and the entry playing now.
// Kept in mp3.cfg, a checked text ("ORVT") file: #BOOL random, #INT count, then one #STRING per path.
#pragma once

#include "common/Random.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/SafeSave.h"

class Playlist {
public:
    // Paths longer than this are cut on appending (the file form keeps no more).
    static constexpr std::size_t kMaxPath = 255;

    // Replaces the list with the file's: random, count, then up to count paths in order; current becomes
    // none. A missing file leaves an empty list (the failed reads are logged in OrvFile.tra); a file that
    // ends before its count keeps the paths it holds. Returns what was found; the list as read is kept as
    // the base that Save tells this process's changes from.
    SettingsFileRead Load(const char* path);
    // Writes the list when it differs from the one last loaded or saved (random flag or entries), else
    // writes nothing. When the file on disk changed meanwhile (another process saved its list), that list
    // is the one written, with this process's removals and additions applied to it (each addition appended
    // in order, each removal taking the first equal entry) and the random flag this process set, if it
    // changed it; the merged list then becomes this list. The file is replaced only once the whole list is
    // on disk (a file that did not read whole is kept aside first): on failure the previous file stays and
    // false is returned. Where the program folder is read-only the file goes to the user folder.
    bool Save(const char* path);

    void Clear();
    void Append(const char* path);
    // Removes the first entry equal to `path` (exactly); current becomes none if it was that entry.
    void Remove(const char* path);

    // The next file to play, or null for an empty list. In random order one entry whose path is not in
    // `avoid` (null when every entry is), chosen by the list's own generator, which is seeded from the tick
    // count at the first choice only, so that choices in one millisecond differ; the position is left
    // alone. Otherwise the entry after the current one, the first after the last and at the start, whatever
    // `avoid` holds. The text stays valid until the list changes.
    const char* NextTrack(std::span<const std::string> avoid = {});

    bool random = false;
    const std::vector<std::string>& Entries() const { return entries_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    // The index of the entry playing, none after loading and clearing.
    std::optional<std::size_t> Current() const { return current_; }

private:
    struct Stored {
        bool random = false;
        std::vector<std::string> entries;
        bool operator==(const Stored&) const = default;
    };
    // This process's changes (from `base_` to the list now) applied to `onDisk`.
    Stored Merged(const Stored& onDisk) const;

    std::vector<std::string> entries_;
    Stored base_;
    std::optional<std::size_t> current_;
    RandomGenerator order_;
    bool orderSeeded_ = false;
};
