// The process-wide path resolver of the data file classes.
#include "datafile/DataFilePath.h"

namespace {
DataFilePathResolver g_resolver = nullptr;
} // namespace

void SetDataFilePathResolver(DataFilePathResolver resolver)
{
    g_resolver = resolver;
}

std::string ResolveDataFilePath(const char* path, bool forWriting)
{
    if (!path) {
        return {};
    }
    return g_resolver ? g_resolver(path, forWriting) : std::string(path);
}
