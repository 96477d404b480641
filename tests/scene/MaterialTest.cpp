// Materials: the vertex layout table, reading .Material files (both forms), the path rules, Find, and the
// material animation file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SceneFixtures.h"
#include "platform/D3D9Types.h"
#include "scene/ContentProblems.h"
#include "scene/MaterialLibrary.h"
#include "support/SystemFiles.h"

namespace {

TEST(MaterialLayout, CountsPresentMapsAndSecondImages)
{
    struct Case {
        int present;    // maps present, from Basemap on
        int withSecond; // of those, how many have a second image
        DWORD pairs;
        int stride;
    };
    const Case cases[] = {{0, 0, 0, 24}, {1, 0, 1, 32}, {1, 1, 2, 40}, {2, 1, 3, 48}, {4, 0, 4, 56},
                          {5, 0, 5, 64}, {3, 3, 0, 72}, {5, 3, 0, 88}, {5, 5, 0, 104}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present << " maps, " << c.withSecond << " second");
        Material m;
        for (int i = 0; i < c.present; ++i) {
            m.maps[static_cast<std::size_t>(i)].present = true;
            m.maps[static_cast<std::size_t>(i)].hasSecond = i < c.withSecond;
        }
        if (c.present < 5) {
            m.maps[4].hasSecond = true; // a second image of an absent map does not count
        }
        const VertexLayoutInfo layout = m.VertexLayout();
        EXPECT_EQ(layout.vertexFormat, D3DFVF_XYZ | D3DFVF_NORMAL | (c.pairs << D3DFVF_TEXCOUNT_SHIFT));
        EXPECT_EQ(layout.stride, c.stride);
    }
}

TEST(MaterialLayout, BasemapWithSecondImageAndBumpmapGiveThreePairs)
{
    Material m;
    m.Map(MapSlot::Basemap).present = true;
    m.Map(MapSlot::Basemap).hasSecond = true;
    m.Map(MapSlot::Bumpmap).present = true;
    EXPECT_EQ(m.VertexLayout().vertexFormat, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX3);
    EXPECT_EQ(m.VertexLayout().stride, 48);
}

// Runs in the temporary folder, as the program runs in its program folder: a material animation path is
// used as written, relative to the current directory.
class MaterialFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.Path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    TempFolder folder_;
    std::filesystem::path previous_;
};

std::vector<std::string>* g_problems = nullptr;

void CaptureProblem(const char* text)
{
    g_problems->emplace_back(text);
}

TEST_P(MaterialFileTest, ReadsRecordsJoinsMapPathsAndAppends)
{
    MaterialSpec rock;
    rock.name = "rock";
    rock.blendedPass = true;
    rock.sortedFaces = true;
    rock.maps[0] = {true, "rock.tga", true, "rock2.tga"};
    rock.maps[3] = {true, "light.tga", false, ""};
    rock.animationFile = "rock.anim";
    MaterialSpec plain;
    plain.name = "plain";
    WriteMaterialFile(folder_.Str() + "/scene.Material", 2, {rock, plain}, GetParam());
    WriteDataFile(folder_.Str() + "/rock.anim", GetParam(), [](DataTextFile& f) {
        PutString(f, "ANIM");
        PutFloat(f, 0.25f);
        PutInt(f, 2);
        for (int k = 0; k < 2; ++k) {
            PutInt(f, 4 * (k + 1));
            PutFloat(f, 9.0f);
            for (int c = 0; c < 4; ++c) {
                PutFloats(f, {1.0f, 0.5f, 0.25f, static_cast<float>(c)});
            }
        }
    });

    MaterialLibrary library;
    library.SetPath(std::string("data/akw/reef"));
    EXPECT_EQ(library.Load("scene", folder_.Str()), 0);
    EXPECT_EQ(library.Version(), 2);
    ASSERT_EQ(library.TotalCount(), 2);
    const Material* m = library.Find("rock");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->blendedPass);
    EXPECT_TRUE(m->sortedFaces);
    EXPECT_EQ(m->colours[3][0], 0.75f);
    EXPECT_EQ(m->value8, 3);
    EXPECT_EQ(m->value9, 4);
    const MaterialMap& base = m->Map(MapSlot::Basemap);
    EXPECT_EQ(base.file, "data/akw/reef\\rock.tga");
    EXPECT_EQ(base.secondFile, "rock2.tga"); // the second image is not joined
    EXPECT_EQ(base.secondState, 6);
    EXPECT_EQ(base.state, 5);
    EXPECT_EQ(base.matrix[15], 1.0f);
    EXPECT_TRUE(m->Map(MapSlot::BaseLightmap).present);
    EXPECT_FALSE(m->Map(MapSlot::Envimap).present);
    ASSERT_EQ(m->animationKeys.size(), 2u);
    EXPECT_EQ(m->animationKeys[1].frame, 8);
    EXPECT_EQ(m->animationKeys[1].time, 2.0f);
    EXPECT_EQ(m->animationKeys[1].colours[2][3], 2.0f);

    // Every content load (each screen, each device reset) names the same files again: a file already read
    // adds nothing, so the library does not grow with resets. Names are case-sensitive.
    library.Load("scene", folder_.Str());
    EXPECT_EQ(library.TotalCount(), 2);
    EXPECT_EQ(library.Find("rock"), m);
    EXPECT_EQ(library.Find("Rock"), nullptr);
}

