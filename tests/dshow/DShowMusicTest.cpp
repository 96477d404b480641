// The media layer on DirectShow and the music player over it, on WAV files made here (a quarter of a second
// of a tone each): a graph plays a file to its end at the pace of its clock with the sound discarded, the
// player goes on to the next file and wraps, a file that is no music is skipped and a missing one stops the
// music. What the system's own audio output does with a file is reported, as it depends on the machine.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "MusicPlaybackCases.h"
#include "WavBytes.h"
#include "platform/Media.h"

namespace {

std::atomic<int> g_audioBlocks{0};
void CountBlock()
{
    ++g_audioBlocks;
}

std::string ToneWav(std::uint32_t rate)
{
    std::vector<std::int16_t> samples;
    for (std::uint32_t i = 0; i < rate / 4; ++i) {
        samples.push_back(static_cast<std::int16_t>((i * 40) % 16000 - 8000));
    }
    return wav::PcmFile(1, rate, 16, wav::Pcm16(samples));
}

template <typename T> T* Query(IUnknown* object, REFIID iid)
{
    void* found = nullptr;
    return SUCCEEDED(object->QueryInterface(iid, &found)) ? static_cast<T*>(found) : nullptr;
}

IGraphBuilder* NewGraph()
{
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object),
              S_OK);
    return static_cast<IGraphBuilder*>(object);
}

// The next event that is not a notice of the graph's own (clock changes and the like); false on E_ABORT.
bool NextPlayingEvent(IMediaEventEx* events, LONG timeoutMs, LONG* code)
{
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    while (events->GetEvent(code, &param1, &param2, timeoutMs) == S_OK) {
        events->FreeEventParams(*code, param1, param2);
        if (*code == EC_COMPLETE || *code == EC_ERRORABORT) {
            return true;
        }
    }
    return false;
}

class DShowMusicTest : public MusicPlaybackFixture {
protected:
    void SetUp() override
    {
        MusicTestWindow::SetUp();
        SetMediaAudioOutput(MediaAudioOutput::Discard);
        SetMediaAudioBufferObserver(&CountBlock);
        Write("tone1.wav", ToneWav(22050));
        Write("tone2.wav", ToneWav(11025));
        Write("tone3.wav", ToneWav(44100));
        Write("noise.wav", std::string(4096, 'x'));
    }
    void TearDown() override
    {
        SetMediaAudioBufferObserver(nullptr);
        SetMediaAudioOutput(MediaAudioOutput::System);
        MusicTestWindow::TearDown();
    }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
};

TEST_F(DShowMusicTest, AGraphPlaysAWaveToItsEndAtItsClocksPace)
{
    IGraphBuilder* graph = NewGraph();
    ASSERT_NE(graph, nullptr);
    auto* control = Query<IMediaControl>(graph, IID_IMediaControl);
    auto* events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
    auto* audio = Query<IBasicAudio>(graph, IID_IBasicAudio);
    auto* video = Query<IVideoWindow>(graph, IID_IVideoWindow);
    ASSERT_TRUE(control != nullptr && events != nullptr && audio != nullptr && video != nullptr);

    LONG volume = 0;
    EXPECT_EQ(control->Run(), E_UNEXPECTED) << "nothing rendered";
    EXPECT_EQ(audio->put_Volume(-100), E_NOTIMPL) << "nothing rendered";
    ASSERT_EQ(graph->RenderFile(File("tone1.wav").c_str(), nullptr), S_OK);
    EXPECT_EQ(graph->RenderFile(File("tone2.wav").c_str(), nullptr), E_UNEXPECTED) << "one file per graph";
    EXPECT_EQ(video->put_Visible(OATRUE), E_NOINTERFACE) << "no video stream";
    EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-2500), S_OK);
    ASSERT_EQ(audio->get_Volume(&volume), S_OK);
    EXPECT_EQ(volume, -2500);

    const int blocksBefore = g_audioBlocks;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    ASSERT_TRUE(NextPlayingEvent(events, 10000, &code));
    EXPECT_EQ(code, EC_COMPLETE);
    // The quarter second is played, not read as fast as the file goes.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_GT(g_audioBlocks - blocksBefore, 0);
    EXPECT_FALSE(NextPlayingEvent(events, 0, &code));
    EXPECT_EQ(control->Stop(), S_OK);
    for (IUnknown* object : {static_cast<IUnknown*>(control), static_cast<IUnknown*>(events),
                             static_cast<IUnknown*>(audio), static_cast<IUnknown*>(video)}) {
        object->Release();
    }
    EXPECT_EQ(graph->Release(), 0u);
}

