// Whole-file reads of data files, through the file layer's bounded reader of regular files.
#include "datafile/FileBytes.h"

#include "platform/Files.h"

bool LoadFileBytes(const std::string& path, FileBytes& out, int& systemError)
{
    out = FileBytes{};
    if (ReadRegularFile(path, kMaxDataFileBytes, out.data, systemError) != FileReadError::None) {
        return false;
    }
    out.size = out.data.size();
    return true;
}

std::size_t SkipByteOrderMark(const FileBytes& bytes, std::string_view magic)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    const std::string_view text(bytes.data.data(), bytes.size);
    return text.starts_with(kMark) && text.substr(kMark.size()).starts_with(magic) ? kMark.size() : 0;
}
