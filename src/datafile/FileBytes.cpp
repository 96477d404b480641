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
