/*
 * Makes three process-wide settings in a fixed order, the current directory last.
 */
#include "app/Startup.h"

#include "datafile/DataFilePath.h"
#include "log/TraceLog.h"
#include "platform/Files.h"

void PrepareProcess()
{
    UseFileLayerForDataFiles();
    SetLogFolder(DefaultLogFolder());
    SetCurrentDirectory(ProgramFolder().c_str());
}
