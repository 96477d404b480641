// The Debian package that `cpack -G DEB` makes of the build: its control fields with the dependencies found
// from the binaries, its files under /usr (program, content, desktop entries that desktop-file-validate
// passes, the icon at every size), the unpacked program running from its own folder, and (on a CI machine,
// which is thrown away) an install with apt, a run of the installed program and a removal that leaves none
// of its files behind.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The program `name` on the PATH, or empty.
std::string Which(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Width and height from a PNG's header; 0 x 0 when it is none.
std::pair<int, int> PngSize(const fs::path& path)
{
    const std::string bytes = ReadBytes(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    const auto at = [&bytes](std::size_t i) {
        return static_cast<int>(static_cast<unsigned char>(bytes[i])) << 24 |
               static_cast<int>(static_cast<unsigned char>(bytes[i + 1])) << 16 |
               static_cast<int>(static_cast<unsigned char>(bytes[i + 2])) << 8 |
               static_cast<int>(static_cast<unsigned char>(bytes[i + 3]));
    };
    return {at(16), at(20)};
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "desktop-file-validate"}) {
            if (Which(tool).empty()) {
                AQ_SKIP_WITHOUT(std::string("needs ") + tool + " (scripts/setup.sh installs it)");
            }
        }
    }

    // Makes the package of this build into a temporary folder.
    void Pack()
    {
        const aq_test::ChildResult pack = aq_test::RunChild(
            {AQ_CPACK_COMMAND, "--config", std::string(AQ_BINARY_DIR) + "/CPackConfig.cmake", "-G", "DEB",
             "-B", out_.Path().string()},
            {});
        ASSERT_EQ(pack.status, 0) << pack.output;
        for (const fs::directory_entry& e : fs::directory_iterator(out_.Path())) {
            if (e.path().extension() == ".deb") {
                deb_ = e.path();
            }
        }
        ASSERT_FALSE(deb_.empty()) << pack.output;
        EXPECT_EQ(deb_.filename().string().rfind(std::string("aquarium_") + AQ_PACKAGE_VERSION + "_", 0), 0u)
            << deb_;
    }

    std::string Field(const std::string& name) const
    {
        const aq_test::ChildResult field =
            aq_test::RunChild({Which("dpkg-deb"), "-f", deb_.string(), name}, {});
        EXPECT_EQ(field.status, 0);
        return field.output.substr(0, field.output.find_last_not_of('\n') + 1);
    }

    // The package's files and links (not its folders), as absolute paths.
    std::vector<std::string> Files() const
    {
        const aq_test::ChildResult list = aq_test::RunChild({Which("dpkg-deb"), "-c", deb_.string()}, {});
        EXPECT_EQ(list.status, 0);
        std::vector<std::string> files;
        std::stringstream lines(list.output);
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t name = line.find(" ./");
            if (line.empty() || line[0] == 'd' || name == std::string::npos) {
                continue;
            }
            files.push_back(line.substr(name + 2, line.find(" -> ") - name - 2));
        }
        return files;
    }

    aq_test::TempFolder out_;
    fs::path deb_;
};