TEST_P(MaterialFileTest, MissingFilesAndInflatedCountsAddOnlyWholeMaterials)
{
    MaterialLibrary library;
    EXPECT_EQ(library.Load("absent", folder_.Str()), 0);
    EXPECT_EQ(library.TotalCount(), 0);

    MaterialSpec a;
    a.name = "a";
    WriteMaterialFile(folder_.Str() + "/short.Material", 1, {a}, GetParam());
    // A count of a million over a file that ends at once.
    WriteDataFile(folder_.Str() + "/claim.Material", GetParam(), [](DataTextFile& f) {
        PutInt(f, 1);
        PutInt(f, 1000000);
    });
    library.Load("short", folder_.Str());
    library.Load("claim", folder_.Str());
    EXPECT_EQ(library.TotalCount(), 1);
}

// Paths a material file names are outside input: those that lead out of their folder are refused and
// reported. A refused image keeps its map in the vertex layout but gets no texture; a refused animation is
// not read (a FIFO or /dev/zero would hang or exhaust the loader).
TEST_P(MaterialFileTest, PathsLeadingOutOfTheFolderAreRefused)
{
    aq_test::NonRegularFiles(folder_.Str() + "/pipe"); // "pipe" is a FIFO on Linux and missing on Windows
    const std::vector<std::pair<std::string, std::string>> refused = {{"/etc/passwd", "/dev/zero"},
                                                                      {"..\\..\\sky.png", "../outside.anim"},
                                                                      {"a/../../b.png", "C:\\x.anim"}};
    std::vector<MaterialSpec> materials;
    for (const auto& [image, animation] : refused) {
        MaterialSpec m;
        m.name = "m" + std::to_string(materials.size());
        m.maps[0] = {true, image, true, image};
        m.animationFile = animation;
        materials.push_back(m);
    }
    MaterialSpec kept;
    kept.name = "kept";
    kept.maps[0] = {true, "sub/../ok.png", false, ""};
    kept.animationFile = "pipe"; // inside, but no regular file: read as missing, never blocks
    materials.push_back(kept);
    WriteMaterialFile(folder_.Str() + "/scene.Material", 2, materials, GetParam());

    std::vector<std::string> problems;
    g_problems = &problems;
    const ContentProblemHandler previous = SetContentProblemHandler(&CaptureProblem);
    MaterialLibrary library;
    library.Load("scene", folder_.Str());
    library.LoadTextures(std::nullopt);
    SetContentProblemHandler(previous);
    g_problems = nullptr;

    ASSERT_EQ(library.TotalCount(), 4);
    for (int i = 0; i < 3; ++i) {
        const Material& m = library.Materials()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(m.Map(MapSlot::Basemap).present);
        EXPECT_EQ(m.VertexLayout().texturePairs, 2);
        EXPECT_EQ(m.Map(MapSlot::Basemap).textureId, -1);
        EXPECT_EQ(m.Map(MapSlot::Basemap).secondTextureId, -1);
        EXPECT_TRUE(m.animationKeys.empty());
    }
    EXPECT_EQ(library.Materials()[3].Map(MapSlot::Basemap).file, "sub/../ok.png");
    // Two images and the animation of each refused material, and the FIFO that is no data file.
    ASSERT_EQ(problems.size(), 10u);
    EXPECT_NE(problems[0].find("the path \"/etc/passwd\" leads outside its folder"), std::string::npos);
    EXPECT_NE(problems[9].find("pipe: missing, not a regular file"), std::string::npos) << problems[9];
}

INSTANTIATE_TEST_SUITE_P(Forms, MaterialFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Text" : "Binary"; });

TEST(MaterialPaths, JoinFollowsTheBackslashRule)
{
    EXPECT_EQ(JoinContentPath(std::string("F"), "x.Material"), "F\\x.Material");
    EXPECT_EQ(JoinContentPath(std::string("F\\"), "x.Material"), "F\\x.Material");
    EXPECT_EQ(JoinContentPath(std::nullopt, "x.Material"), "x.Material");
}

} // namespace
