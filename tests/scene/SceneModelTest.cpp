// Scene model files: versions and their messages, node headers, lights, tracks (inline and external),
// the matrix conversion and which objects get models.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SceneFixtures.h"
#include "common/Globals.h"
#include "scene/ContentProblems.h"
#include "scene/MaterialLibrary.h"
#include "scene/SceneModel.h"

namespace {

// Checks how SceneModel loads scene files of different versions by writing small ones and
// comparing the result. The fixture prepares a material file and two object files in a temporary
// folder; Load then writes the scene model file and reads it back through a fresh SceneModel.
// Loader messages collect in the capture over all loads of a test, while refused names arrive
// through a separate problem handler. Every test runs twice, once on text files and once on binary
// ones.
const char* const kTooNew = "Wersja pliku nie obsługiwana w tym imporcie- zbyt wysoka";
// CountCaption compares whole captions, so the spelling here has to stay identical to the loader's
// message.
const char* const kTooOld = "Wersja pliku nie obsługiwana w tym imporcie- zbyt niksa";

// The parameter selects the file form, true for text. Each test gets its own folder, material
// library and message capture.
class SceneModelTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        MaterialSpec m;
        m.name = "mat";
        m.maps[0] = {true, "a.tga", false, ""};
        // The file carries the scene name "reef" that the tests load, and its single material has
        // the name the part below refers to.
        WriteMaterialFile(Path("reef.Material"), 1, {m}, Text());
        ObjectSpec object;
        PartSpec part;
        part.material = "mat";
        part.vertexCount = 3;
        part.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        part.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        part.uvSets = {{0, 0, 0, 1, 0, 0, 0, 1, 0}};
        part.faces = {0, 1, 2};
        object.parts.push_back(part);
        WriteObjectFile(Path("rock.o3o"), object, Text());
        // The same one-triangle object is stored under a second name, so nodes that name either
        // file find a mesh.
        WriteObjectFile(Path("plane_1.o3o"), object, Text());
        g_globals.materials = &library_;
    }
    // Clears the global before library_ is destroyed, so it is not left pointing at a dead object.
    void TearDown() override { g_globals.materials = nullptr; }

    std::string Path(const std::string& name) const { return folder_.Str() + "/" + name; }
    bool Text() const { return GetParam(); }

    // Writes the scene file again on every call, so a test can load several versions in a row. The
    // tag, if given, replaces the version text but not the layout chosen by the number.
    SceneModel Load(int version, const std::vector<NodeSpec>& lights, const std::vector<NodeSpec>& objects,
                    const std::string& tag = "")
    {
        WriteSceneModelFile(Path("reef.o3s"), version, lights, objects, Text(), tag);
        SceneModel model;
        model.Load("reef", folder_.Str());
        return model;
    }

    // Declared first and therefore destroyed last: the folder and its path resolver exist for the
    // whole life of the library and the capture.
    TempFolder folder_;
    MaterialLibrary library_;
    MessageCapture capture_;
};

// The problem handler is a plain function without a context argument, so it finds its target list
// through this pointer. It must be set whenever CaptureProblem is installed.
std::vector<std::string>* g_problems = nullptr;

void CaptureProblem(const char* text)
{
    g_problems->emplace_back(text);
}

// By default the node refers to the rock object file from SetUp, so whether it gets a model
// depends on its kind and not on a missing file.
NodeSpec Object(const std::string& name, int kind, const std::string& file = "rock")
{
    NodeSpec n;
    n.name = name;
    n.objectKind = kind;
    n.fileName = file;
    return n;
}

