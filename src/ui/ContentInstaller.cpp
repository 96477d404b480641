// The content installer over minizip's reader.
#include "ui/ContentInstaller.h"

#include "platform/Files.h"

#include <ioapi.h>
#include <unzip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Unpacks a ZIP archive entry by entry. ExtractArchive checks each entry's name as text, then
// checks where the target really lies on disk, and only then hands it to WriteEntry, which makes
// folders or pulls the data through a reader callback chunk by chunk. An entry that fails a step
// is counted as skipped and the walk goes on with the next one. Paths are brought to backslashes
// before they are split or written, because the folder helpers cut at that character alone.
constexpr std::size_t kMaxEntryName = 255;
constexpr std::size_t kChunk = 64 * 1024;

std::string WithBackslashes(std::string path)
{
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    // A leading separator would name the root of the drive; with the dot in front, "\data\x"
    // becomes ".\data\x", below the current folder.
    if (!path.empty() && path.front() == '\\') {
        path.insert(path.begin(), '.');
    }
    return path;
}

// The real location `path` names for writing, with every link along its existing part followed.
std::filesystem::path RealWriteLocation(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = ResolvePath(path, PathAccess::Write);
    // weakly_canonical resolves the part of the path that exists and appends the rest as it
    // stands, so a file that is still to be created can be checked too.
    std::filesystem::path real =
        std::filesystem::weakly_canonical(std::filesystem::absolute(resolved, error), error);
    // An empty path reports the failure; StaysInside then refuses the target.
    return error ? std::filesystem::path() : real;
}

// True when `target` stays inside `root` once the links on disk are followed.
bool StaysInside(const std::string& root, const std::string& target)
{
    const std::filesystem::path realRoot = RealWriteLocation(root);
    const std::filesystem::path realTarget = RealWriteLocation(target);
    if (realRoot.empty() || realTarget.empty()) {
        return false;
    }
    // Whole path components are compared, not characters: "data\fishes\a" is not inside
    // "data\fish", although the text begins alike.
    auto r = realRoot.begin();
    auto t = realTarget.begin();
    for (; r != realRoot.end(); ++r, ++t) {
        if (r->empty()) {
            continue; // a trailing separator of the root
        }
        if (t == realTarget.end() || *r != *t) {
            return false;
        }
    }
    // Something must be left after the root's components, so the root itself does not count as
    // inside.
    return t != realTarget.end();
}

// Cuts at backslashes only, so the path must have gone through WithBackslashes. A bare file name
// has no parent and gives an empty string.
std::string ParentOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

} // namespace

std::string BaseName(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        return path;
    }
    // With the dot at index 0, dot - 1 would wrap round to the largest value and search the whole
    // string, hence the separate case.
    const std::size_t separator = dot == 0 ? std::string::npos : path.find_last_of("\\/", dot - 1);
    const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
    // For "packs\shark.fish" start is 6 and dot is 11, which gives "shark". For "packs\.fish" both
    // are 6, and ".fish" is returned whole.
    if (dot > start) {
        return path.substr(start, dot - start);
    }
    return path.substr(start);
}

namespace {

// Windows's device names, which name the device in every folder, in any case, and with any extension or
// trailing dots and spaces ("nul.txt", "CON .log").
bool IsDeviceName(std::string_view component)
{
    std::string base(component.substr(0, component.find('.')));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    for (char& c : base) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (base == device) {
            return true;
        }
    }
    // COM1 ... COM9 and LPT1 ... LPT9, and the superscript digits (UTF-8) that Windows takes for them too.
    if (base.size() >= 4 && (base.starts_with("COM") || base.starts_with("LPT"))) {
        const std::string_view number = std::string_view(base).substr(3);
        return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
               number == "\xC2\xB2" || number == "\xC2\xB3";
    }
    return false;
}

// A component that is not what Windows would make of it: it would drop trailing dots and spaces (so "a."
// and "a" name the same file, and ". ." is the folder itself), and refuses characters that are no part of
// a name. A ':' would name a drive or a file's stream.
bool IsPortableComponent(std::string_view component)
{
    if (component.empty()) {
        return true; // a trailing separator: the entry is a folder
    }
    if (component.back() == '.' || component.back() == ' ' || IsDeviceName(component)) {
        return false;
    }
    return std::none_of(component.begin(), component.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr;
    });
}

} // namespace

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxEntryName || name.find('\0') != std::string::npos) {
        return false;
    }
    if (name.front() == '/' || name.front() == '\\') {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("\\/", start);
        const std::string_view component =
            std::string_view(name).substr(start, (end == std::string::npos ? name.size() : end) - start);
        if (!IsPortableComponent(component)) {
            return false; // ".." among them, as it ends in a dot
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

void ContentInstaller::MakeFolders(const std::string& path)
{
    const std::string normal = WithBackslashes(path);
    // Goes from left to right so that each parent exists before its child: "data\fish\shark\"
    // makes "data", "data\fish" and "data\fish\shark". Text after the last separator is taken for
    // a file name and makes no folder.
    for (std::size_t cut = normal.find('\\'); cut != std::string::npos; cut = normal.find('\\', cut + 1)) {
        if (cut == 0) {
            continue;
        }
        const std::string folder = normal.substr(0, cut);
        if (!DirectoryExists(folder.c_str())) {
            CreateDirectory(folder.c_str(), nullptr);
        }
    }
}

bool ContentInstaller::WriteEntry(const std::string& path, const EntryReader& data, bool folder)
{
    const std::string normal = WithBackslashes(path);
    if (folder) {
        MakeFolders(normal);
        return true;
    }
    const std::string parent = ParentOf(normal);
    if (!parent.empty() && !DirectoryExists(parent.c_str())) {
        return false; // files go only into folders the archive (or the disk) provides
    }
    // The data goes to a file beside the target first, so a damaged entry leaves a file it would replace
    // as it was. Its name is short, so an entry name of any allowed length fits beside it; a leftover of
    // that name, or a link, is removed rather than written through.
    const std::string partial = parent.empty() ? std::string(".unpacking") : parent + "\\.unpacking";
    DeleteFile(partial.c_str());
    std::FILE* file = OpenFile(partial.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::vector<unsigned char> buffer(kChunk);
    bool good = true;
    for (;;) {
        const long n = data(buffer.data(), buffer.size());
        if (n < 0) {
            good = false;
            break;
        }
        if (n == 0) {
            break;
        }
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), file) != static_cast<std::size_t>(n)) {
            good = false;
            break;
        }
    }
    good = std::fclose(file) == 0 && good;
    good = good && MoveFileEx(partial.c_str(), normal.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!good) {
        DeleteFile(partial.c_str());
    }
    return good;
}

