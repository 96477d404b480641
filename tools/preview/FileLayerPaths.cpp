#include "FileLayerPaths.h"

#include <algorithm>
#include <string>

#include "datafile/DataFilePath.h"

namespace {

// Content paths join folders with "\". The generated content names its files with their exact letter
// case, so turning the separators round is all a preview needs.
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
