// soak.sh's hand on the settings dialog: waits for the settings dialog of process PID to be mapped, then
// clicks its Run button (1063) through XTest, which saves, closes the dialog and starts the saver again.
// Prints the seconds it waited for the dialog; exits 1 when no dialog came within the timeout.
// Usage: soak_press_run PID [timeout seconds, default 60]
#include "platform/x11/XTestInput.h"
#include "res/DialogTemplates.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PID [timeout seconds]\n", argv[0]);
        return 2;
    }
    const long pid = std::atol(argv[1]);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 60);
    const DialogTemplate& dialog = *FindDialogTemplate(107);
    const RECT client = DialogUnitsToPixels(0, 0, dialog.cx, dialog.cy);
    RECT run{};
    for (const DialogItem& item : dialog.items) {
        if (item.id == 1063) {
            run = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
        }
    }
    while (std::chrono::steady_clock::now() < end) {
        for (const TestWindowInfo& w : ListProcessWindows(pid)) {
            // The dialog's frame may be wider than its template (room for a scroll bar at its right), but
            // its buttons keep their places from the left.
            if (w.mapped && w.width >= client.right && w.width < client.right * 2 &&
                w.height >= client.bottom && w.height < client.bottom * 2) {
                // Let the dialog finish its first frames, then arrive by way of a neighbouring pixel so
                // that the button sees the pointer enter.
                std::this_thread::sleep_for(std::chrono::seconds(2));
                const int x = w.x + static_cast<int>(run.left + run.right) / 2;
                const int y = w.y + static_cast<int>(run.top + run.bottom) / 2;
                SynthesizePointerMove(x + 3, y + 3);
                SynthesizePointerMove(x, y);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                SynthesizeButton(1, true);
                SynthesizeButton(1, false);
                std::printf("%.1f\n",
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "no settings dialog of process %ld\n", pid);
    return 1;
}