TEST_P(SceneModelTest, CurrentVersionReadsLightsObjectsAndModels)
{
    NodeSpec light;
    light.name = "Sun";
    light.links = {{"Plane_1", 3}};
    // The key file's name joins the scene name and the light's name in lower case: the light "Sun"
    // in "reef" reads reef_sun.light.
    WriteLightFile(Path("reef_sun.light"), {0.0f, 1.5f}, Text());
    NodeSpec plane = Object("Plane_1", SceneModel::kMeshKind, "plane_1");
    // Three axis rows followed by the translation: r0 (1, 0, 0), r1 (0, 0, 1), r2 (0, -1, 0), then
    // (10, 20, 30). Three different translation values make an exchanged axis visible.
    plane.matrix = {1, 0, 0, 0, 0, 1, 0, -1, 0, 10, 20, 30};
    plane.trackFile = "plane.trk";
    WriteTrackFile(Path("plane.trk"), {500.0f, 2000.0f}, Text());
    // The helper also names the existing rock file, so its missing model further down results from
    // kind 5 alone.
    const SceneModel model = Load(8, {light}, {plane, Object("helper", 5)});

    EXPECT_TRUE(capture_.Messages().empty());
    EXPECT_EQ(model.version, 8);
    EXPECT_EQ(library_.TotalCount(), 1); // the scene's materials were loaded first
    ASSERT_EQ(model.lights.size(), 1u);
    EXPECT_EQ(model.lights[0].name, "sun");
    EXPECT_EQ(model.lights[0].links[0].name, "plane_1");
    ASSERT_EQ(model.lights[0].keys.size(), 2u);
    EXPECT_EQ(model.lights[0].keys[1].time, 1.5f);
    EXPECT_EQ(model.lights[0].keys[1].colour[3], 0.4f);
    // The light writer stores each value's index, so the fifth one is 4.
    EXPECT_EQ(model.lights[0].keys[1].values[4], 4.0f);

    ASSERT_EQ(model.objects.size(), 2u);
    const SceneObject& o = model.objects[0];
    EXPECT_EQ(o.name, "plane_1");
    // Z-up (10, 20, 30) becomes (10, 30, 20); the axes swap rows 1 and 2 and their y and z.
    EXPECT_EQ(o.positionA.x, 10.0f);
    EXPECT_EQ(o.positionA.y, 30.0f);
    EXPECT_EQ(o.positionA.z, 20.0f);
    EXPECT_EQ(o.worldA.m[0][0], 1.0f);
    EXPECT_EQ(o.worldA.m[1][2], -1.0f); // tool r2 (0, -1, 0) with y and z exchanged
    EXPECT_EQ(o.worldA.m[2][1], 1.0f);  // tool r1 (0, 0, 1) with y and z exchanged
    EXPECT_EQ(o.worldA.m[3][0], 0.0f);
    EXPECT_EQ(o.worldA.m[3][3], 1.0f);
    ASSERT_EQ(o.trackA.size(), 2u);
    EXPECT_FLOAT_EQ(o.trackA[0].time, 0.5f); // milliseconds in the track file
    EXPECT_FLOAT_EQ(o.trackA[1].time, 2.0f);
    ASSERT_NE(o.model, nullptr);
    EXPECT_EQ(o.model->parts[0].vertexCount, 3);
    EXPECT_EQ(model.objects[1].model, nullptr);
    // The loader keeps the folder with a backslash appended; on platforms with "/" paths the
    // resolver turns it round when a file is opened.
    EXPECT_EQ(SceneModel::FolderPath(), folder_.Str() + "\\");
}

// Light, track and object names that lead out of the scene folder are refused and reported, even when the
// file they name is there to be read.
TEST_P(SceneModelTest, NamesLeadingOutOfTheSceneFolderAreRefused)
{
    const std::filesystem::path outside = folder_.Path() / "outside";
    std::filesystem::create_directories(outside / "inner");
    // The scene is loaded from a subfolder, so each "../" name points at a file that is there.
    const std::string scene = (outside / "inner").string();
    // An empty but valid material file, which keeps a missing library from adding reports of its
    // own.
    WriteMaterialFile(scene + "/reef.Material", 1, {}, Text());
    WriteLightFile((outside / "reef_x.light").string(), {1.0f}, Text());
    WriteTrackFile((outside / "plane.trk").string(), {500.0f}, Text());
    WriteObjectFile((outside / "rock.o3o").string(), ObjectSpec{}, Text());
    NodeSpec light;
    light.name = "..\\..\\..\\x";
    // A model name with a dot loses its folder part, so only an absolute one without a dot leads out.
    NodeSpec object = Object("rock", SceneModel::kMeshKind, "/rock");
    // Seen from the inner folder, this names the track file written above, so an empty track means
    // the name was refused and not that the file was absent.
    object.trackFile = "../plane.trk";
    WriteSceneModelFile(scene + "/reef.o3s", 8, {light}, {object}, Text());

    std::vector<std::string> problems;
    // The pointer is set before the handler is installed and cleared after the old handler is
    // back, so CaptureProblem does not run with a null list. Both are undone before the
    // assertions, because a failing ASSERT leaves the test at once.
    g_problems = &problems;
    const ContentProblemHandler previous = SetContentProblemHandler(&CaptureProblem);
    SceneModel model;
    model.Load("reef", scene);
    SetContentProblemHandler(previous);
    g_problems = nullptr;

    ASSERT_EQ(model.lights.size(), 1u);
    EXPECT_TRUE(model.lights[0].keys.empty());
    ASSERT_EQ(model.objects.size(), 1u);
    EXPECT_TRUE(model.objects[0].trackA.empty());
    // A refused object name still yields a model object, only without parts.
    ASSERT_NE(model.objects[0].model, nullptr);
    EXPECT_TRUE(model.objects[0].model->parts.empty());
    // One report for each refused name: the light, the track and the object.
    ASSERT_EQ(problems.size(), 3u) << testing::PrintToString(problems);
    std::string all;
    for (const std::string& p : problems) {
        all += p + "\n";
    }
    for (const char* name : {"reef_..\\..\\..\\x.light", "../plane.trk", "/rock"}) {
        // The search includes the opening quote, so the reported name must start exactly there;
        // what follows it, such as an added extension, is left open.
        EXPECT_NE(all.find("\"" + std::string(name)), std::string::npos) << name << " in " << all;
    }
}

