// Playlist: the music files to play, in list order, with the random-order flag and the entry playing now.
// Kept in mp3.cfg, a checked text ("ORVT") file: #BOOL random, #INT count, then one #STRING per path.
#pragma once

#include <optional>
#include <string>
#include <vector>

class Playlist {
public:
    // Paths longer than this are cut on appending (the file form keeps no more).
    static constexpr std::size_t kMaxPath = 255;

    // Replaces the list with the file's: random, count, then up to count paths in order; current becomes
    // none. A missing file leaves an empty list (the failed reads are logged in OrvFile.tra); a file that
    // ends before its count keeps the paths it holds.
    void Load(const char* path);
    // Writes random, count and every path in order. The file is replaced only once the whole list is on
    // disk: on failure the previous file stays and false is returned. Where the program folder is
    // read-only the file goes to the user folder.
    bool Save(const char* path) const;

    void Clear();
    void Append(const char* path);
    // Removes the first entry equal to `path` (exactly); current becomes none if it was that entry.
    void Remove(const char* path);

    // The next file to play, or null for an empty list. In random order one entry chosen by the C runtime's
    // generator, seeded from the tick count (the position is left alone); otherwise the entry after the
    // current one, the first after the last and at the start. The text stays valid until the list changes.
    const char* NextTrack();

    bool random = false;
    const std::vector<std::string>& Entries() const { return entries_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    // The index of the entry playing, none after loading and clearing.
    std::optional<std::size_t> Current() const { return current_; }

private:
    std::vector<std::string> entries_;
    std::optional<std::size_t> current_;
};