// Wraps the memory block in a reader that copies at most room bytes per call and moves offset
// along; once offset equals size it returns 0, which ends the loop of the other overload.
bool ContentInstaller::WriteEntry(const std::string& path, const void* data, std::size_t size, bool folder)
{
    std::size_t offset = 0;
    return WriteEntry(
        path,
        [&](void* buffer, std::size_t room) -> long {
            const std::size_t n = std::min(room, size - offset);
            std::memcpy(buffer, static_cast<const unsigned char*>(data) + offset, n);
            offset += n;
            return static_cast<long>(n);
        },
        folder);
}

ExtractResult ContentInstaller::ExtractArchive(const std::string& archive, const std::string& folder,
                                               const std::function<bool()>& keepGoing)
{
    ExtractResult result;
    // Every entry's name is looked for in its folder before it is written.
    const FolderListingScope listings;
    const auto goOn = [&] {
        if (keepGoing && !keepGoing()) {
            result.interrupted = true;
        }
        return !result.interrupted;
    };
    const std::string real = ResolvePath(archive, PathAccess::Read);
    zlib_filefunc64_def io;
    fill_fopen64_filefunc(&io);
    io.zopen64_file = [](voidpf, const void* name, int mode) -> voidpf {
        if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
            return nullptr;
        }
        return OpenRegularFileForReading(static_cast<const char*>(name));
    };
    unzFile zip = unzOpen2_64(real.c_str(), &io);
    if (zip == nullptr) {
        return result;
    }
    if (unzGoToFirstFile(zip) != UNZ_OK) {
        unzClose(zip);
        return result;
    }
    result.opened = true;
    unz_global_info64 directory{};
    if (unzGetGlobalInfo64(zip, &directory) == UNZ_OK && directory.number_entry > kMaxArchiveEntries &&
        directory.number_entry != 0xFFFF) {
        result.tooMany = true;
        unzClose(zip);
        return result;
    }
    unsigned long long unpacked = 0; // what the entries written so far declared, which bounds their data
    // Counted as they come too: the count in the archive's directory may say "unknown" (0xFFFF).
    int entries = 0;
    do {
        if (!goOn()) {
            break;
        }
        if (++entries > kMaxArchiveEntries) {
            result.tooMany = true;
            break;
        }
        unz_file_info info;
        std::array<char, kMaxEntryName + 1> nameBuffer{};
        if (unzGetCurrentFileInfo(zip, &info, nameBuffer.data(), kMaxEntryName, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            ++result.skipped;
            continue;
        }
        const std::string name(nameBuffer.data());
        if (info.size_filename > kMaxEntryName || name.size() != info.size_filename ||
            !IsSafeEntryName(name)) {
            ++result.skipped;
            continue;
        }
        const std::string target = folder + "\\" + name;
        if (!StaysInside(folder, target)) {
            ++result.skipped;
            continue;
        }
        const bool isFolder = info.compression_method == 0;
        if (isFolder) {
            WriteEntry(target, nullptr, 0, true);
            ++result.folders;
            continue;
        }
        // The entry's size as its header declares it; data that ends early or runs on is damaged, and so is
        // data whose checksum (checked when the entry is closed at its end) does not match.
        const unsigned long long declared = info.uncompressed_size;
        if (declared > kMaxEntryBytes) {
            ++result.skipped;
            ++result.tooLarge;
            continue;
        }
        if (unpacked + declared > kMaxArchiveBytes) {
            result.overTotal = true;
            break;
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            ++result.skipped;
            continue;
        }
        unpacked += declared;
        unsigned long long total = 0;
        bool closed = false;
        const bool written = WriteEntry(
            target,
            [&](void* buffer, std::size_t size) -> long {
                if (!goOn()) {
                    return -1;
                }
                const int n = unzReadCurrentFile(zip, buffer, static_cast<unsigned>(size));
                if (n < 0) {
                    return -1;
                }
                total += static_cast<unsigned>(n);
                if (n == 0) {
                    closed = true;
                    return unzCloseCurrentFile(zip) == UNZ_OK && total == declared ? 0 : -1;
                }
                return total > declared ? -1 : n;
            },
            false);
        if (!closed) {
            unzCloseCurrentFile(zip);
        }
        if (result.interrupted) {
            break;
        }
        if (written) {
            ++result.files;
        } else {
            ++result.skipped;
        }
    } while (unzGoToNextFile(zip) == UNZ_OK);
    unzClose(zip);
    return result;
}
