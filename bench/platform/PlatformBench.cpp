// Registry save time for 200 values, path resolution with a warm cache, and message queue throughput.
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/Registry.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path BenchFolder(const char* name)
{
    const fs::path p =
        fs::temp_directory_path() / (std::string("aq_bench_") + name + "_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}

void RegistrySave200Values(benchmark::State& state)
{
    const fs::path dir = BenchFolder("reg");
    SetRegistryFile((dir / "registry.reg").string());
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Orv\\Screensavers\\Fish", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                   nullptr);
    DWORD round = 0;
    for (auto _ : state) {
        ++round;
        for (DWORD i = 0; i < 200; ++i) {
            const DWORD v = i + round;
            RegSetValueEx(key, ("Value " + std::to_string(i)).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&v), 4);
        }
        benchmark::DoNotOptimize(RegFlushKey(key));
    }
    RegCloseKey(key);
    SetRegistryFile("");
    fs::remove_all(dir);
}
BENCHMARK(RegistrySave200Values)->Unit(benchmark::kMillisecond);

void ResolveWarmPath(benchmark::State& state)
{
    const fs::path dir = BenchFolder("paths");
    fs::create_directories(dir / "data" / "fish" / "Guppy");
    std::ofstream(dir / "data" / "fish" / "Guppy" / "fish.ob3") << "x";
    SetProgramFolder(dir.string());
    SetCurrentDirectory(dir.c_str());
    ResolvePath("DATA\\fish\\guppy\\FISH.oB3", PathAccess::Read);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ResolvePath("DATA\\fish\\guppy\\FISH.oB3", PathAccess::Read));
    }
    fs::remove_all(dir);
}
BENCHMARK(ResolveWarmPath);

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_USER ? static_cast<LRESULT>(wParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

void MessageQueuePostPeekDispatch(benchmark::State& state)
{
    WNDCLASS wc;
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "BenchClass";
    RegisterClass(&wc);
    HWND w =
        CreateWindowEx(0, "BenchClass", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            PostMessage(w, WM_USER, static_cast<WPARAM>(i), 0);
        }
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            benchmark::DoNotOptimize(DispatchMessage(&m));
        }
    }
    state.SetItemsProcessed(state.iterations() * 64);
    DestroyWindow(w);
}
BENCHMARK(MessageQueuePostPeekDispatch);

} // namespace
