// Installing fish kinds and scenes from archives the test writes with minizip's writer: the example kind,
// installing twice, stored entries, hostile entry names, links on disk that point out of the destination,
// sizes an entry only claims, the user overlay of a read-only program folder, installations stopped
// midway, two installations at once and the staging folders killed ones leave.
#include "config/Configuration.h"
#include "platform/Files.h"
#include "platform/Painter.h"
#include "platform/System.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fakedialog/FakeDialogs.h"
#include "support/TestEnvironment.h"
#include "ui/ChooseFile.h"
#include "ui/ContentInstaller.h"
#include "ui/InstallContent.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds a throwaway program folder and ZIP archives under the temporary folder, then checks what
// the installer writes to disk, lists in a Configuration and shows in message boxes. A list of
// Entry goes through WriteZip into an archive file; a test hands that file to InstallArchive,
// which unpacks, lists and saves, or to ExtractArchive, which unpacks and returns counts. The
// fixture makes the new program folder the current one before a test body runs, so relative names
// such as config.cfg lead into it. Where an installation must be stopped, killed or unprivileged,
// it runs in a forked child judged by its wait status and the disk.
struct Entry {
    std::string name;
    std::string data;
    bool stored = false;         // written without compression (a folder entry to the installer)
    long long declaredSize = -1; // a size the header claims instead of the data's own
};

