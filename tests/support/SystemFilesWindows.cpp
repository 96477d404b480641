// SystemFiles.h on Windows: the null device, which opens as a character device, and no full device.
#include "support/SystemFiles.h"

#include <cstdlib>

namespace aq_test {

std::vector<std::string> NonRegularFiles(const std::string& /*fifoPath*/)
{
    return {"NUL"};
}

std::vector<std::string> FullDevices()
{
    return {};
}

void SetEnvironment(const char* name, const char* value)
{
    ::_putenv_s(name, value != nullptr ? value : "");
}

} // namespace aq_test