TEST_F(DShowMusicTest, RenderFileNamesWhyAFileDoesNotPlay)
{
    const struct {
        std::string path;
        HRESULT expected;
    } cases[] = {
        {File("gone.wav"), VFW_E_NOT_FOUND}, {folder.string(), VFW_E_NOT_FOUND}, // a folder is no file
    };
    for (const auto& c : cases) {
        IGraphBuilder* graph = NewGraph();
        EXPECT_EQ(graph->RenderFile(c.path.c_str(), nullptr), c.expected) << c.path;
        graph->Release();
    }
    IGraphBuilder* graph = NewGraph();
    const HRESULT noise = graph->RenderFile(File("noise.wav").c_str(), nullptr);
    EXPECT_TRUE(noise == VFW_E_INVALID_FILE_FORMAT || noise == VFW_E_UNSUPPORTED_STREAM ||
                noise == VFW_E_CANNOT_RENDER)
        << std::hex << noise;
    EXPECT_EQ(graph->RenderFile(File("tone1.wav").c_str(), "list"), E_POINTER);
    graph->Release();

    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(IID_IUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              S_OK);
    static_cast<IUnknown*>(object)->Release();
}

// On a machine with a sound output the file plays there to its end; without one RenderFile says so.
// AQ_EXPECT_SOUND_OUTPUT (1 or 0), when set, says which the machine was set up for.
TEST_F(DShowMusicTest, TheSystemsAudioOutputPlaysOrIsReportedMissing)
{
    SetMediaAudioOutput(MediaAudioOutput::System);
    IGraphBuilder* graph = NewGraph();
    const HRESULT rendered = graph->RenderFile(File("tone1.wav").c_str(), nullptr);
    std::printf("a WAV file on the system's audio output: %s\n",
                rendered == S_OK ? "rendered" : "VFW_E_NO_AUDIO_HARDWARE");
    ASSERT_TRUE(rendered == S_OK || rendered == VFW_E_NO_AUDIO_HARDWARE) << std::hex << rendered;
    if (const char* expected = std::getenv("AQ_EXPECT_SOUND_OUTPUT")) {
        EXPECT_EQ(rendered == S_OK, std::string(expected) == "1") << "AQ_EXPECT_SOUND_OUTPUT=" << expected;
    }
    if (rendered == S_OK) {
        auto* control = Query<IMediaControl>(graph, IID_IMediaControl);
        auto* events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
        auto* audio = Query<IBasicAudio>(graph, IID_IBasicAudio);
        EXPECT_EQ(audio->put_Volume(-600), S_OK);
        LONG volume = 0;
        EXPECT_EQ(audio->get_Volume(&volume), S_OK);
        EXPECT_EQ(volume, -600);
        ASSERT_EQ(control->Run(), S_OK);
        LONG code = 0;
        ASSERT_TRUE(NextPlayingEvent(events, 10000, &code));
        EXPECT_EQ(code, EC_COMPLETE);
        control->Release();
        events->Release();
        audio->Release();
    }
    graph->Release();
}

TEST_F(DShowMusicTest, ThePlayerGoesOnToTheNextFileAndWraps)
{
    ExpectEndOfStreamAdvancesInOrderAndWraps({File("tone1.wav"), File("tone2.wav"), File("tone3.wav")});
}

TEST_F(DShowMusicTest, NoMusicIsSkippedAndAMissingFileStops)
{
    ExpectNoMusicIsSkippedAndAMissingFileStops(File("tone1.wav"), File("noise.wav"), File("tone2.wav"),
                                               File("gone.wav"));
}

} // namespace