// Entries are written in list order, so a folder's entry has to come before the files in it. A
// failed ASSERT returns from this function only: the calling test goes on with the archive as far
// as it was written, and is marked as failed.
void WriteZip(const fs::path& path, const std::vector<Entry>& entries)
{
    // APPEND_STATUS_CREATE starts a new archive in place of a file already at the path, which lets
    // a test replace a broken archive with a good one of the same name.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        // A negative declaredSize means an honest header: minizip compresses the data itself and
        // records the true size and checksum. Zero or more takes the raw path below, which ignores
        // the stored flag.
        if (e.declaredSize < 0) {
            ASSERT_EQ(zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          e.stored ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            ASSERT_EQ(zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
            ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
            continue;
        }
        // Raw deflated data with a header that claims another uncompressed size.
        std::vector<unsigned char> packed(e.data.size() + 64);
        z_stream z{};
        // The negative window size makes zlib write a bare deflate stream without its own header
        // and trailer, the form a ZIP entry holds.
        ASSERT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.data.data()));
        z.avail_in = static_cast<uInt>(e.data.size());
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        // One call has to finish the stream, so the buffer must hold all of the output; the 64
        // spare bytes cover short texts that grow when deflated. Longer data that does not
        // compress could need more and would fail here.
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        // Cuts off the spare room, so that only the bytes deflate produced go into the entry.
        packed.resize(z.total_out);
        deflateEnd(&z);
        // The last argument, 1, selects raw mode: minizip stores the bytes it is given as they are
        // and leaves the size and checksum to be supplied when the entry is closed.
        ASSERT_EQ(zipOpenNewFileInZip2(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, packed.data(), static_cast<unsigned>(packed.size())), ZIP_OK);
        // The checksum is taken over the real uncompressed data, so the claimed size is the only
        // thing wrong with such an entry.
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        ASSERT_EQ(zipCloseFileInZipRaw(zip, static_cast<uLong>(e.declaredSize), crc), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// A file that cannot be opened reads as an empty string, so comparing the result with a text that
// is not empty also proves that the file exists.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets its own folder tree, with archives/ beside program/ rather than in it, so a check
// of the program folder sees only what was installed. No config.cfg is made: one that exists after
// a test's installation was saved by it.
class ArchiveInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // A random number in the name keeps test processes that run side by side out of each
        // other's folders.
        root = fs::temp_directory_path() / ("aq_install_" + std::to_string(random()));
        program = root / "program";
        fs::create_directories(program / "data" / "fish");
        fs::create_directories(program / "data" / "akw");
        fs::create_directories(root / "archives");
        previous = fs::current_path();
        SetProgramFolder(program.string());
        // Relative names such as config.cfg and data\fish depend on this folder, and some tests
        // check that an installation leaves it current.
        SetCurrentDirectory(program.c_str());
        // Cleared once the new folder is in place; the read-only test has to clear it again after
        // changing permissions and the environment.
        ClearPathCache();
        InstallDialogBackend(std::make_unique<FakeDialogBackend>());
    }
    void TearDown() override
    {
        // Leaves the program folder before it is deleted, so the process does not stay in a folder
        // that is gone and the next SetUp can read a valid current folder.
        fs::current_path(previous);
        std::error_code ignored;
        // The read-only test takes away the write permission of this folder, and without it an
        // ordinary user could not delete what is inside. Errors are ignored here so that cleaning
        // up never throws.
        fs::permissions(program, fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }

    // The file name matters as much as the entries: InstallArchive takes the name of the kind or
    // scene from it and expects a folder of that name inside.
    fs::path Archive(const std::string& name, const std::vector<Entry>& entries)
    {
        const fs::path path = root / "archives" / name;
        WriteZip(path, entries);
        return path;
    }

    // The smallest complete kind: a folder entry and two deflated files. The 300 letters in
    // fish.bmp are no picture on purpose, so the kind must install and be listed with a null
    // picture.
    fs::path Guppy()
    {
        return Archive("Guppy.fish", {{"Guppy/", "", true},
                                      {"Guppy/fish.bmp", std::string(300, 'b')},
                                      {"Guppy/guppy.ob3", "skeleton"}});
    }

    fs::path root;
    fs::path program;
    fs::path previous;
    Configuration config;
};

// Backslash and slash both end the folder part, whatever the system, and only the last dot of what
// remains counts: a/b.c.fish gives b.c. A name whose only dot comes first, such as .fish, is kept
// whole instead of becoming empty.
TEST(BaseNameTest, PartBeforeTheLastDot)
{
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\a.b\\c.scene", "c"},
        {"C:\\dir\\file.fish", "file"},
        {"/home/u/Guppy.fish", "Guppy"},
        {"Guppy.fish", "Guppy"},
        {"noext", "noext"},
        {"/x/.fish", ".fish"},
        {"a/b.c.fish", "b.c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BaseName(c.path), c.name) << c.path;
    }
}

// The rules apply to each part of the path and to both separators. Two dots are refused only as a
// whole part, so a..b/c passes. A device name has to match the whole text before the first dot, so
// console.txt and COM10 pass while Com1.tar.gz does not. The length limit lies between 255 and 256
// bytes.
TEST(EntryNameTest, UnsafeNamesAreRefused)
{
    struct Case {
        std::string name;
        bool safe;
    } cases[] = {
        {"Guppy/fish.bmp", true},
        {"Guppy/", true},
        {"a..b/c", true},
        {"../x.txt", false},
        {"/abs", false},
        {"\\abs", false},
        {"C:\\x", false},
        {"c:x", false},
        {"Guppy/../../x", false},
        {"Guppy\\..\\x", false},
        {"..", false},
        {"", false},
        {std::string(255, 'n'), true},
        {std::string(256, 'n'), false},
        // What Windows reads as something else: devices in any case and with extensions, drives and
        // streams, names it would cut at their trailing dots and spaces, characters it refuses.
        {"Guppy/CON", false},
        {"Guppy\\nul.txt", false},
        {"Guppy/Com1.tar.gz", false},
        {"Guppy/lpt9 .log", false},
        {"Guppy/COM\xC2\xB9", false},
        {"aux/fish.bmp", false},
        {"Guppy/console.txt", true},
        {"Guppy/COM10", true},
        {"Guppy/nully", true},
        {"Guppy/D:x", false},
        {"Guppy/fish.bmp:stream", false},
        {"Guppy/fish.", false},
        {"Guppy/fish ", false},
        {"Guppy/. ./x", false},
        {"Guppy./x", false},
        {"Guppy/a|b", false},
        {"Guppy/a\tb", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
    }
}

TEST_F(ArchiveInstallTest, ExampleFishKindIsUnpackedListedAndSaved)
{
    ASSERT_TRUE(InstallArchive(ContentKind::Fish, Guppy().string(), config));
    // Work is reported to the dialogs at least once during the installation, and the depth checked
    // next is back at zero when it ends, so no dialog is left in its working state.
    EXPECT_GT(FakeDialogs().workServed, 0) << "the dialogs are served while the archive unpacks";
    EXPECT_EQ(FakeDialogs().workDepth, 0);
    EXPECT_EQ(Read(program / "data" / "fish" / "Guppy" / "fish.bmp"), std::string(300, 'b'));
    EXPECT_EQ(Read(program / "data" / "fish" / "Guppy" / "guppy.ob3"), "skeleton");
    ASSERT_EQ(config.fishKindList.size(), 1u);
    EXPECT_EQ(config.fishKindList[0].name, "Guppy");
    EXPECT_EQ(config.fishKindList[0].count, 0);
    EXPECT_FLOAT_EQ(config.fishKindList[0].carriedValue, 1.0f);
    EXPECT_EQ(config.fishKindList[0].picture, nullptr) << "the example's fish.bmp is no image";

    // Loading into a second Configuration proves that the entry reached config.cfg and not just
    // the list in memory.
    Configuration reloaded;
    reloaded.LoadConfigFile("config.cfg");
    ASSERT_EQ(reloaded.fishKindList.size(), 1u);
    EXPECT_EQ(reloaded.fishKindList[0].name, "Guppy");
    EXPECT_EQ(fs::current_path(), program);
}

TEST_F(ArchiveInstallTest, InstallingTheSameNameAgainDoesNothing)
{
    const fs::path archive = Guppy();
    ASSERT_TRUE(InstallArchive(ContentKind::Fish, archive.string(), config));
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the next call looks at it. The other one-line writes in these tests
        // depend on this too.
        std::ofstream(program / "data" / "fish" / "Guppy" / "guppy.ob3") << "edited";
    }
    // False here means that nothing new was listed. The edited text is the marker: a second
    // unpacking would put "skeleton" back.
    EXPECT_FALSE(InstallArchive(ContentKind::Fish, archive.string(), config));
    EXPECT_EQ(config.fishKindList.size(), 1u);
    EXPECT_EQ(Read(program / "data" / "fish" / "Guppy" / "guppy.ob3"), "edited") << "not unpacked again";
}

TEST_F(ArchiveInstallTest, NamesWithSpacesAreInstalledAsConfigCfgReadsThemBack)
{
    // The archive's own folder entry carries the space as well, so the installer has to rename the
    // folder and not just the listed name: Blue Tang becomes Blue_Tang in both places.
    const fs::path fish =
        Archive("Blue Tang.fish", {{"Blue Tang/", "", true}, {"Blue Tang/tang.ob3", "bones"}});
    const fs::path scene =
        Archive("Deep Reef.scene", {{"Deep Reef/", "", true}, {"Deep Reef/scene.akw", "s"}});
    ASSERT_TRUE(InstallArchive(ContentKind::Fish, fish.string(), config));
    ASSERT_TRUE(InstallArchive(ContentKind::Scene, scene.string(), config));
    EXPECT_EQ(config.fishKindList.at(0).name, "Blue_Tang");
    EXPECT_EQ(config.sceneList.at(0).name, "Deep_Reef");
    EXPECT_EQ(Read(program / "data" / "fish" / "Blue_Tang" / "tang.ob3"), "bones");
    EXPECT_EQ(Read(program / "data" / "akw" / "Deep_Reef" / "scene.akw"), "s");
    EXPECT_FALSE(fs::exists(program / "data" / "fish" / "Blue Tang"));

    // After a restart the names still lead to the folders, and installing again finds them installed.
    Configuration reloaded;
    reloaded.LoadConfigFile("config.cfg");
    ASSERT_EQ(reloaded.fishKindList.size(), 1u);
    EXPECT_EQ(reloaded.fishKindList[0].name, "Blue_Tang");
    EXPECT_EQ(reloaded.sceneList.at(0).name, "Deep_Reef");
    // The archive is still called Blue Tang while the loaded list says Blue_Tang, so the name must
    // be converted before it is compared, or the kind would be installed twice.
    EXPECT_FALSE(InstallArchive(ContentKind::Fish, fish.string(), reloaded));

    std::ofstream(root / "archives" / "Two\tWords.fish") << "not a zip";
    EXPECT_FALSE(InstallArchive(ContentKind::Fish, (root / "archives" / "Two\tWords.fish").string(), config))
        << "config.cfg would split the name at its TAB";
    EXPECT_EQ(config.fishKindList.size(), 1u);
}

// The picture is 58 bytes long: 54 bytes of headers, then one 24-bit pixel padded to a row of four
// bytes. The pieces are built with explicit lengths because a plain literal would end at its first
// zero byte.
TEST_F(ArchiveInstallTest, SceneWithItsPictureGoesToTheSceneFolder)
{
    // A 1 x 1 BMP as mini.bmp: the new scene shows its picture at once.
    const std::string bmp =
        std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 30) +
        std::string(24, '\0') + std::string("\x10\x20\x30\0", 4);
    const fs::path archive = Archive("Lagoon.scene", {{"Lagoon/", "", true}, {"Lagoon/mini.bmp", bmp}});
    ASSERT_TRUE(InstallArchive(ContentKind::Scene, archive.string(), config));
    EXPECT_TRUE(fs::exists(program / "data" / "akw" / "Lagoon" / "mini.bmp"));
    ASSERT_EQ(config.sceneList.size(), 1u);
    EXPECT_EQ(config.sceneList[0].name, "Lagoon");
    EXPECT_NE(config.sceneList[0].picture, nullptr);
    // The listed picture is a handle that the test releases itself once it has checked it.
    DeleteObject(config.sceneList[0].picture);
}

