// A music file with video, played on GStreamer into a real window under the X server: the video shows in a
// child window over the owner's client area and goes away with the graph.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "audio/MusicPlayer.h"
#include "config/Playlist.h"
#include "log/TraceLog.h"
#include "platform/Media.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/x11/XTestInput.h"
#include "support/TestEnvironment.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class MusicVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AQ_REQUIRE_X_SERVER();
        folder = std::filesystem::temp_directory_path() / ("aq_music_video_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        SetLogFolder(folder.string());
        clip = (folder / "clip.ogv").string();
        const std::string command =
            "gst-launch-1.0 -q videotestsrc num-buffers=90 ! video/x-raw,width=160,height=120,"
            "framerate=30/1 ! theoraenc ! oggmux ! filesink location='" +
            clip + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        SetMediaAudioOutput(MediaAudioOutput::Discard);

        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "MusicVideoOwner";
        RegisterClass(&wc);
        parent = CreateTestParentWindow(40, 40, kWidth, kHeight);
        ASSERT_NE(parent, 0u);
        owner = CreateWindowEx(0, "MusicVideoOwner", "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                               reinterpret_cast<HWND>(parent), nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }

    void TearDown() override
    {
        if (owner != nullptr) {
            DestroyWindow(owner);
        }
        if (parent != 0) {
            DestroyTestParentWindow(parent);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Pumps the window messages (and the player's timer) until `done` holds; false after 20 seconds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                player.OnTimer(m.hwnd, m.message, m.wParam, m.lParam);
                DispatchMessage(&m);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // The video window: a mapped window of the owner's size below the owner's own native window.
    std::uintptr_t VideoWindow() const
    {
        const std::vector<std::uintptr_t> found = FindMappedDescendants(parent, kWidth, kHeight);
        return found.size() >= 2 ? found.back() : 0;
    }

    std::filesystem::path folder;
    std::string clip;
    std::uintptr_t parent = 0;
    HWND owner = nullptr;
    Playlist playlist;
    CMusicPlayer player{playlist};
};

TEST_F(MusicVideoTest, VideoShowsInAChildWindowOfTheOwner)
{
    player.Init(owner);
    ASSERT_EQ(player.PlayFile(clip.c_str()), S_OK);
    EXPECT_FALSE(player.audioOnly());
    // The test picture's middle is a green bar; the window starts black.
    EXPECT_TRUE(PumpUntil([this] {
        const std::uintptr_t video = VideoWindow();
        return video != 0 && ReadWindowPixel(video, kWidth / 2, kHeight / 4) != 0;
    }));

    player.Close();
    EXPECT_EQ(VideoWindow(), 0u);
}

// The application may destroy its windows before it ends the player.
TEST_F(MusicVideoTest, OwnerDestroyedWhileVideoPlaysThenClose)
{
    player.Init(owner);
    ASSERT_EQ(player.PlayFile(clip.c_str()), S_OK);
    ASSERT_TRUE(PumpUntil([this] { return VideoWindow() != 0; }));
    DestroyWindow(owner);
    owner = nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.Close();
    EXPECT_FALSE(player.HasGraph());
}

} // namespace
