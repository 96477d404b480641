// Points the trace logs of this test program at a temporary folder before any test runs, so that tests
// never write log files into the folder they were started from.
#include <filesystem>
#include <string>

#include "log/TraceLog.h"

namespace {

const bool g_logsRedirected = [] {
    const auto folder = std::filesystem::temp_directory_path() / "aq_datafile_test_logs";
    std::filesystem::create_directories(folder);
    SetLogFolder(folder.string());
    return true;
}();

} // namespace