TEST_F(ArchiveInstallTest, StoredEntriesOnlyMakeFolders)
{
    const fs::path archive =
        Archive("Plain.fish", {{"Plain/", "", true}, {"Plain/sub/fish.bmp", "stored data", true}});
    ASSERT_TRUE(InstallArchive(ContentKind::Fish, archive.string(), config));
    EXPECT_TRUE(fs::is_directory(program / "data" / "fish" / "Plain" / "sub"));
    EXPECT_FALSE(fs::exists(program / "data" / "fish" / "Plain" / "sub" / "fish.bmp"));
}

TEST_F(ArchiveInstallTest, EntriesThatWouldLeaveTheDestinationAreSkipped)
{
    fs::create_directories(root / "outside");
    // A link inside the destination that leads out of it. Names like Escape/w.txt pass every check
    // on the text alone, so only a look at the disk can stop them.
    fs::create_directory_symlink(root / "outside", program / "data" / "fish" / "Escape");
    const fs::path archive = Archive("Bad.fish", {
                                                     {"Bad/", "", true},
                                                     {"../x.txt", "parent"},
                                                     {"../../y.txt", "grandparent"},
                                                     {"/abs", "absolute"},
                                                     {"C:\\x", "drive"},
                                                     {"Bad/../../z.txt", "inner parent"},
                                                     {"Escape/", "", true},
                                                     {"Escape/w.txt", "through a link"},
                                                     {"Bad/" + std::string(260, 'n'), "long"},
                                                     {"Bad/kept.txt", "kept"},
                                                 });
    ContentInstaller installer;
    // ExtractArchive is called directly because its counts are what is tested. The destination is
    // given with a backslash and still has to reach data/fish.
    const ExtractResult result = installer.ExtractArchive(archive.string(), "data\\fish");
    EXPECT_TRUE(result.opened);
    // Only Bad/kept.txt counts as a file; folder entries are not included in this number.
    EXPECT_EQ(result.files, 1);
    EXPECT_EQ(Read(program / "data" / "fish" / "Bad" / "kept.txt"), "kept");
    // These are the places the names would reach from data/fish: ../x.txt lands in data,
    // ../../y.txt in the program folder, and Bad/../../z.txt in data again.
    EXPECT_FALSE(fs::exists(program / "data" / "x.txt"));
    EXPECT_FALSE(fs::exists(program / "y.txt"));
    EXPECT_FALSE(fs::exists(program / "data" / "z.txt"));
    EXPECT_FALSE(fs::exists("/abs"));
    EXPECT_TRUE(fs::is_empty(root / "outside"));
    // Looks for the refused files at any depth, in case one was written under a shortened path.
    // The walk does not follow links to folders, which is why the target of Escape is checked
    // separately above.
    for (const auto& entry : fs::recursive_directory_iterator(program)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name != "x.txt" && name != "y.txt" && name != "z.txt" && name != "w.txt" && name != "abs")
            << entry.path();
    }
}

// A size in a header is only a claim. Thirteen bytes announced as almost 4 GiB and nineteen bytes
// announced as four are both dropped, since the unpacked data does not match; the honest entry
// after them is still written.
TEST_F(ArchiveInstallTest, ClaimedSizesCostNoMemoryAndDamagedDataIsNotKept)
{
    const fs::path archive = Archive("Big.fish", {{"Big/", "", true},
                                                  {"Big/huge.bin", "small content", false, 0xFFFFFFF0ll},
                                                  {"Big/short.bin", "more than it claims", false, 4},
                                                  {"Big/fine.bin", "fine"}});
    ContentInstaller installer;
    const ExtractResult result = installer.ExtractArchive(archive.string(), "data\\fish");
    EXPECT_EQ(result.files, 1);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_FALSE(fs::exists(program / "data" / "fish" / "Big" / "huge.bin"));
    EXPECT_FALSE(fs::exists(program / "data" / "fish" / "Big" / "short.bin"));
    EXPECT_EQ(Read(program / "data" / "fish" / "Big" / "fine.bin"), "fine");
}

