// The test-side places that only exist on one system: things that are there but are no regular file (to
// check that loaders refuse them without waiting on them), a device that refuses every write, and setting an
// environment variable. One implementation file per system, chosen by the build (SystemFilesPosix.cpp,
// SystemFilesWindows.cpp).
#pragma once

#include <string>
#include <vector>

namespace aq_test {

// Paths that exist and name no regular file: a reader that waited on one of them would hang. On Linux a FIFO
// is made at `fifoPath` (and /dev/zero comes along); Windows has no FIFO in folders, only the null device.
std::vector<std::string> NonRegularFiles(const std::string& fifoPath);

// Paths that open for writing and fail every write (/dev/full); none where the system has no such device.
std::vector<std::string> FullDevices();

// Sets (or, with null, removes) an environment variable of this process.
void SetEnvironment(const char* name, const char* value);

} // namespace aq_test
