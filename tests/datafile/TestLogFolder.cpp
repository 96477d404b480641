// Points the trace logs of this test program at a temporary folder of its own before any test runs, so that
// tests never write log files into the folder they were started from, and test processes running side by
// side never read each other's lines.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "log/TraceLog.h"

namespace {

struct LogFolderForThisProcess {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("aq_datafile_test_logs_" + std::to_string(::getpid()));

    LogFolderForThisProcess()
    {
        std::filesystem::create_directories(folder);
        SetLogFolder(folder.string());
    }
    ~LogFolderForThisProcess()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const LogFolderForThisProcess g_logFolder;

} // namespace
