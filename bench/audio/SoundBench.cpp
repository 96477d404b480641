// Sound benchmarks: what mixing one looping sound costs (the mixer alone, and the whole device with its
// output thread on SDL's disk driver writing to /dev/null), and the memory and time a ten-minute WAV takes to
// load.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/SoundMenager.h"
#include "log/TraceLog.h"
#include "platform/sdlaudio/SoundMixer.h"

namespace {

constexpr int kRate = 22050;

std::vector<std::int16_t> Noise(std::size_t samples)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-20000, 20000);
    std::vector<std::int16_t> out(samples);
    for (auto& s : out) {
        s = static_cast<std::int16_t>(value(random));
    }
    return out;
}

void PutLe(std::ofstream& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// A 16-bit stereo WAV of `seconds` seconds at 22 050 Hz in the temporary folder.
std::string WriteWav(const std::string& name, int seconds)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    const std::vector<std::int16_t> second = Noise(kRate * 2);
    const std::uint32_t bytes = static_cast<std::uint32_t>(seconds) * kRate * 4;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    PutLe(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, 2, 2);
    PutLe(out, kRate, 4);
    PutLe(out, kRate * 4, 4);
    PutLe(out, 4, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, bytes, 4);
    for (int s = 0; s < seconds; ++s) {
        out.write(reinterpret_cast<const char*>(second.data()),
                  static_cast<std::streamsize>(second.size() * 2));
    }
    return path;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A /proc/self/status value in MiB (VmRSS, VmHWM).
double StatusMebibytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::strtod(line.c_str() + std::char_traits<char>::length(key) + 1, nullptr) / 1024.0;
        }
    }
    return 0.0;
}

void UseDiskOutput()
{
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    SetLogsEnabled(false);
}

// One second of output (22 050 frames, in the 512-frame blocks the device's callback asks for) with one
// looping 16-bit stereo sound at -5000 mB. The CPU time per iteration over one second is the share of a
// core that mixing takes.
void BM_MixOneLoopingSound(benchmark::State& state)
{
    const std::vector<std::int16_t> sound = Noise(static_cast<std::size_t>(kRate) * 2 * 10);
    const PcmFormat output{kRate, 2, 16};
    SoundMixer mixer(output, 512);
    MixVoice voice;
    voice.data = reinterpret_cast<const BYTE*>(sound.data());
    voice.frames = static_cast<DWORD>(sound.size() / 2);
    voice.format = output;
    voice.playing = true;
    voice.looping = true;
    voice.gain = GainOfVolume(-5000);
    mixer.Add(&voice);
    std::vector<BYTE> block(512 * 4);
    for (auto _ : state) {
        for (int frames = 0; frames < kRate; frames += 512) {
            mixer.Mix(block.data(), block.size());
        }
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_MixOneLoopingSound)->Unit(benchmark::kMicrosecond);

// The whole sound device playing one looping sound through the sound manager for five seconds: the process's
// CPU time (the SDL output thread with its mixing and writing, the idle main thread) over the wall time.
void BM_DeviceWhilePlaying(benchmark::State& state)
{
    UseDiskOutput();
    const std::string path = WriteWav("aq_sound_bench_loop.wav", 10);
    for (auto _ : state) {
        CSoundMenager sound;
        if (sound.Init(nullptr) != 0) {
            state.SkipWithError("no sound device");
            break;
        }
        CSoundMenagerFile* entry = sound.AddFile(path.c_str(), 0);
        sound.Play(entry, true, 0.5f);
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        state.counters["core_percent"] = 100.0 * cpu / wall;
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_DeviceWhilePlaying)->Iterations(1)->Unit(benchmark::kSecond);

// Loading a ten-minute 22 050 Hz 16-bit stereo WAV (52.9 MB of samples) with AddFile: the time per load, the
// resident memory the loaded sound keeps, and the peak during the load.
void BM_TenMinuteWav(benchmark::State& state)
{
    UseDiskOutput();
    const std::string path = WriteWav("aq_sound_bench_10min.wav", 600);
    for (auto _ : state) {
        CSoundMenager sound;
        sound.Init(nullptr);
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const double before = StatusMebibytes("VmRSS:");
        benchmark::DoNotOptimize(sound.AddFile(path.c_str(), 0));
        state.counters["kept_MiB"] = StatusMebibytes("VmRSS:") - before;
        state.counters["peak_MiB"] = StatusMebibytes("VmHWM:") - before;
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_TenMinuteWav)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
