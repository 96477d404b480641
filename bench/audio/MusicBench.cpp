// Time from CMusicPlayer::PlayFile to the first block of sound at the audio output, per format, on
// GStreamer with the sound dropped at the pace it would play (the files, 2 s of a test tone, are made with
// gst-launch-1.0 when the benchmark starts). Building the graph, reading the file's headers, decoding and
// prerolling the output all fall inside the time; making the empty graph (Init) and Close do not.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "audio/MusicPlayer.h"
#include "config/Playlist.h"
#include "log/TraceLog.h"
#include "platform/Media.h"

namespace {

std::atomic<int> g_buffers{0};
void CountBuffer()
{
    ++g_buffers;
}

struct Format {
    const char* file;
    const char* encoder;
};
constexpr Format kFormats[] = {
    {"tone.mp3", "lamemp3enc"},
    {"tone.ogg", "vorbisenc ! oggmux"},
    {"tone.opus", "audioresample ! opusenc ! oggmux"},
    {"tone.flac", "flacenc"},
    {"tone.wav", "wavenc"},
};

// The music files, made on first use and removed when the program ends.
struct MediaFiles {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("aq_bench_music_" + std::to_string(::getpid()));

    MediaFiles()
    {
        std::filesystem::create_directories(folder);
        for (const Format& format : kFormats) {
            const std::string command = "gst-launch-1.0 -q audiotestsrc num-buffers=87 ! audioconvert ! " +
                                        std::string(format.encoder) + " ! filesink location='" +
                                        (folder / format.file).string() + "' > /dev/null 2>&1";
            if (std::system(command.c_str()) != 0) {
                std::abort();
            }
        }
    }
    ~MediaFiles()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const std::filesystem::path& MediaFolder()
{
    static const MediaFiles files;
    return files.folder;
}

void BM_PlayFileToFirstAudioBuffer(benchmark::State& state)
{
    SetLogsEnabled(false);
    SetMediaAudioOutput(MediaAudioOutput::Discard);
    SetMediaAudioBufferObserver(&CountBuffer);
    const Format& format = kFormats[state.range(0)];
    const std::string path = (MediaFolder() / format.file).string();
    state.SetLabel(format.file);
    Playlist playlist;
    CMusicPlayer player(playlist);
    for (auto _ : state) {
        state.PauseTiming();
        player.Init(nullptr);
        const int before = g_buffers;
        state.ResumeTiming();
        if (player.PlayFile(path.c_str()) != S_OK) {
            state.SkipWithError("the file did not play");
            break;
        }
        while (g_buffers == before) {
            std::this_thread::yield();
        }
        state.PauseTiming();
        player.Close();
        state.ResumeTiming();
    }
    SetMediaAudioBufferObserver(nullptr);
}
BENCHMARK(BM_PlayFileToFirstAudioBuffer)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
