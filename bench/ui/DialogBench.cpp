// The real GTK dialogs (needs an X server): the time from DialogBoxParam to the dialog's first paint and
// back out, and the CPU an open dialog costs per second while its modal loop waits (no preview drawn).
#include "platform/Dialogs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// Opens dialogs modally with callbacks that close them again, so DialogBoxParam returns without a
// user and a benchmark loop can repeat it. One callback ends the dialog at its first paint, which
// makes the iteration time itself the result. The other samples CPU and wall time at two timers
// and adds the differences to g_idle, from which the benchmark computes its counter after the
// loop.
constexpr UINT_PTR kEndTimer = 5;

INT_PTR EndAtFirstPaint(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_PAINT) {
        ValidateRect(dialog, nullptr);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    // TRUE for WM_INITDIALOG leaves the initial focus to the dialog manager; FALSE leaves other
    // messages to their default handling.
    return message == WM_INITDIALOG;
}

double CpuSeconds();

// Measures between a timer half a second after opening and one two seconds later.
struct IdleWindow {
    double cpu = 0.0;
    std::chrono::steady_clock::time_point wall;
    double cpuSpent = 0.0;
    double wallSpent = 0.0;
};
IdleWindow g_idle;
constexpr UINT_PTR kStartTimer = 6;

INT_PTR EndByTimer(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        SetTimer(dialog, kStartTimer, 500, nullptr);
        SetTimer(dialog, kEndTimer, 2500, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER && wParam == kStartTimer) {
        // Timers repeat, so without this the start sample would be retaken every 500 ms and the
        // window would shrink.
        KillTimer(dialog, kStartTimer);
        g_idle.cpu = CpuSeconds();
        g_idle.wall = std::chrono::steady_clock::now();
        return TRUE;
    }
    if (message == WM_TIMER && wParam == kEndTimer) {
        g_idle.cpuSpent += CpuSeconds() - g_idle.cpu;
        g_idle.wallSpent +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - g_idle.wall).count();
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

double CpuSeconds()
{
    // User plus system time of the whole process, so work on other threads counts too.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void BM_OpenToFirstPaint(benchmark::State& state, WORD id)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X server");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(DialogBoxParam(nullptr, MAKEINTRESOURCE(id), nullptr, EndAtFirstPaint, 0));
    }
}
BENCHMARK_CAPTURE(BM_OpenToFirstPaint, settings107, 107)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_OpenToFirstPaint, playlist117, 117)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IdleDialogCpu(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X server");
        return;
    }
    // The totals are global and would otherwise carry over when the benchmark runs again.
    g_idle = IdleWindow{};
    for (auto _ : state) {
        DialogBoxParam(nullptr, MAKEINTRESOURCE(107), nullptr, EndByTimer, 0);
    }
    // For example, 0.03 s of CPU over three windows of 2 s gives 5 ms per second.
    state.counters["cpu_ms_per_s"] = 1000.0 * g_idle.cpuSpent / g_idle.wallSpent;
}
BENCHMARK(BM_IdleDialogCpu)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
