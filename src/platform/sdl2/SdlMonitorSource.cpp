// Monitors from SDL's displays: one display device per SDL display, all attached; the one at the origin of
// the virtual screen (else the first) is primary. Without an X server the source is unavailable and the
// single-monitor answers are given.
#include "platform/sdl2/SdlBackends.h"
#include "platform/sdl2/SdlWindows.h"

#include <SDL2/SDL.h>

namespace {

// Holds its own reference on SDL's video subsystem, taken at the first question and given back in
// the destructor.
class SdlMonitorSource final : public MonitorSource {
public:
    ~SdlMonitorSource() override
    {
        if (started_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    bool Available() override { return Start() && SDL_GetNumVideoDisplays() > 0; }

    std::vector<DisplayDeviceInfo> Devices() override
    {
        std::vector<DisplayDeviceInfo> devices;
        if (!Start()) {
            return devices;
        }
        const int count = SDL_GetNumVideoDisplays();
        // Display 0 stays primary when no display has its corner at 0,0.
        int primary = 0;
        for (int i = 0; i < count; ++i) {
            SDL_Rect b;
            if (SDL_GetDisplayBounds(i, &b) == 0 && b.x == 0 && b.y == 0) {
                primary = i;
                break;
            }
        }
        for (int i = 0; i < count; ++i) {
            DisplayDeviceInfo d;
            const std::string n = std::to_string(i + 1);
            d.deviceName = "DISPLAY" + n;
            const char* name = SDL_GetDisplayName(i);
            d.description = std::string("X11 display ") + (name != nullptr ? name : n.c_str());
            d.monitorDescription = std::string("Monitor on ") + (name != nullptr ? name : n.c_str());
            d.stateFlags =
                DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (i == primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
            SDL_Rect b{};
            SDL_GetDisplayBounds(i, &b);
            // Right and bottom are exclusive: a display at x 1920 that is 1280 wide ends at 3200.
            d.bounds = RECT{b.x, b.y, b.x + b.w, b.y + b.h};
            SDL_Rect u{};
            // Without usable bounds from SDL the work area is the whole display.
            d.workArea =
                SDL_GetDisplayUsableBounds(i, &u) == 0 ? RECT{u.x, u.y, u.x + u.w, u.y + u.h} : d.bounds;
            SDL_DisplayMode mode{};
            if (SDL_GetCurrentDisplayMode(i, &mode) == 0) {
                // Formats of 24 or more significant bits are reported as 32, since SDL counts
                // RGB888 as 24; RGB565 stays 16. A refresh rate of 0 means SDL does not know it,
                // and 60 is reported.
                d.bitsPerPixel = SDL_BITSPERPIXEL(mode.format) >= 24 ? 32 : SDL_BITSPERPIXEL(mode.format);
                d.frequency = mode.refresh_rate > 0 ? static_cast<DWORD>(mode.refresh_rate) : 60;
            }
            devices.push_back(d);
        }
        return devices;
    }

private:
    // Tries once and remembers the outcome: after a failure the source stays unavailable for its
    // lifetime. At most one reference is taken, which matches the single quit in the destructor.
    bool Start()
    {
        if (!tried_) {
            tried_ = true;
            started_ = StartSdlVideo();
        }
        return started_;
    }

    bool tried_ = false;
    bool started_ = false;
};

} // namespace

std::unique_ptr<MonitorSource> CreateSdlMonitorSource()
{
    return std::make_unique<SdlMonitorSource>();
}
