// What the music player tests share: an owner window on the fake window backend, a scratch folder for
// music files, the logs in it, and a look at whether the poll timer is due.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "audio/MusicPlayer.h"
#include "log/TraceLog.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/fake/FakePlatform.h"

class MusicTestWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("aq_music_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        SetLogFolder(folder.string());
        auto backend = std::make_unique<FakeWindowBackend>();
        windows = backend.get();
        InstallWindowBackend(std::move(backend));
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "MusicTestOwner";
        RegisterClass(&wc);
        owner = CreateWindowEx(0, "MusicTestOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }

    void TearDown() override
    {
        DestroyWindow(owner);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string File(const std::string& name) const { return (folder / name).string(); }

    // Whether a WM_TIMER of the player becomes due within a second of the window's clock.
    bool PollTimerRuns()
    {
        windows->nowMs += 1000;
        MSG msg;
        bool due = false;
        while (PeekMessage(&msg, owner, 0, 0, PM_REMOVE)) {
            due = due || (msg.message == WM_TIMER && msg.wParam == CMusicPlayer::kTimerId);
            DispatchMessage(&msg);
        }
        return due;
    }

    std::string SoundLog() const
    {
        std::ifstream in(g_soundLog.Path());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
    FakeWindowBackend* windows = nullptr;
    HWND owner = nullptr;
};
