// The playlist's edits, its order of play and its mp3.cfg form.
#include "config/Playlist.h"

#include <algorithm>

#include "config/SafeSave.h"
#include "datafile/DataTypes.h"
#include "datafile/TypedTextFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

// Reads mp3.cfg's records into `random` and `entries`; Whole when the file held them all.
SettingsFileRead ReadPlaylist(const std::string& path, bool& random, std::vector<std::string>& entries)
{
    TypedTextFile file;
    if (file.Open(path.c_str(), 1) != 0) {
        // Every read fails on a file that did not open, and each failure is logged.
        file.ReadBool(&random, 1);
        int none = 0;
        file.ReadInt(&none, 1);
        return GetFileAttributes(path.c_str()) == INVALID_FILE_ATTRIBUTES ? SettingsFileRead::Missing
                                                                          : SettingsFileRead::NotWhole;
    }
    if (file.ReadBool(&random, 1) == nullptr) {
        return SettingsFileRead::NotWhole;
    }
    int count = 0;
    if (file.ReadInt(&count, 1) == nullptr) {
        return SettingsFileRead::NotWhole;
    }
    // A count of zero or less reads as an empty list and still counts as Whole. Entries read
    // before a failing record stay in `entries`, so NotWhole can come with the first part of a
    // list.
    for (int i = 0; i < count; ++i) {
        char text[kMaxText + 1] = {};
        if (file.ReadString(text, sizeof text) == nullptr) {
            return SettingsFileRead::NotWhole;
        }
        entries.emplace_back(text);
    }
    file.Close();
    return SettingsFileRead::Whole;
}

// How a file at `realPath` reads as mp3.cfg.
SettingsFileRead ReadBack(const std::string& realPath)
{
    bool random = false;
    std::vector<std::string> entries;
    return ReadPlaylist(realPath, random, entries);
}

// Takes out of `from` the first entry equal to each of `taken` that it holds; returns what is left.
std::vector<std::string> Without(std::vector<std::string> from, const std::vector<std::string>& taken)
{
    // Each element of `taken` removes one occurrence at most, so duplicates are counted rather
    // than wiped out: {a, a, b} without {a} leaves {a, b}. The order of the rest is kept.
    for (const std::string& entry : taken) {
        const auto found = std::find(from.begin(), from.end(), entry);
        if (found != from.end()) {
            from.erase(found);
        }
    }
    return from;
}

} // namespace

SettingsFileRead Playlist::Load(const char* path)
{
    Clear();
    const SettingsFileRead found =
        ReadPlaylist(path ? ResolvePath(path, PathAccess::Read) : std::string(), random, entries_);
    current_.reset();
    // The snapshot of what was read, taken even when the file was not whole. Save and Merged
    // measure this process's edits against it.
    base_ = Stored{random, entries_};
    return found;
}

// Replays this process's edits since `base_` on the list now on disk. With base {a, b}, own list
// {b, c} and disk {a, b, d}, the removal of a leaves {b, d} and the addition of c gives {b, d, c}.
// A mere reordering is not an edit here, so the disk's order stands.
Playlist::Stored Playlist::Merged(const Stored& onDisk) const
{
    Stored merged = onDisk;
    merged.entries = Without(std::move(merged.entries), Without(base_.entries, entries_));
    for (const std::string& added : Without(entries_, base_.entries)) {
        merged.entries.push_back(added);
    }
    if (random != base_.random) {
        merged.random = random;
    }
    return merged;
}

bool Playlist::Save(const char* path)
{
    // With no edits since the snapshot nothing is written, and even a null path succeeds.
    if (Stored{random, entries_} == base_) {
        return true;
    }
    if (path == nullptr) {
        return false;
    }
    Stored written;
    const bool saved =
        SaveReplacing(path, ReadBack, [this, path, &written](const std::string& temporaryPath) {
            // The list as Load would find it now: what another process saved since this one loaded.
            Stored onDisk;
            ReadPlaylist(ResolvePath(path, PathAccess::Read), onDisk.random, onDisk.entries);
            // An unchanged disk list is replaced by the own list as it stands, including its
            // order; only a changed one needs the merge.
            written = onDisk == base_ ? Stored{random, entries_} : Merged(onDisk);
            {
                TypedTextFile file;
                if (file.Open(temporaryPath.c_str(), 2) != 0) {
                    return false;
                }
                file.WriteBool(&written.random);
                const int count = static_cast<int>(written.entries.size());
                file.WriteInt(&count);
                for (const std::string& entry : written.entries) {
                    file.WriteString(entry.c_str());
                }
                file.Close();
            }
            // Complete when every record reads back (the texts themselves may differ: a quote is stored as
            // "'").
            Stored readBack;
            return ReadPlaylist(temporaryPath, readBack.random, readBack.entries) ==
                       SettingsFileRead::Whole &&
                   readBack.random == written.random && readBack.entries.size() == written.entries.size();
        });
    // The members change only after a successful save. A failure leaves `base_` alone, so the next
    // Save still sees the same edits.
    if (saved) {
        if (written.entries != entries_) {
            entries_ = written.entries;
            // The merge may have moved entries, so the old index could name another track.
            current_.reset();
        }
        random = written.random;
        base_ = written;
    }
    return saved;
}

// Leaves `random` and `base_` untouched, so a Save after it sees the emptied list as removals.
void Playlist::Clear()
{
    entries_.clear();
    current_.reset();
}

void Playlist::Append(const char* path)
{
    std::string entry = path ? path : "";
    if (entry.size() > kMaxPath) {
        entry.resize(kMaxPath);
    }
    entries_.push_back(std::move(entry));
}

void Playlist::Remove(const char* path)
{
    if (path == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i] != path) {
            continue;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        // The index follows its track: with track 2 current, removing entry 0 makes it 1. If the
        // current track itself goes, play in order restarts at entry 0.
        if (current_) {
            if (*current_ == i) {
                current_.reset();
            } else if (*current_ > i) {
                --*current_;
            }
        }
        return;
    }
}

// The returned pointer belongs to the entry and lasts only while that entry is unchanged. `avoid`
// matters only in random play, where null also means that every entry is avoided. Random picks
// leave `current_` alone, so play in order later resumes from its own position.
const char* Playlist::NextTrack(std::span<const std::string> avoid)
{
    if (entries_.empty()) {
        return nullptr;
    }
    if (random) {
        std::vector<std::size_t> candidates;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (std::find(avoid.begin(), avoid.end(), entries_[i]) == avoid.end()) {
                candidates.push_back(i);
            }
        }
        if (candidates.empty()) {
            return nullptr;
        }
        if (!orderSeeded_) {
            // Seeded once, since reseeding at every pick would repeat the draw within one clock
            // tick.
            order_.Seed(GetTickCount());
            orderSeeded_ = true;
        }
        // The draw picks among candidates, not entries: with {a, b, c} avoiding b, candidates are
        // {0, 2}, and a draw of 5 gives 5 % 2 = 1, hence c.
        return entries_[candidates[static_cast<std::size_t>(order_.Next()) % candidates.size()]].c_str();
    }
    // Three entries play as 0, 1, 2, 0; an unset index also starts at 0.
    current_ = current_ && *current_ + 1 < entries_.size() ? *current_ + 1 : 0;
    return entries_[*current_].c_str();
}