TEST_P(SceneModelTest, ShortTrackFileNamesMeanNoTracks)
{
    for (const char* name : {"", "ab"}) {
        SCOPED_TRACE(name);
        NodeSpec n = Object("rock", SceneModel::kMeshKind);
        n.trackFile = name;
        // The second object shows that reading goes on in step after a short name: were its record
        // skipped or misread, the name "second" would not come back.
        const SceneModel model = Load(8, {}, {n, Object("second", 5)});
        ASSERT_EQ(model.objects.size(), 2u);
        EXPECT_TRUE(model.objects[0].trackA.empty());
        EXPECT_EQ(model.objects[1].name, "second");
    }
}

TEST_P(SceneModelTest, VersionSixIsReadWithOneOldVersionMessage)
{
    NodeSpec n = Object("rock", SceneModel::kMeshKind);
    n.trackATimes = {0.25f};
    NodeSpec light;
    light.name = "lamp";
    // Version 6 has lights and inline tracks but not the two extra vectors that start with version
    // 7.
    const SceneModel model = Load(6, {light}, {n});
    // Exactly one message for the whole file, although it holds both a light and an object.
    EXPECT_EQ(capture_.CountCaption(kTooOld), 1);
    EXPECT_EQ(capture_.CountCaption(kTooNew), 0);
    EXPECT_EQ(capture_.Messages()[0].first, "str");
    EXPECT_EQ(model.lights.size(), 1u);
    ASSERT_EQ(model.objects.size(), 1u);
    EXPECT_EQ(model.objects[0].trackA[0].time, 0.25f); // inline tracks in seconds
    EXPECT_NE(model.objects[0].model, nullptr);
}

TEST_P(SceneModelTest, KindOneGetsAModelOnlyBeforeVersionFive)
{
    // The two loads differ only in version; object, kind and mesh file are the same, so the
    // version decides whether there is a model.
    EXPECT_NE(Load(4, {}, {Object("rock", 1)}).objects[0].model, nullptr);
    EXPECT_EQ(Load(5, {}, {Object("rock", 1)}).objects[0].model, nullptr);
    // Version 1 names the model after the object: rock.omo, which loads rock.o3o.
    const SceneModel first = Load(1, {}, {Object("Rock", 1, "ignored")});
    ASSERT_NE(first.objects[0].model, nullptr);
    EXPECT_EQ(first.objects[0].model->parts.size(), 1u);
}

TEST_P(SceneModelTest, UnknownVersionTagAndMissingFileAreReportedAndSurvived)
{
    // A version 8 body under a newer tag: the loader reports it, yet still reads the object.
    const SceneModel newer = Load(8, {}, {Object("rock", SceneModel::kMeshKind)}, "Wersja_9.0");
    EXPECT_EQ(capture_.CountCaption(kTooNew), 1);
    EXPECT_EQ(capture_.CountCaption(kTooOld), 0);
    EXPECT_EQ(newer.objects.size(), 1u);

    // The list still holds the report from the load above, and the check below looks at the first
    // entry.
    capture_.Messages().clear();
    SceneModel missing;
    missing.Load("nothing", folder_.Str());
    ASSERT_FALSE(capture_.Messages().empty());
    // Only the first message is fixed, as a pair of full path and caption; later ones may follow.
    EXPECT_EQ(capture_.Messages()[0], (std::pair<std::string, std::string>{folder_.Str() + "\\nothing.o3s",
                                                                           "Nie moge znaleść pliku"}));
    EXPECT_TRUE(missing.objects.empty());
    EXPECT_TRUE(missing.lights.empty());
}

// The generator turns the parameter into the end of the test name, so a failure shows which file
// form it belongs to.
INSTANTIATE_TEST_SUITE_P(Forms, SceneModelTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Text" : "Binary"; });

} // namespace
