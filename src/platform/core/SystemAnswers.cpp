// The system services of platform/System.h that answer alike on every system: COM start-up, the platform
// version, and the joining rule of the command line.
#include "platform/System.h"

// The graphics and media backends start COM themselves where they need it.
HRESULT CoInitialize(LPVOID /*reserved*/)
{
    return S_OK;
}

void CoUninitialize() {}

// The NT family on every system: the saver never takes the 9x password path, which needs PASSWORD.CPL.
BOOL GetVersionEx(OSVERSIONINFO* info)
{
    if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) {
        return FALSE;
    }
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = '\0';
    return TRUE;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        if (i == 0 && arguments[i].find(' ') != std::string::npos) {
            line += '"' + arguments[i] + '"';
        } else {
            line += arguments[i];
        }
    }
    return line;
}
