// The aquarium program in its test window (/t) with the generated content, driven through the X server as a
// user drives it: the fish move, a right click opens the menu, the food button and a left click drop flakes,
// and the options button ends the saver in the settings mode.
#include "host/SaverProcess.h"

#include "platform/x11/XTestInput.h"
#include "support/GeneratedProgramFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

constexpr int kStartMs = 120000; // the content loads and the GL driver starts, under ASan on a busy machine
constexpr int kWaitMs = 120000;  // the saver may stay at idle priority, which a busy machine starves
constexpr int kWidth = 800;      // the test window; the overlay's 800 x 600 units map onto it one to one
constexpr int kHeight = 600;

struct Area {
    int left, top, right, bottom; // pixels of the window, right and bottom excluded
};

using Pixels = std::vector<std::uint32_t>;

// Pixels of `area` whose colour moved by more than 48 in some channel between a and b.
int Changed(const Pixels& a, const Pixels& b, const Area& area)
{
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
            for (int shift = 0; shift <= 16; shift += 8) {
                const int d =
                    static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
                if (std::abs(d) > 48) {
                    ++n;
                    break;
                }
            }
        }
    }
    return n;
}

// Pixels of `area` that differ by more than 10 in some channel from their right or lower neighbour: open
// water and its light are smooth, the menu's icons and the flakes are not.
int Edges(const Pixels& p, const Area& area)
{
    const auto differs = [](std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
                10) {
                return true;
            }
        }
        return false;
    };
    int n = 0;
    for (int y = area.top; y < area.bottom && y + 1 < kHeight; ++y) {
        for (int x = area.left; x < area.right && x + 1 < kWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
            n += differs(p[i], p[i + 1]) || differs(p[i], p[i + kWidth]) ? 1 : 0;
        }
    }
    return n;
}

// The window's pixel area of an overlay rectangle in units (x right, y up, origin at the centre), shrunk by
// `inset` pixels so the test does not depend on how edges are filtered.
Area UnitArea(float left, float bottom, float right, float top, int inset)
{
    return {static_cast<int>(left + 400.0f) + inset, static_cast<int>(300.0f - top) + inset,
            static_cast<int>(right + 400.0f) - inset, static_cast<int>(300.0f - bottom) - inset};
}

