// The data file path resolver of the content tests: "\" separators become "/". The generated content names
// its files with their exact letter case, so this is all the file layer would do for it.
#include <algorithm>

#include "ContentFiles.h"
#include "datafile/DataFilePath.h"

namespace {

std::string ResolveSeparators(const char* path, bool)
{
    std::string resolved(path);
    std::replace(resolved.begin(), resolved.end(), '\\', '/');
    return resolved;
}

} // namespace

void UseFileLayerForDataFiles()
{
    SetDataFilePathResolver(&ResolveSeparators);
}
void StopUsingFileLayerForDataFiles()
{
    SetDataFilePathResolver(nullptr);
}