// Calls ExtractArchive directly, since InstallArchive unpacks nothing into a folder that already
// exists. The replacement is nineteen bytes long but claims four, and that shows only while
// unpacking, so the old file must survive until the new data has proved whole.
TEST_F(ArchiveInstallTest, DamagedEntryLeavesTheFileItWouldReplace)
{
    const fs::path kind = program / "data" / "fish" / "Kept";
    fs::create_directories(kind);
    std::ofstream(kind / "fish.ob3") << "installed before";
    std::ofstream(kind / "fish.om3") << "old mesh";
    const fs::path archive = Archive("Kept.fish", {{"Kept/", "", true},
                                                   {"Kept/fish.ob3", "damaged replacement", false, 4},
                                                   {"Kept/fish.om3", "new mesh"}});
    ContentInstaller installer;
    const ExtractResult result = installer.ExtractArchive(archive.string(), "data\\fish");
    EXPECT_EQ(result.files, 1);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(Read(kind / "fish.ob3"), "installed before");
    EXPECT_EQ(Read(kind / "fish.om3"), "new mesh");
    // Exactly the two files from before: a partial or temporary file kept beside them would raise
    // the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(kind), fs::directory_iterator()), 2)
        << "no file left beside them";
}

// A file is written only if its folder exists by then. Loose/ has no entry of its own, so
// Loose/a.txt is skipped and the folder is not made for it, while b.txt goes straight into the
// destination.
TEST_F(ArchiveInstallTest, FilesWithoutTheirFolderAreNotWritten)
{
    const fs::path archive = Archive("Loose.fish", {{"Loose/a.txt", "no folder entry"}, {"b.txt", "top"}});
    ContentInstaller installer;
    const ExtractResult result = installer.ExtractArchive(archive.string(), "data\\fish");
    EXPECT_FALSE(fs::exists(program / "data" / "fish" / "Loose"));
    EXPECT_EQ(Read(program / "data" / "fish" / "b.txt"), "top");
    EXPECT_EQ(result.skipped, 1);
}

// Two ways to end up without the named folder: a file that cannot be opened as an archive, and a
// good archive whose only folder has another name. Each must give exactly one error box that names
// the archive and the reason, and leave the lists and config.cfg alone.
TEST_F(ArchiveInstallTest, ArchiveWithoutItsFolderIsReportedAndNotListed)
{
    {
        std::ofstream(root / "archives" / "Broken.fish") << "not a zip";
    }
    struct Case {
        ContentKind kind;
        fs::path archive;
        const char* caption;
        const char* reason;
    } cases[] = {
        {ContentKind::Fish, root / "archives" / "Broken.fish", "Add Fish", "not a ZIP archive"},
        {ContentKind::Scene, Archive("Reef.scene", {{"Other/", "", true}, {"Other/scene.akw", "s"}}),
         "Add Scene", "holds no folder Reef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive.string());
        // Boxes pile up in the fake, so the count from before the call is what tells this case's
        // box from earlier ones.
        const std::size_t boxes = FakeMessageBoxes().shown.size();
        EXPECT_FALSE(InstallArchive(c.kind, c.archive.string(), config, nullptr));
        EXPECT_TRUE(config.fishKindList.empty());
        EXPECT_TRUE(config.sceneList.empty());
        EXPECT_FALSE(fs::exists(program / "config.cfg")) << "nothing to save";
        ASSERT_EQ(FakeMessageBoxes().shown.size(), boxes + 1);
        const auto& box = FakeMessageBoxes().shown.back();
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_NE(box.text.find(c.archive.string()), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
        EXPECT_EQ(box.icon, MessageBoxIcon::Error);
        EXPECT_EQ(fs::current_path(), program);
    }

    // Once a readable archive of that name comes, it installs.
    WriteZip(root / "archives" / "Broken.fish", {{"Broken/", "", true}, {"Broken/fish.ob3", "bones"}});
    EXPECT_TRUE(InstallArchive(ContentKind::Fish, (root / "archives" / "Broken.fish").string(), config));
    EXPECT_EQ(config.fishKindList.at(0).name, "Broken");

    // The last dot starts the extension, so the name left over is a single dot.
    EXPECT_FALSE(InstallArchive(ContentKind::Fish, (root / "archives" / "..fish").string(), config))
        << "a name that cannot be a folder";
}

TEST_F(ArchiveInstallTest, ChosenArchiveIsInstalledAndCancelChangesNothing)
{
    const fs::path archive = Guppy();
    // An empty answer stands for a cancelled dialog. Answers are queued one at a time, each just
    // before the call that uses it.
    FakeDialogs().fileAnswers.push_back(std::nullopt);
    EXPECT_FALSE(InstallFish(nullptr, config));
    FakeDialogs().fileAnswers.push_back(std::vector<std::string>{archive.string()});
    EXPECT_TRUE(InstallFish(nullptr, config));
    ASSERT_EQ(FakeDialogs().fileRequests.size(), 2u);
    const FileRequest& asked = FakeDialogs().fileRequests.back();
    EXPECT_EQ(asked.title, "Add Fish");
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].first, "Fish archive (*.fish)");
    EXPECT_EQ(asked.filters[0].second, "*.fish");
    EXPECT_EQ(asked.initialName, "*.fish");
    EXPECT_TRUE(asked.mustExist);
    EXPECT_EQ(config.fishKindList.size(), 1u);

    std::string name;
    // The chosen path is cut down to its file name: the folder is dropped, the space and the
    // extension stay.
    FakeDialogs().fileAnswers.push_back(std::vector<std::string>{"/music/Track One.mp3"});
    ASSERT_TRUE(ChooseFile("Select music", "", MusicFilter(), name, false));
    EXPECT_EQ(name, "Track One.mp3");
}

