/*
 * Installs a resolver that hands data file paths to ResolvePath, asking for read or write access
 * as the caller intends.
 */
#include "FileLayerPaths.h"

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
