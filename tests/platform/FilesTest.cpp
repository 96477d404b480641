// Path resolution (separators, letter case), the program folder with its user overlay, and patterns.
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test its own tree in the temporary folder: a program folder with a few shipped files,
// and a place for the user's overlay. The current directory is moved into the program folder, so
// the tests can use relative names such as data/fish. The process id and the test's name in the
// root keep runs side by side apart.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("aq_files_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        program = root / "program";
        user = root / "xdg_data";
        fs::create_directories(program / "data" / "fish" / "Guppy");
        Write(program / "data" / "fish" / "Guppy" / "fish.ob3", "skeleton");
        Write(program / "data" / "fish" / "Guppy" / "swim.oa3", "anim");
        Write(program / "config.cfg", "shipped");
        // The overlay is looked for below XDG_DATA_HOME, so the variable is pointed into the tree;
        // otherwise the tests would write into the data folder of the user running them.
        setenv("XDG_DATA_HOME", user.c_str(), 1);
        SetProgramFolder(program.string());
        oldCwd = fs::current_path();
        ASSERT_TRUE(SetCurrentDirectory(program.c_str()));
    }

    void TearDown() override
    {
        // A test may have left the folder at 0555, and entries of a folder without write
        // permission cannot be removed. The permission therefore comes back before remove_all.
        chmod(program.c_str(), 0755);
        // The process leaves the tree before it is deleted, so the next test does not start in a
        // folder that is gone.
        SetCurrentDirectory(oldCwd.c_str());
        fs::remove_all(root);
        ClearPathCache();
    }

    // Writes straight to the disk, past the layer under test, so a file can change without the
    // layer being told. The temporary stream is closed at the end of the statement, so the text is
    // complete when the function returns.
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

    // Reads through OpenFile, so the name takes the same path resolution as in the program. A file
    // that cannot be opened gives "<missing>", which keeps it apart from an empty one; at most 63
    // bytes are returned.
    static std::string Read(const char* path)
    {
        std::FILE* f = OpenFile(path, "rb");
        if (f == nullptr) {
            return "<missing>";
        }
        char buffer[64] = {};
        const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        return std::string(buffer, n);
    }

    fs::path root, program, user, oldCwd;
};

