// aq_preview: renders one frame of a scene folder to a PNG, headless.
//
// Usage: aq_preview <program folder> <scene> <out.png> [--size WxH] [--time SECONDS] [--light R,G,B]
//                   [--no-water] [--no-bubbles]
//        aq_preview --fish <program folder> <kind> <out.png> [--size WxH] [--time SECONDS] [--turn
//        left|right] [--yaw DEGREES]
//        The fish view shows the fish from the side (turned DEGREES toward the viewer: 45 is three
//        quarters) above, and from above below.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FishPreview.h"
#include "PreviewSize.h"
#include "ScenePreview.h"

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--fish") == 0) {
        return RunFishPreview(argc - 1, argv + 1);
    }
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: %s <program folder> <scene> <out.png> [--size WxH] [--time SECONDS] [--light R,G,B]"
            " [--no-water] [--no-bubbles]\n",
            argv[0]);
        return 2;
    }
    PreviewOptions options;
    options.programFolder = argv[1];
    options.scene = argv[2];
    options.output = argv[3];
    for (int i = 4; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
            const std::string refused = ParsePreviewSize(argv[++i], options.width, options.height);
            if (!refused.empty()) {
                std::fprintf(stderr, "aq_preview: %s\n", refused.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--time") == 0 && hasValue) {
            options.seconds = std::strtof(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--light") == 0 && hasValue &&
                   std::sscanf(argv[i + 1], "%f,%f,%f", &options.light[0], &options.light[1],
                               &options.light[2]) == 3) {
            ++i;
        } else if (std::strcmp(argv[i], "--no-water") == 0) {
            options.water = false;
        } else if (std::strcmp(argv[i], "--no-bubbles") == 0) {
            options.bubbles = false;
        } else {
            std::fprintf(stderr, "aq_preview: bad option %s\n", argv[i]);
            return 2;
        }
    }
    return RenderScenePreview(options);
}
