// The process's command line, read back from the kernel's record of its arguments.
#include "platform/System.h"

#include <fstream>
#include <iterator>

// Rebuilds one command line from the NUL-separated arguments in /proc/self/cmdline. The text is
// built on the first call and kept in a static, so the returned pointer stays valid for later
// calls.
LPCSTR GetCommandLine()
{
    static const std::string line = [] {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        std::size_t start = 0;
        while (start < raw.size()) {
            std::size_t end = raw.find('\0', start);
            // A last argument without its closing NUL runs to the end.
            if (end == std::string::npos) {
                end = raw.size();
            }
            arguments.push_back(raw.substr(start, end - start));
            start = end + 1;
        }
        return JoinCommandLine(arguments);
    }();
    return line.c_str();
}