// Checks the archives the build makes against the disk, entry by entry, with minizip's reader
// instead of the installer's own counts.
TEST_F(ArchiveInstallTest, ShippedExamplesInstallWholeWithTheirPictures)
{
    const fs::path examples = fs::path(AQ_PROGRAM_DIR) / "examples";
    struct Case {
        ContentKind kind;
        const char* archive;
    } cases[] = {{ContentKind::Fish, "Guppy.fish"}, {ContentKind::Scene, "Lagoon.scene"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(fs::exists(examples / c.archive)) << "the build makes the example archives";
        ASSERT_TRUE(InstallArchive(c.kind, (examples / c.archive).string(), config)) << c.archive;
        // Every file of the archive is on disk with its size.
        int files = 0;
        unzFile zip = unzOpen((examples / c.archive).c_str());
        ASSERT_NE(zip, nullptr);
        for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
            unz_file_info info;
            // Room for a name of 255 bytes, the longest the installer accepts, and its closing
            // zero.
            char name[256];
            ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0), UNZ_OK);
            // Uncompressed entries only make folders, so there is no file to compare.
            if (info.compression_method == 0) {
                continue;
            }
            // Entry names begin with the kind's or scene's own folder, so joining them to the
            // destination gives the full path of the unpacked file.
            const fs::path unpacked =
                program / "data" / (c.kind == ContentKind::Fish ? "fish" : "akw") / name;
            ASSERT_TRUE(fs::exists(unpacked)) << unpacked;
            EXPECT_EQ(fs::file_size(unpacked), info.uncompressed_size) << unpacked;
            ++files;
        }
        unzClose(zip);
        // Without a lower limit, an archive with no files would pass the loop without a single
        // comparison.
        EXPECT_GE(files, 5) << c.archive;
    }
    ASSERT_EQ(config.fishKindList.size(), 1u);
    ASSERT_EQ(config.sceneList.size(), 1u);
    EXPECT_NE(config.fishKindList[0].picture, nullptr) << "fish.bmp";
    EXPECT_NE(config.sceneList[0].picture, nullptr) << "mini.bmp";
    DeleteObject(config.fishKindList[0].picture);
    DeleteObject(config.sceneList[0].picture);
}

TEST_F(ArchiveInstallTest, ReadOnlyProgramFolderInstallsIntoTheUserFolder)
{
    const fs::path archive = Guppy();
    const fs::path user = root / "user";
    fs::create_directories(user);
    setenv("XDG_DATA_HOME", user.c_str(), 1);
    // Only the program folder itself loses its write permission; data/fish below keeps its mode.
    // The kind must go to the user folder all the same, together with config.cfg.
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    ClearPathCache();
    if (::geteuid() != 0) {
        ASSERT_TRUE(InstallArchive(ContentKind::Fish, archive.string(), config));
        EXPECT_TRUE(FileExists("data/fish/Guppy/guppy.ob3")) << "found through the overlay";
    } else {
        // Root writes into read-only folders: the installation runs as the unprivileged user nobody.
        fs::permissions(user, fs::perms::all);
        // Giving up root cannot be undone, so it happens in a child. Its changes to config stay in
        // its own memory, so it checks the list itself and answers by exit status: 0 for success,
        // 1 for a failed installation, 2 if it could not change user.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group has to change first: after setuid the process no longer has the right to
            // change it.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(2);
            }
            const bool listed = InstallArchive(ContentKind::Fish, archive.string(), config) &&
                                config.fishKindList.size() == 1;
            ::_exit(listed && FileExists("data/fish/Guppy/guppy.ob3") ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2) {
            AQ_SKIP_WITHOUT("a user without write access to the program folder (setuid as root)");
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << "installed, listed and found through the overlay";
    }
    // Holds for both branches: the files and the configuration are under aquarium in the user's
    // data folder, and the program folder has gained neither.
    EXPECT_EQ(Read(user / "aquarium" / "data" / "fish" / "Guppy" / "guppy.ob3"), "skeleton");
    EXPECT_TRUE(fs::exists(user / "aquarium" / "config.cfg"));
    EXPECT_FALSE(fs::exists(program / "data" / "fish" / "Guppy"));
    EXPECT_FALSE(fs::exists(program / "config.cfg"));
    unsetenv("XDG_DATA_HOME");
}

TEST_F(ArchiveInstallTest, InstalledNamesAreFoundWithoutRegardToCase)
{
    // Installed content: listed under one spelling, its folder on disk under it.
    const fs::path clown = program / "data" / "fish" / "Clownfish";
    const fs::path reef = program / "data" / "akw" / "CoralReef";
    fs::create_directories(clown);
    fs::create_directories(reef);
    std::ofstream(clown / "fish.ob3") << "installed";
    std::ofstream(reef / "scene.akw") << "installed";
    // Listed by hand, without an installation, so that the spelling in the list and the one on
    // disk are known exactly.
    config.fishKindList.push_back(FishKind{"Clownfish", nullptr, 1.0f, 2});
    config.sceneList.push_back(SceneEntry{"CoralReef", nullptr});
    struct Case {
        ContentKind kind;
        const char* archive;
        const char* folder;
    } cases[] = {
        {ContentKind::Fish, "clownfish.fish", "clownfish/"},
        {ContentKind::Fish, "CLOWNFISH.fish", "Clownfish/"},
        {ContentKind::Scene, "coralreef.scene", "coralreef/"},
    };
    // Archive names and folder entries differ from the installed spelling only in case. Each one
    // must count as already installed: false, no new list entry and no file replaced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string folder = c.folder;
        const std::string file = c.kind == ContentKind::Fish ? "fish.ob3" : "scene.akw";
        const fs::path archive = Archive(c.archive, {{folder, "", true}, {folder + file, "replaced"}});
        EXPECT_FALSE(InstallArchive(c.kind, archive.string(), config));
        EXPECT_EQ(config.fishKindList.size(), 1u);
        EXPECT_EQ(config.sceneList.size(), 1u);
    }
    EXPECT_EQ(Read(clown / "fish.ob3"), "installed");
    EXPECT_EQ(Read(reef / "scene.akw"), "installed");
    // On a file system that tells case apart, an installation under another spelling would show up
    // here as a second folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(program / "data" / "fish"), fs::directory_iterator()), 1);

    // A folder on disk under another spelling that is not listed is listed as it is, not unpacked into.
    const fs::path betta = program / "data" / "fish" / "Betta";
    fs::create_directories(betta);
    std::ofstream(betta / "fish.ob3") << "on disk";
    const fs::path archive = Archive("betta.fish", {{"betta/", "", true}, {"betta/fish.ob3", "replaced"}});
    // True because the list gains an entry, although nothing is unpacked: the name is listed as
    // the archive spells it and the folder stays Betta. The second attempt finds the name in the
    // list and returns false.
    ASSERT_TRUE(InstallArchive(ContentKind::Fish, archive.string(), config));
    EXPECT_EQ(config.fishKindList.back().name, "betta");
    EXPECT_EQ(Read(betta / "fish.ob3"), "on disk");
    EXPECT_FALSE(InstallArchive(ContentKind::Fish, archive.string(), config));
    EXPECT_EQ(config.fishKindList.size(), 2u);
}

