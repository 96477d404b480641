/*
 * Sets the process up in order: heap and file layer first, then the logs (off when no folder is
 * found), then the directory.
 */
#include "app/Startup.h"

#include "datafile/DataFilePath.h"
#include "log/TraceLog.h"
#include "platform/Files.h"
#include "platform/System.h"

void PrepareProcess()
{
    ReturnLargeBlocksWhenFreed();
    UseFileLayerForDataFiles();
    const std::string logFolder = DefaultLogFolder();
    if (logFolder.empty()) {
        SetLogsEnabled(false);
    } else {
        SetLogFolder(logFolder);
    }
    SetCurrentDirectory(ProgramFolder().c_str());
}
