// The program tests' check that a rectangle of the screen shows a moving picture: a window the device's
// frames never reach shows one colour (black, or the background of the window under it), and a frozen
// preview shows the same capture twice.
#pragma once

#include "platform/win32/Win32Testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <unordered_map>
#include <vector>

namespace moving_picture {

// Polls `done` for up to `seconds`, serving the messages of the test's own windows meanwhile (a preview's
// parent made by the test is served as the system's settings serve it).
template <typename Pred> bool PollServing(Pred done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        PumpTestMessages();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// True when no one colour covers half of the capture.
inline bool ShowsAPicture(const std::vector<std::uint32_t>& pixels)
{
    std::unordered_map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t p : pixels) {
        if (++counts[p] >= pixels.size() / 2) {
            return false;
        }
    }
    return !pixels.empty();
}

// Pixels that differ between two captures of the same rectangle.
inline std::size_t Changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    std::size_t changed = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        changed += a[i] != b[i];
    }
    return changed;
}

} // namespace moving_picture

// Waits until the screen's rectangle shows a picture, then until a later capture differs from it in more
// than one pixel of 200. Both waits are polls with room for a loaded machine, not a frame rate.
inline void ExpectMovingPicture(int left, int top, int width, int height)
{
    using namespace moving_picture;
    std::vector<std::uint32_t> first;
    ASSERT_TRUE(PollServing(
        [&] {
            first = CaptureTestScreen(left, top, width, height);
            return ShowsAPicture(first);
        },
        60))
        << "the rectangle (" << left << ", " << top << ") " << width << " x " << height
        << " shows no picture, only one colour";
    EXPECT_TRUE(PollServing(
        [&] { return Changed(first, CaptureTestScreen(left, top, width, height)) > first.size() / 200; }, 30))
        << "the picture does not move";
}
