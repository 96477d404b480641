// Points SDL's audio at its disk driver for one test: the mix is written to a raw file (16-bit stereo at
// 22 050 Hz once the sound manager has set its format) that the test reads back as frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"

struct Frame {
    std::int16_t left = 0;
    std::int16_t right = 0;
    bool operator==(const Frame&) const = default;
};

class DiskOutput {
public:
    explicit DiskOutput(std::string path) : path_(std::move(path))
    {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    }
    ~DiskOutput() { ::unsetenv("SDL_DISKAUDIOFILE"); }

    std::vector<Frame> Frames() const
    {
        const std::string bytes = TempFolder::Read(path_);
        std::vector<Frame> frames(bytes.size() / sizeof(Frame));
        if (!frames.empty()) {
            std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(Frame));
        }
        return frames;
    }

    // Waits (up to 20 s: the output runs in real time on a busy machine) until `done` holds for the frames
    // written so far.
    bool WaitFor(const std::function<bool(const std::vector<Frame>&)>& done) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done(Frames())) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    std::string path_;
};

// Frames from the first one that is not silent.
inline std::vector<Frame> FromFirstSound(const std::vector<Frame>& frames)
{
    std::size_t i = 0;
    while (i < frames.size() && frames[i] == Frame{}) {
        ++i;
    }
    return {frames.begin() + static_cast<std::ptrdiff_t>(i), frames.end()};
}
