// An archive of hostile entry names unpacked on the Windows file system: device names (which would write to
// the device), drive letters and absolute paths (which would leave the folder), a file's stream (which
// would hide data in a file that is written), names Windows cuts at their trailing dots and spaces, and ".."
// with either separator. Only the one plain file is written, and nothing outside the destination.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ui/ContentInstaller.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    std::string data;
    bool folder = false; // stored without compression: a folder entry to the installer
};

void WriteZip(const fs::path& path, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      e.folder ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                  ZIP_OK)
            << e.name;
        ASSERT_EQ(zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

std::set<std::string> FilesBelow(const fs::path& root)
{
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        found.insert(fs::relative(entry.path(), root).generic_string());
    }
    return found;
}

class ArchiveWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("aq_archive_windows_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "dest");
        previous_ = fs::current_path();
        // A drive-relative name ("C:x") would land in the current folder: here, beside the destination.
        fs::current_path(root_);
    }
    void TearDown() override
    {
        fs::current_path(previous_);
        // What a failure wrote is left for a look: names such as "ok.ob3:hidden" that Wine wrote as files
        // cannot be removed through the Windows calls, and std::filesystem::remove_all spins on them.
        if (!HasFailure()) {
            std::error_code ignored;
            fs::remove_all(root_, ignored);
        }
    }

    fs::path root_;
    fs::path previous_;
};

TEST_F(ArchiveWindowsTest, HostileNamesInstallNothingOutsideTheirFolder)
{
    const std::string drive = root_.root_name().string(); // "C:"
    const std::vector<Entry> entries = {
        {"Evil/", "", true},
        {"Evil/ok.ob3", "plain"},
        {"Evil/CON", "to the console"},
        {"Evil/nul.txt", "to nowhere"},
        {"Evil/Aux.tar.gz", "to the aux device"},
        {"Evil/com1 .log", "to a serial port"},
        {"Evil\\LPT1", "to a printer"},
        {(root_ / "outside-absolute.txt").string(), "absolute"},
        {drive + "outside-drive-relative.txt", "drive relative"},
        {"Evil/" + drive + "outside.txt", "drive inside"},
        {"Evil/ok.ob3:hidden", "a stream of the plain file"},
        {"Evil/trailing.", "cut to trailing"},
        {"Evil/trailing ", "cut to trailing"},
        {"Evil\\..\\outside-up.txt", "up"},
        {"..\\outside-up2.txt", "up"},
        {"Evil/... /x.txt", "a folder that is no name"},
    };
    const fs::path archive = root_ / "Evil.fish";
    WriteZip(archive, entries);

    ContentInstaller installer;
    const ExtractResult result = installer.ExtractArchive(archive.string(), (root_ / "dest").string());
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.files, 1);
    EXPECT_EQ(result.folders, 1);
    EXPECT_EQ(result.skipped, static_cast<int>(entries.size()) - 2);
    EXPECT_EQ(FilesBelow(root_),
              (std::set<std::string>{"Evil.fish", "dest", "dest/Evil", "dest/Evil/ok.ob3"}));
    std::ifstream plain(root_ / "dest" / "Evil" / "ok.ob3", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(plain), {}), "plain");
}

} // namespace
