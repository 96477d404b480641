// The music player and the media layer on GStreamer, with the sound dropped in real time: MP3, Ogg
// Vorbis, Opus, FLAC and WAV files (made by gst-launch-1.0 when the tests start) play, end of stream moves
// on in list order and wraps, a missing next file stops the music, a file that is no music is skipped, and
// the volume reaches the graph in hundredths of a decibel.
// Events are polled here with short sleeps; nothing is timed.
#include <atomic>
#include <cstdlib>

#include "MusicPlaybackCases.h"
#include "platform/Clock.h"
#include "platform/Media.h"

namespace {

std::atomic<int> g_audioBuffers{0};
void CountBuffer()
{
    ++g_audioBuffers;
}

struct Format {
    const char* file;
    const char* encoder;
};
// A quarter of a second of a test tone in each format (11 buffers of 1024 samples at 44.1 kHz).
constexpr Format kFormats[] = {
    {"tone.mp3", "lamemp3enc"},
    {"tone.ogg", "vorbisenc ! oggmux"},
    {"tone.opus", "audioresample ! opusenc ! oggmux"},
    {"tone.flac", "flacenc"},
    {"tone.wav", "wavenc"},
};

class MusicPlaybackTest : public MusicPlaybackFixture {
protected:
    static void SetUpTestSuite()
    {
        SetMediaAudioOutput(MediaAudioOutput::Discard);
        SetMediaAudioBufferObserver(&CountBuffer);
        media = std::filesystem::temp_directory_path() / ("aq_music_files_" + std::to_string(::getpid()));
        std::filesystem::create_directories(media);
        for (const Format& format : kFormats) {
            const std::string command = "gst-launch-1.0 -q audiotestsrc num-buffers=11 ! audioconvert ! " +
                                        std::string(format.encoder) + " ! filesink location='" +
                                        (media / format.file).string() + "' > /dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        std::ofstream(media / "noise.mp3") << std::string(4096, 'x');
    }
    static void TearDownTestSuite()
    {
        SetMediaAudioBufferObserver(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(media, ignored);
    }

    static std::string Media(const char* name) { return (media / name).string(); }

    static inline std::filesystem::path media;
};

TEST_F(MusicPlaybackTest, EveryFormatPlaysToItsEnd)
{
    for (const Format& format : kFormats) {
        IGraphBuilder* graph = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        IMediaControl* control = nullptr;
        IMediaEventEx* events = nullptr;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
        const int buffersBefore = g_audioBuffers;
        EXPECT_EQ(graph->RenderFile(Media(format.file).c_str(), nullptr), S_OK) << format.file;
        EXPECT_EQ(control->Run(), S_OK);
        LONG code = 0;
        LONG_PTR param1 = 0;
        LONG_PTR param2 = 0;
        EXPECT_EQ(events->GetEvent(&code, &param1, &param2, 10000), S_OK) << format.file;
        EXPECT_EQ(code, EC_COMPLETE) << format.file;
        EXPECT_GT(g_audioBuffers - buffersBefore, 0) << format.file;
        EXPECT_EQ(events->GetEvent(&code, &param1, &param2, 0), E_ABORT);
        control->Release();
        events->Release();
        graph->Release();
    }
}

TEST_F(MusicPlaybackTest, EndOfStreamAdvancesInOrderAndWraps)
{
    ExpectEndOfStreamAdvancesInOrderAndWraps({Media("tone.mp3"), Media("tone.ogg"), Media("tone.wav")});
}

TEST_F(MusicPlaybackTest, MissingNextFileStopsAndNoMusicFileIsSkipped)
{
    ExpectNoMusicIsSkippedAndAMissingFileStops(Media("tone.wav"), Media("noise.mp3"), Media("tone.flac"),
                                               Media("gone.ogg"));
}

TEST_F(MusicPlaybackTest, VolumeReachesTheGraphInHundredthsOfADecibel)
{
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    IBasicAudio* audio = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
    LONG volume = 1;
    EXPECT_EQ(audio->get_Volume(&volume), E_NOTIMPL); // nothing rendered yet
    ASSERT_EQ(graph->RenderFile(Media("tone.ogg").c_str(), nullptr), S_OK);
    EXPECT_EQ(graph->RenderFile(Media("tone.wav").c_str(), nullptr), E_UNEXPECTED); // one file per graph
    EXPECT_EQ(audio->get_Volume(&volume), S_OK);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(audio->put_Volume(-1500), S_OK);
    EXPECT_EQ(audio->get_Volume(&volume), S_OK);
    EXPECT_EQ(volume, -1500);
    EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
    audio->Release();
    graph->Release();

    // A music file has no video stream, so the player becomes audio-only.
    player.Init(owner);
    EXPECT_EQ(player.PlayFile(Media("tone.opus").c_str()), S_OK);
    EXPECT_TRUE(player.audioOnly());
}

TEST_F(MusicPlaybackTest, RenderFailuresAreReported)
{
    IGraphBuilder* graph = nullptr;
    for (const auto& [file, result] :
         {std::pair{"noise.mp3", VFW_E_INVALID_FILE_FORMAT}, {"gone.mp3", VFW_E_NOT_FOUND}}) {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        EXPECT_EQ(graph->RenderFile(Media(file).c_str(), nullptr), result) << file;
        graph->Release();
    }
    EXPECT_EQ(CoCreateInstance(IID_IBasicAudio, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              REGDB_E_CLASSNOTREG);
}

} // namespace
