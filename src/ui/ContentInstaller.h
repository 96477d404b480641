// Unpacking fish kinds and scenes from ZIP archives (extension "fish" or "scene") into the content folders.
// Archives are outside input: an entry is skipped when its name is absolute, carries a drive letter, holds a
// ".." component, is longer than 255 bytes, or would land outside the destination through a link that is
// already on disk. Entries are streamed in chunks, so a size an entry merely claims costs no memory, and what
// an archive may write is bounded: no loader reads a file over kMaxDataFileBytes, so a larger entry is of no
// use, a small archive of highly compressed entries must not fill the disk, and one of countless empty
// entries must not fill its folder.
#pragma once

#include "datafile/FileBytes.h"

#include <cstddef>
#include <functional>
#include <string>

// The most one entry may unpack: the largest file any loader reads (images are smaller still).
inline constexpr unsigned long long kMaxEntryBytes = kMaxDataFileBytes;
// The most one archive may unpack in all, sixteen times the largest shipped scene.
inline constexpr unsigned long long kMaxArchiveBytes = 256ull << 20;
// The most entries (files and folders) one archive may hold: a fish kind or scene has a few dozen files, and
// the largest folder the installation is measured with (bench/ui/ArchiveBench.cpp) 12,000.
inline constexpr int kMaxArchiveEntries = 16384;

// The part of `path` between its last "\" or "/" before its last "." and that "."; the whole path when it
// has no "."; the text after the separator when the part before the "." is empty.
std::string BaseName(const std::string& path);

// What an extraction did, for the caller's log and the tests.
struct ExtractResult {
    bool opened = false;      // the archive could be read as a ZIP file
    int folders = 0;          // folder entries (stored without compression) handled
    int files = 0;            // files written
    int skipped = 0;          // entries left out: unsafe names, missing folders, unreadable or damaged data,
                              // and those over kMaxEntryBytes
    int tooLarge = 0;         // of the skipped, the entries over kMaxEntryBytes
    bool overTotal = false;   // stopped before the entry that would have taken the archive over
                              // kMaxArchiveBytes
    bool tooMany = false;     // stopped at the entry past kMaxArchiveEntries
    bool interrupted = false; // stopped because the caller's check said so
};

// Fills up to `size` bytes of `buffer` with an entry's next bytes; returns how many (0 at its end) or -1
// when its data is damaged.
using EntryReader = std::function<long(void* buffer, std::size_t size)>;

// The installer holds no data of its own; one is made for each installation.
class ContentInstaller {
public:
    // Unpacks every entry of `archive` below `folder` (a content path such as "data\fish"): entries stored
    // without compression are folder entries (only the folders along their path are made), the others are
    // files, written only into folders that exist. Nothing happens when the archive cannot be opened, or is
    // no regular file (a FIFO is never waited on). `keepGoing`, when given, is asked before every entry and
    // between the chunks of one; once it answers false the extraction stops and the entry it was writing is
    // not kept. Entries are written whole or not at all, so a stop leaves only whole files.
    ExtractResult ExtractArchive(const std::string& archive, const std::string& folder,
                                 const std::function<bool()>& keepGoing = nullptr);

    // With `folder`: MakeFolders(path). Otherwise writes what `data` gives as the file at `path` (its
    // folders must exist), replacing a file there only once the whole data is written: data that turns out
    // damaged leaves the path as it was. "/" in the path becomes "\"; a path starting with "\" gets a "."
    // in front. True when the folders or the whole file were written.
    bool WriteEntry(const std::string& path, const EntryReader& data, bool folder);
    // The same for data held in memory.
    bool WriteEntry(const std::string& path, const void* data, std::size_t size, bool folder);

    // For every "\" (or "/") in `path`, creates the folder named by the text before it; folders that exist
    // or cannot be made are passed over. A path ending in a separator thus makes its last folder too.
    void MakeFolders(const std::string& path);
};

// True when `name` (a ZIP entry name) may be unpacked on every system: not empty, at most 255 bytes, not
// absolute ("/" and "\" both separate), and no component that Windows reads as something else: ".." or
// any other ending in a dot or a space, a drive letter or stream (":"), a device name (CON, NUL, COM1 ...,
// in any case and with any extension), or a character that Windows refuses in names.
bool IsSafeEntryName(const std::string& name);
