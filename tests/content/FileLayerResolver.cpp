// The data file path resolver of the content tests: the program's file layer, as the application installs
// it ("\" separators, letter case, the user overlay).
#include "ContentFiles.h"
#include "datafile/DataFilePath.h"
#include "platform/Files.h"

namespace {

std::string ResolveThroughFileLayer(const char* path, bool forWriting)
{
    return ResolvePath(path, forWriting ? PathAccess::Write : PathAccess::Read);
}

} // namespace

void UseFileLayerForDataFiles()
{
    SetDataFilePathResolver(&ResolveThroughFileLayer);
}
void StopUsingFileLayerForDataFiles()
{
    SetDataFilePathResolver(nullptr);
}
