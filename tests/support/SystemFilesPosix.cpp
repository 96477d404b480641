// SystemFiles.h on Linux: a FIFO and the character devices of /dev.
#include "support/SystemFiles.h"

#include <sys/stat.h>

#include <cstdlib>

namespace aq_test {

std::vector<std::string> NonRegularFiles(const std::string& fifoPath)
{
    ::mkfifo(fifoPath.c_str(), 0600);
    return {fifoPath, "/dev/zero"};
}

std::vector<std::string> FullDevices()
{
    return {"/dev/full"};
}

void SetEnvironment(const char* name, const char* value)
{
    if (value == nullptr) {
        ::unsetenv(name);
    } else {
        ::setenv(name, value, 1);
    }
}

} // namespace aq_test