TEST_F(FilesTest, SeparatorsAndLetterCaseResolveToTheFileThatExists)
{
    // The spellings cover the plain name, backslashes with a changed extension, mixed separators
    // with changed folders, and a leading ./ with a doubled slash.
    const char* spellings[] = {"data/fish/Guppy/fish.ob3", "data\\fish\\Guppy\\fish.oB3",
                               "DATA\\FISH\\guppy/FISH.OB3", "./data//fish/Guppy/fish.ob3"};
    for (const char* s : spellings) {
        EXPECT_EQ(Read(s), "skeleton") << s;
    }
    EXPECT_EQ(GetFileAttributes("Data\\Fish"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes("data/fish/nothing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(FileExists("data/fish/Guppy/fish.ob3x"));
    EXPECT_EQ(OpenFile("", "rb"), nullptr);
}

TEST_F(FilesTest, WritesGoToTheProgramFolderWhenItIsWritable)
{
    // The shipped file is config.cfg. Had the other spelling made a second file beside it, the
    // read below would still find "shipped".
    std::FILE* f = OpenFile("Config.cfg", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("mine", f);
    std::fclose(f);
    EXPECT_EQ(Read("config.cfg"), "mine");
    EXPECT_FALSE(fs::exists(user / "aquarium" / "config.cfg"));
    EXPECT_EQ(DefaultLogFolder(), program.string());
}

TEST_F(FilesTest, ReadOnlyProgramFolderIsOverlaidByTheUserFolder)
{
    // Root is not held back by permission bits, so the folder would stay writable and nothing
    // would go to the overlay.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    chmod(program.c_str(), 0555);
    std::FILE* f = OpenFile("config.cfg", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("user copy", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(user / "aquarium" / "config.cfg"));
    EXPECT_EQ(Read("config.cfg"), "user copy");              // the user's file shadows the shipped one
    EXPECT_EQ(Read("data/fish/Guppy/fish.ob3"), "skeleton"); // shipped content is still found
    // A folder made below the program folder goes to the overlay; patterns list both, each name once.
    ASSERT_TRUE(CreateDirectory("data\\fish\\NewKind", nullptr));
    // The overlay had no data/fish before this, so the parents had to be made along with the new
    // folder.
    EXPECT_TRUE(fs::is_directory(user / "aquarium" / "data" / "fish" / "NewKind"));
    fs::create_directories(user / "aquarium" / "data" / "fish" / "Guppy");
    // This differs from the shipped swim.oa3 in case alone, so the two count as one name and the
    // listing shows the user's spelling.
    Write(user / "aquarium" / "data" / "fish" / "Guppy" / "SWIM.OA3", "user anim");
    Write(user / "aquarium" / "data" / "fish" / "Guppy" / "left.oa3", "left");
    WIN32_FIND_DATA found;
    HANDLE h = FindFirstFile("data/fish/guppy/*.oa3", &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<std::string> names{found.cFileName};
    while (FindNextFile(h, &found)) {
        names.emplace_back(found.cFileName);
    }
    FindClose(h);
    // The order of a listing is not part of the check. Sorting by bytes puts the capital S before
    // the small l.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SWIM.OA3", "left.oa3"}));
    const std::string logs = DefaultLogFolder();
    EXPECT_NE(logs, program.string());
    EXPECT_TRUE(fs::is_directory(logs));
}

TEST_F(FilesTest, PatternsMatchWithoutCaseAndReportNothingForNoMatch)
{
    WIN32_FIND_DATA found;
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "%s*.oa3", "DATA/fish/GUPPY/");
    HANDLE h = FindFirstFile(pattern, &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "swim.oa3");
    // The size is that of the text "anim" written in SetUp.
    EXPECT_EQ(found.nFileSizeLow, 4u);
    EXPECT_FALSE(FindNextFile(h, &found));
    FindClose(h);
    // An existing folder without a match and a folder that does not exist give the same answer, so
    // a caller has one value to check for.
    EXPECT_EQ(FindFirstFile("data/fish/Guppy/*.om3", &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFile("data/nowhere/*.*", &found), INVALID_HANDLE_VALUE);
}

TEST_F(FilesTest, CachedPathsNoticeDeletedFiles)
{
    // The first read resolves the name, then the file is deleted and later made again behind the
    // layer's back. Neither the path found first nor the later miss may be kept: the last read
    // must find the new spelling, Fish.ob3.
    EXPECT_EQ(Read("DATA/FISH/GUPPY/FISH.OB3"), "skeleton");
    fs::remove(program / "data" / "fish" / "Guppy" / "fish.ob3");
    EXPECT_EQ(Read("DATA/FISH/GUPPY/FISH.OB3"), "<missing>");
    Write(program / "data" / "fish" / "Guppy" / "Fish.ob3", "again");
    EXPECT_EQ(Read("DATA/FISH/GUPPY/FISH.OB3"), "again");
}

TEST_F(FilesTest, FolderListingsFollowTheLayersOwnChanges)
{
    // The scope lives until the end of the test, so the listings are held throughout. The changes
    // below therefore go through the layer's own calls and not through Write or fs::remove.
    const FolderListingScope scope;
    EXPECT_EQ(Read("DATA/FISH/guppy/FISH.OB3"), "skeleton") << "a folder listed once";
    // Made, moved and deleted through the layer while the listings are held: names in any case follow.
    std::FILE* made = OpenFile("data/fish/Guppy/Skin.tga", "wb");
    ASSERT_NE(made, nullptr);
    std::fputs("skin", made);
    std::fclose(made);
    EXPECT_EQ(Read("data/fish/guppy/SKIN.TGA"), "skin");
    ASSERT_TRUE(MoveFileEx("data/fish/guppy/skin.tga", "data/fish/Guppy/Body.tga", 0));
    EXPECT_EQ(Read("data/fish/guppy/skin.tga"), "<missing>");
    EXPECT_EQ(Read("data/fish/GUPPY/body.TGA"), "skin");
    ASSERT_TRUE(DeleteFile("data/fish/guppy/BODY.tga"));
    EXPECT_EQ(Read("data/fish/guppy/body.tga"), "<missing>");
    ASSERT_TRUE(CreateDirectory("data/fish/Tetra", nullptr));
    // The folder was made as Tetra. The file must land in that one, not in a second folder named
    // TETRA beside it.
    made = OpenFile("data/fish/TETRA/Fish.ob3", "wb");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_TRUE(fs::exists(program / "data" / "fish" / "Tetra" / "Fish.ob3")) << "written into the folder made";
    EXPECT_TRUE(FileExists("data/fish/tetra/fish.OB3"));
    // Moving a folder also changes the names of what is in it: the file must be gone below the old
    // name and found below the new one.
    ASSERT_TRUE(MoveFileEx("data/fish/tetra", "data/fish/Danio", 0));
    EXPECT_FALSE(FileExists("data/fish/TETRA/fish.ob3"));
    EXPECT_TRUE(FileExists("data/fish/danio/FISH.ob3"));
    // The folder still holds Fish.ob3, so its contents have to be removed along with it.
    ASSERT_TRUE(RemoveFolderTree("data/fish/DANIO"));
    EXPECT_FALSE(DirectoryExists("data/fish/danio"));
}

TEST_F(FilesTest, CurrentDirectoryRoundTrips)
{
    ASSERT_TRUE(SetCurrentDirectory("DATA\\fish"));
    char buffer[512];
    const DWORD n = GetCurrentDirectory(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer, n), (program / "data" / "fish").string());
    // With too small a buffer the result is the size needed, not the length copied, so a result
    // above the buffer size tells the caller to try again.
    EXPECT_GT(GetCurrentDirectory(2, buffer), 2u); // the size needed
    EXPECT_FALSE(SetCurrentDirectory("no/such/folder"));
}

// The check every loader of content paths and the archive installer share: a path stays inside the folder
// it is relative to, or it is refused.
TEST(ConfinedPath, RelativePathsThatNeverClimbOutPass)
{
    // What counts is how deep the path stands after each step: sub/../back.png goes 1, 0, 1 and
    // passes, while a/../../x goes 1, 0, -1 and is refused. Dots inside a name, as in a..b, are no
    // step up. Paths from a root, a server or a drive are refused, even c:x, which has no
    // separator.
    const std::pair<const char*, bool> cases[] = {
        {"data\\akw\\Reef\\back.png", true},
        {"sub/../back.png", true},
        {"./a//b", true},
        {"", true},
        {"a..b/c", true},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"/etc/passwd", false},
        {"\\server\\share", false},
        {"C:\\x.png", false},
        {"c:x", false},
    };
    for (const auto& [path, confined] : cases) {
        EXPECT_EQ(IsConfinedPath(path), confined) << path;
    }
}

// Only a regular file within the limit is read, and nothing blocks: a FIFO, a folder, a device, a file over
// the limit fail before anything is read.
TEST_F(FilesTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    const fs::path file = program / "small.bin";
    Write(file, "12345");
    const fs::path fifo = program / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, FileReadError> cases[] = {
        {file.string(), FileReadError::None},
        {fifo.string(), FileReadError::NotRegular},
        {program.string(), FileReadError::NotRegular},
        {"/dev/zero", FileReadError::NotRegular},
        {(program / "none").string(), FileReadError::CannotOpen},
    };
    for (const auto& [path, expected] : cases) {
        std::vector<char> bytes;
        int error = 0;
        EXPECT_EQ(ReadRegularFile(path, 5, bytes, error), expected) << path;
        // The vector is new for each case, so a size of 0 shows that a refused file left no bytes
        // behind. The accepted file has exactly 5 bytes, so the limit itself is still allowed.
        EXPECT_EQ(bytes.size(), expected == FileReadError::None ? 5u : 0u) << path;
    }
    std::vector<char> bytes;
    int error = 0;
    EXPECT_EQ(ReadRegularFile(file.string(), 4, bytes, error), FileReadError::TooLarge);
    EXPECT_EQ(error, EFBIG);
}

} // namespace
