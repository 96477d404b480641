// The preview tool on scenes that do not load whole: every file that failed is named, and the tool fails.
#include <gtest/gtest.h>

#include "log/TraceLog.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SceneFixtures.h"
#include "ScenePreview.h"

namespace fs = std::filesystem;

namespace {

// The tests damage scene files, so the fixture works on a copy of the built content in a temporary
// folder and points the preview options there. Without generated content the tests are skipped.
class PreviewReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the skip below, because TearDown runs after a skipped SetUp too and needs a
        // valid path to return to.
        previous_ = fs::current_path();
        const fs::path shipped = AQ_PROGRAM_DIR;
        if (!fs::exists(shipped / "data/akw/PlantedTank/scene.akw")) {
            GTEST_SKIP() << "no generated content in " << shipped;
        }
        // Copying a folder creates only its last level, so the parents must exist first.
        fs::create_directories(folder_.Path() / "data/akw");
        fs::copy(shipped / "data/ss", folder_.Path() / "data/ss", fs::copy_options::recursive);
        fs::copy(shipped / "data/akw/PlantedTank", scene_, fs::copy_options::recursive);
        options_.programFolder = folder_.Str();
        options_.scene = "PlantedTank";
        options_.output = (folder_.Path() / "frame.png").string();
        options_.width = 64;
        options_.height = 36;
    }
    // The preview turns the trace logs off for its run; the tests after this one in the same process log.
    void TearDown() override
    {
        SetLogsEnabled(true);
        fs::current_path(previous_);
    }

    std::vector<std::string> Reports(std::string* error = nullptr)
    {
        std::string failure;
        std::unique_ptr<PreviewComposition> composition = PreviewComposition::Load(options_, &failure);
        // Put back after each load, failed or not, so that no load decides where the next one
        // starts.
        fs::current_path(previous_);
        if (error != nullptr) {
            *error = failure;
        }
        // A scene that did not load at all also gives an empty list; only the error text tells it
        // from a load without problems.
        return composition ? composition->Reports() : std::vector<std::string>{};
    }
    static bool Names(const std::vector<std::string>& reports, const std::string& text)
    {
        for (const std::string& r : reports) {
            if (r.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    TempFolder folder_;
    fs::path previous_;
    // Built from folder_, so it must stay declared after it.
    fs::path scene_ = folder_.Path() / "data/akw/PlantedTank";
    PreviewOptions options_;
};

TEST_F(PreviewReportTest, EveryFileThatFailedIsNamed)
{
    // The untouched copy must give no report and render with 0; otherwise the reports below could
    // not be put down to the damage.
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(RenderScenePreview(options_), 0);

    fs::remove(scene_ / "tank_back.o3o");
    fs::remove(scene_ / "tank_front.png");
    // A folder under the image's name: the path exists, yet no image can be read from it.
    fs::create_directory(scene_ / "tank_front.png");
    // Cut in half, the file still opens and fails at a record part of the way through.
    fs::resize_file(scene_ / "PlantedTank_sun.light", fs::file_size(scene_ / "PlantedTank_sun.light") / 2);
    const std::vector<std::string> reports = Reports();
    EXPECT_TRUE(Names(reports, "tank_back.o3o: missing")) << testing::PrintToString(reports);
    EXPECT_TRUE(Names(reports, "tank_front.png: missing, not an image"));
    EXPECT_TRUE(Names(reports, "PlantedTank_sun.light: record "));
    EXPECT_EQ(RenderScenePreview(options_), 1);
    EXPECT_TRUE(fs::exists(options_.output)); // the frame is still written

    // The damage adds up from step to step, so each check looks for its own file's text and not
    // for a number of reports.
    fs::resize_file(scene_ / "PlantedTank.Material", fs::file_size(scene_ / "PlantedTank.Material") / 2);
    EXPECT_TRUE(Names(Reports(), "PlantedTank.Material: record "));

    // A model file gone: the loader's own message is among the reports.
    fs::remove(scene_ / "PlantedTank.o3s");
    EXPECT_TRUE(Names(Reports(), "Nie moge znaleść pliku"));
}

TEST_F(PreviewReportTest, AnUnreadableSceneFileIsNotCalledMissing)
{
    fs::remove(scene_ / "scene.akw");
    fs::create_directory(scene_ / "scene.akw");
    std::string error;
    // Only the error matters here. Each call overwrites it, so the second check cannot pass on the
    // first one's text.
    Reports(&error);
    EXPECT_NE(error.find("scene.akw cannot be read"), std::string::npos) << error;
    // Plain remove is enough because the folder standing in for the file is empty.
    fs::remove(scene_ / "scene.akw");
    Reports(&error);
    EXPECT_NE(error.find("no scene.akw"), std::string::npos) << error;
    options_.seconds = 1e9f;
    EXPECT_EQ(RenderScenePreview(options_), 1); // an animation time that would never finish is refused
}

} // namespace
