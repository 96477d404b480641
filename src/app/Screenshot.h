// The screenshot switch: renders the configured aquarium headless for a number of frames at a fixed time
// step, with a fixed clock and random seed, and writes the last frame to a PNG. The same command gives the
// same picture, byte for byte. Nothing is played and no setting is written.
//
//   aquarium --screenshot OUT.png [--size WxH] [--frames N] [--scene NAME]
#pragma once

#include <string>

struct ScreenshotOptions {
    std::string output;
    unsigned width = 1920;
    unsigned height = 1080;
    int frames = 120;
    std::string scene; // a scene folder name under data/akw; empty: the configured scene
};

// Reads the switches after argv[0]; false (with a message on stderr) when they are malformed.
bool ParseScreenshotOptions(int argc, char** argv, ScreenshotOptions& options);
// True when the command line asks for a screenshot.
bool WantsScreenshot(int argc, char** argv);
// Renders and writes the picture, and prints its path when it went to a file (a picture sent to a pipe or a
// device is all the output); returns the process exit code (0 done, 1 the render or the file failed, 2 a
// scene that is not installed).
int RunScreenshot(const ScreenshotOptions& options);