TEST_F(ArchiveInstallTest, WhatAnArchiveMayWriteIsBounded)
{
    // An entry over the largest file a loader reads is not kept; the rest of the archive is.
    const fs::path big = Archive("Big.fish", {{"Big/", "", true},
                                              {"Big/huge.bin", std::string(kMaxEntryBytes + 1, '\0')},
                                              {"Big/fish.ob3", "bones"}});
    ContentInstaller installer;
    const ExtractResult result = installer.ExtractArchive(big.string(), "data\\fish");
    EXPECT_EQ(result.files, 1);
    EXPECT_EQ(result.tooLarge, 1);
    EXPECT_FALSE(fs::exists(program / "data" / "fish" / "Big" / "huge.bin"));
    EXPECT_EQ(Read(program / "data" / "fish" / "Big" / "fish.ob3"), "bones");

    // Entries that together would write more than an archive may are not unpacked at all: reported, not
    // listed, nothing left on disk. (Their headers claim the sizes, so the test writes little.)
    std::vector<Entry> entries{{"Many/", "", true}, {"Many/fish.ob3", "bones"}};
    const long long claimed = 60ll << 20;
    // Adds entries until their claims pass the limit. With 256 MB the totals 0, 60, 120, 180 and
    // 240 MB each add one, which makes five entries claiming 300 MB.
    for (long long total = 0; total <= static_cast<long long>(kMaxArchiveBytes); total += claimed) {
        entries.push_back({"Many/part" + std::to_string(total) + ".bin", "x", false, claimed});
    }
    const fs::path many = Archive("Many.fish", entries);
    const std::size_t boxes = FakeMessageBoxes().shown.size();
    EXPECT_FALSE(InstallArchive(ContentKind::Fish, many.string(), config));
    EXPECT_TRUE(config.fishKindList.empty());
    ASSERT_EQ(FakeMessageBoxes().shown.size(), boxes + 1);
    EXPECT_NE(FakeMessageBoxes().shown.back().text.find("would unpack more than 256 MB"), std::string::npos)
        << FakeMessageBoxes().shown.back().text;
    EXPECT_FALSE(fs::exists(program / "data" / "fish" / "Many"));
    EXPECT_FALSE(fs::exists(program / "config.cfg"));
    // Big was unpacked by the first part of this test, so it is the one folder expected here.
    for (const auto& entry : fs::directory_iterator(program / "data" / "fish")) {
        EXPECT_EQ(entry.path().filename(), "Big") << "nothing of Many.fish is left";
    }

    // So is an archive of more entries than an archive may hold, however small they are (here names that
    // are skipped, so nothing is written), also when its directory gives its count as unknown (0xFFFF).
    std::vector<Entry> crowd{{"Crowd/", "", true}, {"Crowd/fish.ob3", "bones"}};
    // Stops at one entry over the limit: with 16384 allowed, the list ends at 16385, its folder
    // and its one good file included.
    while (static_cast<int>(crowd.size()) <= kMaxArchiveEntries) {
        crowd.push_back({"../" + std::to_string(crowd.size()), ""});
    }
    for (const bool countKnown : {true, false}) {
        SCOPED_TRACE(countKnown ? "count in the directory" : "count unknown");
        const fs::path archive = Archive("Crowd.fish", crowd);
        if (!countKnown) {
            std::fstream zip(archive, std::ios::in | std::ios::out | std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(zip)), std::istreambuf_iterator<char>());
            // Searches from the end for the signature of the end-of-directory record. Eight bytes
            // after it come two 16-bit counts, the entries on this disk and those in the whole
            // archive, and the write below overwrites both.
            const std::size_t end = bytes.rfind("PK\x05\x06");
            ASSERT_NE(end, std::string::npos);
            // Besides choosing the place, the seek is what allows a file stream to change from
            // reading to writing.
            zip.seekp(static_cast<std::streamoff>(end + 8));
            zip.write("\xFF\xFF\xFF\xFF", 4); // the entries on this disk and in all
        }
        const std::size_t before = FakeMessageBoxes().shown.size();
        EXPECT_FALSE(InstallArchive(ContentKind::Fish, archive.string(), config));
        ASSERT_EQ(FakeMessageBoxes().shown.size(), before + 1);
        EXPECT_NE(FakeMessageBoxes().shown.back().text.find("holds more than 16384 files"), std::string::npos)
            << FakeMessageBoxes().shown.back().text;
        EXPECT_FALSE(fs::exists(program / "data" / "fish" / "Crowd"));
        EXPECT_TRUE(config.fishKindList.empty());
        fs::remove(archive);
    }
}

TEST_F(ArchiveInstallTest, ArchiveThatIsNoRegularFileIsNeverWaitedOn)
{
    const fs::path fifo = root / "archives" / "Pipe.fish";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should the open wait for a writer after all, one comes after a while, so the test ends either way.
    std::atomic<bool> done{false};
    std::atomic<bool> unblocked{false};
    // Opening a FIFO to read normally waits until someone opens it to write. The thread polls
    // every 10 ms for up to five seconds, so it ends soon after a prompt refusal and steps in only
    // when the installer is stuck.
    std::thread writer([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!done) {
            unblocked = true;
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            ::close(fd);
        }
    });
    const std::size_t boxes = FakeMessageBoxes().shown.size();
    EXPECT_FALSE(InstallArchive(ContentKind::Fish, fifo.string(), config));
    // Set as soon as the call returns, so the writer stops polling and the join does not take the
    // full five seconds.
    done = true;
    writer.join();
    EXPECT_FALSE(unblocked) << "the archive's open waited for a writer";
    ASSERT_EQ(FakeMessageBoxes().shown.size(), boxes + 1);
    EXPECT_NE(FakeMessageBoxes().shown.back().text.find("not a ZIP archive"), std::string::npos);
    EXPECT_TRUE(config.fishKindList.empty());
}

