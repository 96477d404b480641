#include "app/Startup.h"

#include <string>

#include "datafile/DataFilePath.h"
#include "log/TraceLog.h"
#include "platform/Files.h"

namespace {

std::string ResolveThroughFileLayer(const char* path, bool forWriting)
{
    return ResolvePath(path, forWriting ? PathAccess::Write : PathAccess::Read);
}

} // namespace

void PrepareProcess()
{
    SetDataFilePathResolver(&ResolveThroughFileLayer);
    SetLogFolder(DefaultLogFolder());
    SetCurrentDirectory(ProgramFolder().c_str());
}