// Small warm dots in `area`: connected groups of at most 8 pixels redder than they are blue. The flakes are
// such dots; the water, its light and the bubbles are bluer, and a fish makes one large group.
int WarmDots(const Pixels& p, const Area& area)
{
    const auto warm = [&](int x, int y) {
        const std::uint32_t v = p[static_cast<std::size_t>(y * kWidth + x)];
        return static_cast<int>((v >> 16) & 0xFF) > static_cast<int>(v & 0xFF) + 16;
    };
    std::vector<bool> seen(p.size(), false);
    int dots = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (seen[static_cast<std::size_t>(y * kWidth + x)] || !warm(x, y)) {
                continue;
            }
            int size = 0;
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[static_cast<std::size_t>(y * kWidth + x)] = true;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++size;
                for (const auto& [dx, dy] :
                     {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                    const int nx = cx + dx;
                    const int ny = cy + dy;
                    if (nx >= area.left && nx < area.right && ny >= area.top && ny < area.bottom &&
                        !seen[static_cast<std::size_t>(ny * kWidth + nx)] && warm(nx, ny)) {
                        seen[static_cast<std::size_t>(ny * kWidth + nx)] = true;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
            dots += size <= 8 ? 1 : 0;
        }
    }
    return dots;
}

class SaverInteractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AQ_REQUIRE_X_SERVER();
        home_ = std::filesystem::temp_directory_path() / ("aq_app_e2e_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home_);
        for (const TestWindowInfo& w : ListTestWindows(0)) {
            before_.push_back(w.id);
        }
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    std::vector<std::string> Environment() const
    {
        return {"AQUARIUM_PROGRAM_DIR=" + program_.Path().string(),
                "XDG_CONFIG_HOME=" + (home_ / "config").string(),
                "XDG_DATA_HOME=" + (home_ / "data").string(), "XDG_STATE_HOME=" + (home_ / "state").string()};
    }

    static void Pause(SaverProcess& saver, int ms)
    {
        WaitFor(saver, ms, [] { return false; });
    }

    // The mapped top-level windows of the test window's size that were not there before the test.
    std::vector<TestWindowInfo> NewWindows(bool testSizeOnly = true) const
    {
        std::vector<TestWindowInfo> found;
        for (const TestWindowInfo& w : ListTestWindows(0)) {
            if (w.mapped && (!testSizeOnly || (w.width == kWidth && w.height == kHeight)) &&
                std::find(before_.begin(), before_.end(), w.id) == before_.end()) {
                found.push_back(w);
            }
        }
        return found;
    }

    bool Capture(Pixels& pixels) const
    {
        int w = 0;
        int h = 0;
        return CaptureTestWindow(window_.id, pixels, &w, &h) && w == kWidth && h == kHeight;
    }

    // Moves the pointer to a pixel of the window by way of a neighbour, so the program sees a motion.
    void PointAt(int x, int y) const
    {
        SynthesizePointerMove(window_.x + x + 5, window_.y + y + 5);
        SynthesizePointerMove(window_.x + x, window_.y + y);
    }

    static void Click(unsigned button)
    {
        SynthesizeButton(button, true);
        SynthesizeButton(button, false);
    }

    std::filesystem::path home_;
    // The generated scene and fish, whose open water the clicks below aim at, whatever a build tree's own
    // settings show.
    GeneratedProgramFolder program_{"aq_app_e2e_program"};
    std::vector<std::uintptr_t> before_;
    TestWindowInfo window_;
};

TEST_F(SaverInteractionTest, FishSwimTheMenuGivesFoodAndOptionsEndsInTheSettingsMode)
{
    SaverProcess saver({"/t"}, Environment());
    Pixels first;
    ASSERT_TRUE(WaitFor(saver, kStartMs, [&] {
        const std::vector<TestWindowInfo> windows = NewWindows();
        if (windows.empty()) {
            return false;
        }
        window_ = windows.front();
        // Drawn: the painted layers cover the window, so it is no longer black.
        return Capture(first) && first[static_cast<std::size_t>(300 * kWidth + 400)] != 0;
    })) << "the test window shows the aquarium";
    const Area whole{0, 0, kWidth, kHeight};

    // The fish, the water and the light move: a second later many pixels differ.
    Pause(saver, 1000);
    Pixels now;
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] { return Capture(now) && Changed(first, now, whole) > 2000; }))
        << "the picture moves";

    // A right click at the centre opens the menu of four 40 x 40 unit buttons centred on the pointer, drawn
    // see-through over the water. The pointer image covers the middle two, so the outer ones are looked at;
    // the click waits for no fish to be there.
    const Area food = UnitArea(-80.0f, -20.0f, -40.0f, 20.0f, 0);
    const Area close = UnitArea(40.0f, -20.0f, 80.0f, 20.0f, 0);
    const auto menuShown = [&](const Pixels& p) { return Edges(p, food) > 100 && Edges(p, close) > 100; };
    const auto menuGone = [&](const Pixels& p) { return Edges(p, food) < 30 && Edges(p, close) < 30; };
    PointAt(400, 300);
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] { return Capture(now) && menuGone(now); })) << "open water there";
    Click(3);
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] { return Capture(now) && menuShown(now); }))
        << "the menu's buttons appear where the right click was";

    // The food button, centred 60 units left of the menu's centre: the pointer's hit point is 20 units left
    // of the pointer.
    PointAt(400 - 40, 300);
    Click(1);
    // Left clicks in open water drop flakes that sink below the pointer.
    const Area below{520, 100, 680, 330}; // under the food pointer's image, open water
    PointAt(600, 80);
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] { return Capture(now) && menuGone(now); })) << "the menu closes";
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] { return Capture(now) && WarmDots(now, below) < 2; }))
        << "open water below the pointer";
    for (int i = 0; i < 5; ++i) {
        Click(1);
        Pause(saver, 100);
    }
    EXPECT_TRUE(WaitFor(saver, kWaitMs, [&] { return Capture(now) && WarmDots(now, below) >= 5; }))
        << "flakes fall where the pointer dropped them";

    // The options button ends the saver and starts the settings mode in the same process.
    PointAt(400, 300);
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] { return Capture(now) && menuGone(now); }));
    Click(3);
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] { return Capture(now) && menuShown(now); }))
        << "the menu opens again";
    PointAt(400 + 40, 300); // the options button is centred 20 units right of the menu's centre
    Click(1);
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] { return NewWindows().empty(); })) << "the saver's window goes";
    // Without a settings dialog the settings mode ends at once; with one, its window shows instead.
    int status = -1;
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] {
        status = saver.WaitExit(0);
        return status >= 0 || !NewWindows(false).empty();
    })) << "the settings mode follows";
    if (status >= 0) {
        EXPECT_EQ(status, 0);
    } else {
        saver.Signal(SIGTERM);
        EXPECT_GE(saver.WaitExit(kWaitMs), 0) << "the settings dialog ends on SIGTERM";
    }
}

} // namespace