// An installation stopped midway, by a quit signal (the program ends without an error box) or by SIGKILL,
// leaves no folder of the archive's name and no config.cfg; the next installation of the archive then
// installs it whole and clears what a killed one left in the hidden folder.
TEST_F(ArchiveInstallTest, StoppedUnpackingLeavesNoFolderAndTheNextInstallsWhole)
{
    // Sixty-four parts of 1 MiB give the signal time to arrive between the first file and the
    // last. Each part repeats a single byte, so the archive itself stays small.
    std::vector<Entry> entries{{"Slow/", "", true}};
    for (int i = 0; i < 64; ++i) {
        entries.push_back(
            {"Slow/part" + std::to_string(i) + ".bin", std::string(1 << 20, static_cast<char>(i))});
    }
    const fs::path archive = Archive("Slow.fish", entries);
    const fs::path fish = program / "data" / "fish";
    // SIGKILL has to come last: it leaves a staging folder behind, which the checks after the loop
    // need and which would break the empty-folder check of the other two signals.
    for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        // The installation runs in a process of its own, which takes quit signals as the program does and
        // is sent the signal once the first entry is on disk.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Installed in the child alone, so the test process keeps its own handling of these
            // signals.
            InstallQuitSignalHandlers();
            std::thread signaller([&] {
                // Walks the hidden staging folder too, since that is where the first file appears.
                // Errors go into a code instead of being thrown, because the installer changes the
                // tree during the walk.
                const auto anyFile = [&] {
                    std::error_code error;
                    for (fs::recursive_directory_iterator it(fish, error), end; !error && it != end;
                         it.increment(error)) {
                        if (it->is_regular_file(error)) {
                            return true;
                        }
                    }
                    return false;
                };
                while (!anyFile()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                ::kill(::getpid(), signal);
            });
            const bool installed = InstallArchive(ContentKind::Fish, archive.string(), config);
            signaller.join();
            ::_exit(installed ? 1 : QuitRequested() ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A killed child has no exit status, so the signal itself is checked. It had no chance to
        // clean up either, so a folder with a leading dot may remain, but none under the archive's
        // name.
        if (signal == SIGKILL) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "ended on its own before the signal came";
            for (const auto& entry : fs::directory_iterator(fish)) {
                EXPECT_EQ(entry.path().filename().string().front(), '.') << "only a hidden folder is left";
            }
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "1: installed before the signal came; 2: stopped without it";
            EXPECT_TRUE(fs::is_empty(fish)) << "neither the folder nor a partial unpacking is left";
        }
        EXPECT_FALSE(fs::exists(program / "config.cfg"));
    }

    // The killed installation's staging folder could as well be another one still running, so the next
    // installation leaves it; once it is a day old, the next one removes it.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(fish)) {
        left.push_back(entry.path());
    }
    // The two quit signals left nothing, so the one folder here comes from the killed child.
    ASSERT_EQ(left.size(), 1u);
    // The children changed only their own copies of config, so the name is still new to this
    // process.
    ASSERT_TRUE(InstallArchive(ContentKind::Fish, archive.string(), config));
    EXPECT_TRUE(fs::exists(left[0])) << "a staging folder of a day's age at most may be in use";
    EXPECT_EQ(std::distance(fs::directory_iterator(fish / "Slow"), fs::directory_iterator()), 64);
    EXPECT_EQ(fs::file_size(fish / "Slow" / "part63.bin"), 1u << 20);

    // Takes the kind off the disk and out of the list; otherwise the next call would find it
    // installed and never reach the old staging folder.
    fs::remove_all(fish / "Slow");
    config.fishKindList.clear();
    // One hour past the limit of a day. The age is judged by the folder's modification time, so no
    // waiting is needed.
    fs::last_write_time(left[0], fs::file_time_type::clock::now() - std::chrono::hours(25));
    ASSERT_TRUE(InstallArchive(ContentKind::Fish, archive.string(), config));
    EXPECT_EQ(std::distance(fs::directory_iterator(fish), fs::directory_iterator()), 1)
        << "the old staging folder is gone and the new one with it";
    EXPECT_EQ(std::distance(fs::directory_iterator(fish / "Slow"), fs::directory_iterator()), 64);
}

