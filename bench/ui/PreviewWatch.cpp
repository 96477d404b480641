// Watches a running `aquarium /c` through the X server for settings_cpu.sh: waits for the settings dialog of
// process PID and for its preview (frame 1038) to show the aquarium and then to change, and prints the
// seconds from START_NS (the wall clock in ns when the program was started) to each of the three moments:
// "mapped drawn moving". Exits 1 when that does not happen within the timeout.
// Usage: settings_preview_watch PID START_NS [timeout seconds, default 120]
#include "platform/x11/XTestInput.h"
#include "res/DialogTemplates.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

struct Shot {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
};

double SecondsSince(long long startNs)
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return static_cast<double>(now - startNs) * 1e-9;
}

RECT PreviewArea()
{
    for (const DialogItem& item : FindDialogTemplate(107)->items) {
        if (item.id == 1038) {
            const RECT r = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
            return RECT{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4}; // inside the frame's border
        }
    }
    return RECT{};
}

std::size_t Colours(const Shot& s, const RECT& r)
{
    std::unordered_set<std::uint32_t> seen;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            seen.insert(s.pixels[static_cast<std::size_t>(y * s.width + x)]);
        }
    }
    return seen.size();
}

int Changed(const Shot& a, const Shot& b, const RECT& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * a.width + x);
            n += a.pixels[i] != b.pixels[i] ? 1 : 0;
        }
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PID START_NS [timeout seconds]\n", argv[0]);
        return 2;
    }
    const long pid = std::atol(argv[1]);
    const long long startNs = std::atoll(argv[2]);
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::seconds(argc > 3 ? std::atoi(argv[3]) : 120);
    const DialogTemplate& dialog = *FindDialogTemplate(107);
    const RECT client = DialogUnitsToPixels(0, 0, dialog.cx, dialog.cy);
    const RECT preview = PreviewArea();

    std::optional<TestWindowInfo> window;
    double mapped = 0.0;
    double drawn = 0.0;
    Shot first;
    Shot now;
    while (std::chrono::steady_clock::now() < end) {
        if (!window) {
            for (const TestWindowInfo& w : ListProcessWindows(pid)) {
                if (w.mapped && w.width == client.right && w.height == client.bottom) {
                    window = w;
                    mapped = SecondsSince(startNs);
                }
            }
        } else if (CaptureTestWindow(window->id, now.pixels, &now.width, &now.height) &&
                   now.width == client.right && now.height == client.bottom) {
            if (first.pixels.empty()) {
                // The device's window starts black; the aquarium drawn there has many colours.
                if (Colours(now, preview) > 200) {
                    drawn = SecondsSince(startNs);
                    first = now;
                }
            } else if (Changed(first, now, preview) > 500) {
                std::printf("%.3f %.3f %.3f\n", mapped, drawn, SecondsSince(startNs));
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "no moving preview of process %ld\n", pid);
    return 1;
}
