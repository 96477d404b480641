// The playlist's edits, its order of play and its mp3.cfg form.
#include "config/Playlist.h"

#include <cstdlib>

#include "config/SafeSave.h"
#include "datafile/DataTypes.h"
#include "datafile/TypedTextFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

// Reads mp3.cfg's records into `random` and `entries`; false when the file did not hold them all.
bool ReadPlaylist(const std::string& path, bool& random, std::vector<std::string>& entries)
{
    TypedTextFile file;
    if (file.Open(path.c_str(), 1) != 0) {
        // Every read fails on a file that did not open, and each failure is logged.
        file.ReadBool(&random, 1);
        int none = 0;
        file.ReadInt(&none, 1);
        return false;
    }
    file.ReadBool(&random, 1);
    int count = 0;
    if (file.ReadInt(&count, 1) == nullptr) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        char text[kMaxText + 1] = {};
        if (file.ReadString(text, sizeof text) == nullptr) {
            return false;
        }
        entries.emplace_back(text);
    }
    file.Close();
    return true;
}

} // namespace

void Playlist::Load(const char* path)
{
    Clear();
    ReadPlaylist(path ? ResolvePath(path, PathAccess::Read) : std::string(), random, entries_);
    current_.reset();
}

bool Playlist::Save(const char* path) const
{
    return SaveReplacing(path, [this](const std::string& temporaryPath) {
        {
            TypedTextFile file;
            if (file.Open(temporaryPath.c_str(), 2) != 0) {
                return false;
            }
            file.WriteBool(&random);
            const int count = Count();
            file.WriteInt(&count);
            for (const std::string& entry : entries_) {
                file.WriteString(entry.c_str());
            }
            file.Close();
        }
        // Complete when every record reads back (the texts themselves may differ: a quote is stored as "'").
        bool readRandom = false;
        std::vector<std::string> readEntries;
        return ReadPlaylist(temporaryPath, readRandom, readEntries) && readRandom == random &&
               readEntries.size() == entries_.size();
    });
}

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

const char* Playlist::NextTrack()
{
    if (entries_.empty()) {
        return nullptr;
    }
    if (random) {
        std::srand(GetTickCount());
        return entries_[static_cast<std::size_t>(std::rand()) % entries_.size()].c_str();
    }
    current_ = current_ && *current_ + 1 < entries_.size() ? *current_ + 1 : 0;
    return entries_[*current_].c_str();
}