// Two installations at once, as two settings dialogs or a dialog and a second copy of the program make them:
// the first stops itself with part of its archive unpacked, the second installs whole meanwhile, and the
// first then goes on. Neither removes nor writes into the other's staging folder, so both end with their
// content whole and nothing else left; when both install the same name, the one that finishes second lists
// the folder the first moved into place.
TEST_F(ArchiveInstallTest, TwoInstallationsAtOnceLeaveEachOtherWhole)
{
    // A folder entry and 24 parts of 256 KiB, each filled with its own letter from a to x, so a
    // part that is missing, cut short or mixed up with another shows in the comparison at the end.
    const auto parts = [](const std::string& name) {
        std::vector<Entry> entries{{name + "/", "", true}};
        for (int i = 0; i < 24; ++i) {
            entries.push_back({name + "/part" + std::to_string(i) + ".bin",
                               std::string(256 << 10, static_cast<char>('a' + i))});
        }
        return entries;
    };
    const fs::path first = Archive("Slow.fish", parts("Slow"));
    const fs::path fish = program / "data" / "fish";
    struct Case {
        const char* label;
        fs::path second;
        std::vector<std::string> installed;
    } cases[] = {
        {"another kind", Archive("Quick.fish", parts("Quick")), {"Quick", "Slow"}},
        {"the same kind", first, {"Slow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both cases start from an empty fish folder, no config.cfg and an empty list, or the
        // second would find Slow already installed by the first.
        fs::remove_all(fish);
        fs::create_directories(fish);
        fs::remove(program / "config.cfg");
        config.fishKindList.clear();
        const std::size_t boxes = FakeMessageBoxes().shown.size();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Before its eighth entry: the archive's folder and six parts are in its staging folder.
            int served = 0;
            // Runs inside the installation as it serves the dialogs, so the child stops at a fixed
            // point and not after some time: seven entries are done at the eighth call, the folder
            // and part0 to part5.
            FakeDialogs().whileWorking = [&served] {
                if (++served == 8) {
                    ::raise(SIGSTOP);
                }
            };
            Configuration own;
            const bool installed = InstallArchive(ContentKind::Fish, first.string(), own) &&
                                   own.fishKindList.size() == 1 && FakeMessageBoxes().shown.size() == boxes;
            ::_exit(installed ? 0 : 1);
        }
        int status = 0;
        // WUNTRACED makes the wait return when the child stops and not only when it ends, so the
        // second installation starts while the first is known to be half done.
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the first installation ended before its eighth entry";
        const bool second = InstallArchive(ContentKind::Fish, c.second.string(), config);
        ::kill(child, SIGCONT);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Checked only after the child has been continued and waited for: a failure reported
        // earlier with an ASSERT would leave a stopped process behind.
        EXPECT_TRUE(second);
        EXPECT_EQ(FakeMessageBoxes().shown.size(), boxes);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the first installation was not listed whole";

        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fish)) {
            names.push_back(entry.path().filename().string());
        }
        // Folders are listed in no fixed order, while the expected names are sorted.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.installed) << "no staging folder is left";
        for (const std::string& name : c.installed) {
            EXPECT_EQ(std::distance(fs::directory_iterator(fish / name), fs::directory_iterator()), 24)
                << name;
            for (int i = 0; i < 24; ++i) {
                EXPECT_EQ(Read(fish / name / ("part" + std::to_string(i) + ".bin")),
                          std::string(256 << 10, static_cast<char>('a' + i)))
                    << name << " part " << i;
            }
        }
    }
}

// Where no staging folder can be made (here data/akw is a file), nothing is unpacked and the box says where.
TEST_F(ArchiveInstallTest, NoStagingFolderIsReportedAndNothingListed)
{
    const fs::path scenes = program / "data" / "akw";
    // A plain file in place of the folder makes creating anything below it fail for every user,
    // root included, which taking away permissions would not.
    fs::remove_all(scenes);
    std::ofstream(scenes) << "not a folder";
    const fs::path archive = Archive("Reef.scene", {{"Reef/", "", true}, {"Reef/scene.akw", "s"}});
    const std::size_t boxes = FakeMessageBoxes().shown.size();
    EXPECT_FALSE(InstallArchive(ContentKind::Scene, archive.string(), config));
    ASSERT_EQ(FakeMessageBoxes().shown.size(), boxes + 1);
    const std::string text = FakeMessageBoxes().shown.back().text;
    EXPECT_NE(text.find("no folder could be made in"), std::string::npos) << text;
    EXPECT_NE(text.find("data/akw"), std::string::npos) << text;
    EXPECT_TRUE(config.sceneList.empty());
    // The file in the way is neither removed nor replaced to make room.
    EXPECT_EQ(Read(scenes), "not a folder");
    EXPECT_FALSE(fs::exists(program / "config.cfg"));
}

// Staging folders of killed installations (a day old, of any spelling, the name earlier versions used
// among them) are removed by the next installation beside them; a younger one, which may be in use, and
// other hidden folders stay as they are. No archive installs under a staging folder's name.
TEST_F(ArchiveInstallTest, OnlyStagingFoldersADayOldAreRemoved)
{
    const fs::path fish = program / "data" / "fish";
    // The time is set last because creating Half inside the folder would otherwise make it look
    // new again.
    const auto folder = [&](const std::string& name, std::chrono::hours age) {
        fs::create_directories(fish / name / "Half");
        std::ofstream(fish / name / "Half" / "part.bin") << "unpacked";
        fs::last_write_time(fish / name, fs::file_time_type::clock::now() - age);
    };
    // The first three are staging names past the 24 hours and must go, the third in capitals. The
    // fourth is an hour short of the limit and stays. The last two are old enough, but their names
    // only resemble a staging name or not even that.
    folder(".installing", std::chrono::hours(48));
    folder(".installing-00000000deadbeef", std::chrono::hours(25));
    folder(".INSTALLING-0000000000c0ffee", std::chrono::hours(30));
    folder(".installing-0123456789abcdef", std::chrono::hours(23));
    folder(".install", std::chrono::hours(48));
    folder(".cache", std::chrono::hours(48));
    ASSERT_TRUE(InstallArchive(ContentKind::Fish, Guppy().string(), config));

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fish)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted by byte value, the names with a leading dot come before Guppy.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{".cache", ".install", ".installing-0123456789abcdef", "Guppy"}));
    for (const char* kept : {".cache", ".install", ".installing-0123456789abcdef"}) {
        EXPECT_EQ(Read(fish / kept / "Half" / "part.bin"), "unpacked") << kept;
    }

    // One name belongs to a staging folder that exists, the other is the plain name in another
    // case. Accepting either would let a later installation delete the installed content as an old
    // leftover.
    for (const char* name : {".installing-0123456789abcdef.fish", ".Installing.fish"}) {
        SCOPED_TRACE(name);
        const std::string folderName = fs::path(name).stem().string();
        const fs::path archive =
            Archive(name, {{folderName + "/", "", true}, {folderName + "/fish.ob3", "b"}});
        EXPECT_FALSE(InstallArchive(ContentKind::Fish, archive.string(), config));
        EXPECT_EQ(config.fishKindList.size(), 1u);
    }
    // The refused archive held a folder of this very name, so its content is checked once more.
    EXPECT_EQ(Read(fish / ".installing-0123456789abcdef" / "Half" / "part.bin"), "unpacked");
}

} // namespace