TEST_F(PackageTest, ItHoldsTheProgramItsEntriesAndIconsAndNamesWhatItNeeds)
{
    ASSERT_NO_FATAL_FAILURE(Pack());
    EXPECT_EQ(Field("Package"), "aquarium");
    EXPECT_EQ(Field("Version"), AQ_PACKAGE_VERSION);
    EXPECT_EQ(Field("Section"), "x11");
    const std::string maintainer = Field("Maintainer");
    EXPECT_TRUE(maintainer.find('<') != std::string::npos && maintainer.find('@') != std::string::npos)
        << maintainer;
    EXPECT_NE(Field("Description").find("screensaver"), std::string::npos);
    // Found from the binaries, and the run-time parts no binary links.
    const std::string depends = Field("Depends");
    for (const char* package :
         {"libc6", "libsdl2-2.0-0", "libgtk-3-0", "libgstreamer1.0-0", "libfreetype6", "libfontconfig1",
          "libminizip1", "libegl1", "gstreamer1.0-plugins-good", "fonts-liberation", "libgl1-mesa-dri"}) {
        EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from: " << depends;
    }

    const std::vector<std::string> files = Files();
    const std::set<std::string> listed(files.begin(), files.end());
    std::vector<std::string> wanted = {
        "/usr/bin/aquarium",
        "/usr/libexec/xscreensaver/aquarium",
        "/usr/share/aquarium/config.cfg",
        "/usr/share/aquarium/def.cfg",
        "/usr/share/aquarium/data/ss/tlo.bmp",
        "/usr/share/aquarium/examples/Guppy.fish",
        "/usr/share/xscreensaver/config/aquarium.xml",
        "/usr/share/applications/screensavers/aquarium.desktop",
        "/usr/share/applications/aquarium-settings.desktop",
    };
    for (const int size : kIconSizes) {
        const std::string n = std::to_string(size);
        wanted.push_back("/usr/share/icons/hicolor/" + n + "x" + n + "/apps/aquarium.png");
    }
    for (const std::string& file : wanted) {
        EXPECT_EQ(listed.count(file), 1u) << file << " is not in the package";
    }
    for (const std::string& file : files) {
        EXPECT_EQ(file.rfind("/usr/", 0), 0u) << file << " lies outside /usr";
        EXPECT_EQ(file.find(".tra"), std::string::npos) << file << ": a trace log from the build tree";
    }

    const aq_test::TempFolder root;
    ASSERT_EQ(aq_test::RunChild({Which("dpkg-deb"), "-x", deb_.string(), root.Path().string()}, {}).status,
              0);
    const fs::path usr = root.Path() / "usr";
    for (const int size : kIconSizes) {
        const std::string n = std::to_string(size);
        EXPECT_EQ(PngSize(usr / ("share/icons/hicolor/" + n + "x" + n + "/apps/aquarium.png")),
                  std::make_pair(size, size));
    }
    int entries = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(usr / "share/applications")) {
        if (e.path().extension() != ".desktop") {
            continue;
        }
        ++entries;
        const aq_test::ChildResult check =
            aq_test::RunChild({Which("desktop-file-validate"), e.path().string()}, {}, true);
        EXPECT_EQ(check.status, 0) << e.path();
        EXPECT_EQ(check.output + check.errors, "") << "desktop-file-validate has something to say";
    }
    EXPECT_EQ(entries, 2);
    const std::string settings = ReadBytes(usr / "share/applications/aquarium-settings.desktop");
    EXPECT_NE(settings.find("\nName=Aquarium Settings\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\nExec=/usr/bin/aquarium /c\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\nIcon=aquarium\n"), std::string::npos) << settings;
    const std::string saver = ReadBytes(usr / "share/applications/screensavers/aquarium.desktop");
    EXPECT_NE(saver.find("\nExec=/usr/bin/aquarium --root\n"), std::string::npos) << saver;

    // Unpacked anywhere, the program finds its content beside it in ../share/aquarium.
    const aq_test::TempFolder home;
    const fs::path picture = home.Path() / "unpacked.png";
    const aq_test::ChildResult run =
        aq_test::RunChild({(usr / "bin/aquarium").string(), "--screenshot", picture.string(), "--size",
                           "160x90", "--frames", "2"},
                          aq_test::UserEnvironment(home.Path()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PngSize(picture), std::make_pair(160, 90));
}

TEST_F(PackageTest, AptInstallsItTheInstalledProgramRunsAndRemovingItLeavesNoneOfItsFiles)
{
    // It changes the system: only on a CI machine (thrown away afterwards), as root, without a copy already
    // installed.
    const std::string apt = Which("apt-get");
    const std::string status =
        aq_test::RunChild({Which("dpkg-query"), "-W", "-f=${Status}", "aquarium"}, {}).output;
    if (!aq_test::RunningInCi() || ::geteuid() != 0 || apt.empty() ||
        status.find(" installed") != std::string::npos) {
        GTEST_SKIP() << "installs into the system: run with CI=true as root on a machine without aquarium";
    }
    ASSERT_NO_FATAL_FAILURE(Pack());
    const std::map<std::string, std::string> noninteractive{{"DEBIAN_FRONTEND", "noninteractive"}};
    const aq_test::ChildResult install = aq_test::RunChild(
        {apt, "install", "-y", "--no-install-recommends", deb_.string()}, noninteractive, true);
    ASSERT_EQ(install.status, 0) << install.output << install.errors;
    const std::vector<std::string> files = Files();

    const aq_test::TempFolder home;
    const fs::path picture = home.Path() / "installed.png";
    const aq_test::ChildResult run = aq_test::RunChild(
        {"/usr/bin/aquarium", "--screenshot", picture.string(), "--size", "160x90", "--frames", "2"},
        aq_test::UserEnvironment(home.Path()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PngSize(picture), std::make_pair(160, 90));
    for (const std::string& file : files) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << file << " was not installed";
    }

    const aq_test::ChildResult remove =
        aq_test::RunChild({apt, "remove", "-y", "aquarium"}, noninteractive, true);
    ASSERT_EQ(remove.status, 0) << remove.output << remove.errors;
    for (const std::string& file : files) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file << " is left after the removal";
    }
    EXPECT_FALSE(fs::exists("/usr/share/aquarium"));
}

} // namespace
