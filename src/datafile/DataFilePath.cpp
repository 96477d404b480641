// The process-wide path resolver of the data file classes.
#include "datafile/DataFilePath.h"

#include "platform/Files.h"

namespace {
// Null means that paths are used as given. Access is not locked, so install a resolver before
// other threads open files.
DataFilePathResolver g_resolver = nullptr;

std::string ResolveThroughFileLayer(const char* path, bool forWriting)
{
    return ResolvePath(path, forWriting ? PathAccess::Write : PathAccess::Read);
}
} // namespace

void SetDataFilePathResolver(DataFilePathResolver resolver)
{
    g_resolver = resolver;
}

std::string ResolveDataFilePath(const char* path, bool forWriting)
{
    // Tested first because building a std::string from null is undefined; the resolver therefore
    // never receives null.
    if (!path) {
        return {};
    }
    return g_resolver ? g_resolver(path, forWriting) : std::string(path);
}

void UseFileLayerForDataFiles()
{
    SetDataFilePathResolver(&ResolveThroughFileLayer);
}
