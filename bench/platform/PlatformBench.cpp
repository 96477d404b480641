// Registry save time for 200 values, registry file loads of 1 MB in the shapes that once took quadratic
// time, path resolution with a warm cache, and message queue throughput.
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/Registry.h"
#include "platform/Window.h"
#include "platform/posix/RegistryText.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Makes a folder for one benchmark under the system's temporary directory. The process id in its
// name keeps runs in parallel apart, while repeated calls with one name in a process give the same
// path.
fs::path BenchFolder(const char* name)
{
    const fs::path p =
        fs::temp_directory_path() / (std::string("aq_bench_") + name + "_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}

// The library may call a benchmark function several times while it settles the iteration count, so
// each call builds its own folder and key and removes them again.
void RegistrySave200Values(benchmark::State& state)
{
    const fs::path dir = BenchFolder("reg");
    // The file is chosen before the key is created, so that the key belongs to the benchmark's
    // registry file.
    SetRegistryFile((dir / "registry.reg").string());
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Orv\\Screensavers\\Fish", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                   nullptr);
    DWORD round = 0;
    for (auto _ : state) {
        ++round;
        for (DWORD i = 0; i < 200; ++i) {
            // Adding the round makes every value differ from the one saved before: "Value 0" is 1
            // in the first round and 2 in the second. Without it, later rounds would write
            // unchanged data.
            const DWORD v = i + round;
            RegSetValueEx(key, ("Value " + std::to_string(i)).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&v), 4);
        }
        // One flush follows all 200 changes, so an iteration times the setting of the values as
        // well as the save.
        benchmark::DoNotOptimize(RegFlushKey(key));
    }
    RegCloseKey(key);
    SetRegistryFile("");
    fs::remove_all(dir);
}
BENCHMARK(RegistrySave200Values)->Unit(benchmark::kMillisecond);

// A registry file of about 1 MB in one shape: 0 one key path of many components, 1 one hex value continued
// over many lines, 2 many values in one key, 3 many keys under one that a [-key] line then deletes.
std::string RegistryShape(int shape)
{
    // The loops test the size before they append, so each text ends at or slightly above 1,048,576
    // bytes.
    constexpr std::size_t kSize = 1u << 20;
    std::string text = "REGEDIT4\n\n";
    switch (shape) {
    case 0:
        text += "[HKEY_CURRENT_USER";
        while (text.size() < kSize) {
            // Each component takes two bytes, so the path grows to roughly 524,000 components.
            text += "\\k";
        }
        text += "]\n\"v\"=dword:00000001\n";
        break;
    case 1:
        // The first byte is written here so that every continued line can begin with a comma.
        text += "[HKEY_CURRENT_USER\\Orv]\n\"Big\"=hex:00";
        while (text.size() < kSize) {
            // A pass adds 24 values in 76 characters; the backslash at the end of the line
            // continues the value. About 13,800 passes fill the text.
            text += ",\\\n  0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21";
        }
        text += "\n";
        break;
    case 2:
        text += "[HKEY_CURRENT_USER\\Orv]\n";
        for (int i = 0; text.size() < kSize; ++i) {
            text += "\"Value " + std::to_string(i) + "\"=dword:00000001\n";
        }
        break;
    default:
        for (int i = 0; text.size() < kSize; ++i) {
            text += "[HKEY_CURRENT_USER\\Orv\\" + std::to_string(i) + "]\n\"x\"=\"y\"\n";
        }
        // The deletion comes last, so the parser has already built all the subkeys when it has to
        // drop them.
        text += "[-HKEY_CURRENT_USER\\Orv]\n";
        break;
    }
    return text;
}

void RegistryLoad1MB(benchmark::State& state)
{
    // The text is made once outside the loop, leaving only the parsing from memory to be timed.
    const std::string text = RegistryShape(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RegistryParseResult parsed = ParseRegistryText(text);
        benchmark::DoNotOptimize(parsed.tree.KeyCount());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(RegistryLoad1MB)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The whole round of a save: read, write the text again, read that back.
void RegistryRoundTrip1MB(benchmark::State& state)
{
    const std::string text = RegistryShape(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RegistryParseResult parsed = ParseRegistryText(text);
        // The text is written from the parsed tree and not copied from the input, so for shape 3
        // the deleted keys are no longer in it.
        const std::string written = FormatRegistryText(parsed.tree);
        RegistryParseResult back = ParseRegistryText(written);
        benchmark::DoNotOptimize(back.tree.KeyCount());
    }
}
BENCHMARK(RegistryRoundTrip1MB)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void ResolveWarmPath(benchmark::State& state)
{
    const fs::path dir = BenchFolder("paths");
    fs::create_directories(dir / "data" / "fish" / "Guppy");
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // path is resolved.
    std::ofstream(dir / "data" / "fish" / "Guppy" / "fish.ob3") << "x";
    SetProgramFolder(dir.string());
    SetCurrentDirectory(dir.c_str());
    // This untimed call fills the cache for the loop. The path differs from the real one in both
    // case and separators, so it cannot be used as it stands on a case-sensitive file system.
    ResolvePath("DATA\\fish\\guppy\\FISH.oB3", PathAccess::Read);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ResolvePath("DATA\\fish\\guppy\\FISH.oB3", PathAccess::Read));
    }
    fs::remove_all(dir);
}
BENCHMARK(ResolveWarmPath);

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // DispatchMessage returns this result, so the loop below gets the posted number back. Other
    // messages, such as those of creating and destroying the window, need the default handling.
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
        // Each iteration posts 64 messages and then drains the queue, so no backlog carries over
        // into the next one.
        for (int i = 0; i < 64; ++i) {
            PostMessage(w, WM_USER, static_cast<WPARAM>(i), 0);
        }
        // PM_REMOVE is what ends this loop: a message left in the queue would be found again on
        // every pass.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            benchmark::DoNotOptimize(DispatchMessage(&m));
        }
    }
    // An item is one message posted, fetched and dispatched, so the reported rate is in messages
    // per second.
    state.SetItemsProcessed(state.iterations() * 64);
    DestroyWindow(w);
}
BENCHMARK(MessageQueuePostPeekDispatch);

} // namespace
