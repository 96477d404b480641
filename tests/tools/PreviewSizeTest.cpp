// aq_preview's --size: sizes inside the device's limits are read exactly; huge, negative, wrapping or
// malformed ones end both modes of the program with a line naming the value and status 2, before anything
// is loaded or drawn.
#include "PreviewSize.h"
#include "e2e/ChildProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PreviewSizeTest, SizesWithinTheLimitsAreReadExactly)
{
    struct Case {
        const char* text;
        unsigned width;
        unsigned height;
    } cases[] = {
        {"16x16", 16, 16},
        {"8192x8192", 8192, 8192},
        {"1920x1080", 1920, 1080},
        {"0640x0480", 640, 480},
    };
    for (const Case& c : cases) {
        unsigned width = 1;
        unsigned height = 1;
        EXPECT_EQ(ParsePreviewSize(c.text, width, height), "") << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
}

TEST(PreviewSizeTest, BadSizesEndEitherModeWithAReason)
{
    const char* sizes[] = {
        "99999999x99999999",
        "-16x-16",
        "16x-16",
        "4294967312x16", // wraps to 16 when read into 32 bits
        "16x4294967312",
        "-4294967280x100",
        "99999999999999999999999x16",
        "15x16",
        "16x8193",
        "0x0",
        "100x",
        "x100",
        "100",
        "abc",
        "1e3x1e3",
        "100x100junk",
        " 100x100",
        "100x+100",
        "100X100",
        "100x100x100",
        "",
    };
    for (const char* size : sizes) {
        SCOPED_TRACE(std::string("--size \"") + size + "\"");
        unsigned width = 7;
        unsigned height = 9;
        EXPECT_NE(ParsePreviewSize(size, width, height), "");
        EXPECT_EQ(width, 7u);
        EXPECT_EQ(height, 9u);
        // The folder and the scene or kind do not exist: a size taken for good would end in a load error
        // (status 1) instead.
        for (const bool fish : {false, true}) {
            std::vector<std::string> argv{AQ_PREVIEW};
            if (fish) {
                argv.push_back("--fish");
            }
            for (const char* arg :
                 {"/nonexistent/program", "Nothing", "/nonexistent/out.png", "--size", size}) {
                argv.push_back(arg);
            }
            const aq_test::ChildResult run = aq_test::RunChild(argv, {}, true);
            EXPECT_EQ(run.status, 2) << (fish ? "--fish: " : "scene: ") << run.errors;
            EXPECT_NE(run.errors.find("--size takes WIDTHxHEIGHT"), std::string::npos) << run.errors;
            EXPECT_NE(run.errors.find(std::string("\"") + size + "\""), std::string::npos) << run.errors;
        }
    }
}

} // namespace
