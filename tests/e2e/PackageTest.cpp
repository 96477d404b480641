// The Debian package that `cpack -G DEB` makes of the build: its control fields with the dependencies found
// from the binaries, its files under /usr (program, content, desktop entries that desktop-file-validate
// passes, the icon at every size, the compressed man page, the generator's content as made), the unpacked
// program running from its own folder, the copyright file and changelog of its doc folder, and an install
// with dpkg into a throwaway root, runs of the installed program headless and in its test window, and a
// purge that leaves none of its files or folders behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "host/SaverProcess.h"
#include "platform/x11/XTestInput.h"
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

// Every regular file below `root` by its relative path, with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            files[fs::relative(e.path(), root).string()] = ReadBytes(e.path());
        }
    }
    return files;
}

// The names that only one of the two has, or whose bytes differ.
std::string DifferingNames(const std::map<std::string, std::string>& a,
                           const std::map<std::string, std::string>& b)
{
    std::string names;
    for (const auto& [name, bytes] : a) {
        const auto other = b.find(name);
        if (other == b.end() || other->second != bytes) {
            names += " " + name;
        }
    }
    for (const auto& [name, bytes] : b) {
        if (!a.contains(name)) {
            names += " " + name;
        }
    }
    return names;
}

// The paragraphs of a file in Debian's control-file syntax (the machine-readable copyright format is one):
// each a map of field name to value, continuation lines joined to their field with their newline.
std::vector<std::map<std::string, std::string>> Paragraphs(const std::string& text)
{
    std::vector<std::map<std::string, std::string>> paragraphs(1);
    std::string field;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            if (!paragraphs.back().empty()) {
                paragraphs.emplace_back();
            }
        } else if (line[0] == ' ' && !field.empty()) {
            paragraphs.back()[field] += "\n" + line;
        } else if (const std::size_t colon = line.find(':'); colon != std::string::npos && line[0] != ' ') {
            field = line.substr(0, colon);
            const std::size_t value = line.find_first_not_of(' ', colon + 1);
            paragraphs.back()[field] = value == std::string::npos ? "" : line.substr(value);
        } else {
            paragraphs.back()["(malformed)"] += line;
        }
    }
    if (paragraphs.back().empty()) {
        paragraphs.pop_back();
    }
    return paragraphs;
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool :
             {"dpkg-deb", "dpkg-shlibdeps", "dpkg-parsechangelog", "desktop-file-validate"}) {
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

    // The package's files and links (with `folders` its folders too), as absolute paths.
    std::vector<std::string> Files(bool folders = false) const
    {
        const aq_test::ChildResult list = aq_test::RunChild({Which("dpkg-deb"), "-c", deb_.string()}, {});
        EXPECT_EQ(list.status, 0);
        std::vector<std::string> files;
        std::stringstream lines(list.output);
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t name = line.find(" ./");
            if (line.empty() || (line[0] == 'd' && !folders) || name == std::string::npos) {
                continue;
            }
            std::string path = line.substr(name + 2, line.find(" -> ") - name - 2);
            if (path.size() > 1 && path.back() == '/') {
                path.pop_back();
            }
            if (path != "/") {
                files.push_back(path);
            }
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
    // A summary and a text that dpkg and apt show as written: lines of at most 80 characters.
    const std::string description = Field("Description");
    EXPECT_NE(description.find("screensaver"), std::string::npos);
    std::stringstream descriptionLines(description);
    for (std::string line; std::getline(descriptionLines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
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
        "/usr/share/man/man6/aquarium.6.gz",
        "/usr/share/man/man1/aqdata.1.gz",
        "/usr/share/locale/zh_CN/LC_MESSAGES/aquarium.mo",
        "/usr/share/doc/aquarium/copyright",
        "/usr/share/doc/aquarium/changelog.gz",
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
        EXPECT_NE(file.rfind("/usr/local/", 0), 0u) << file << " lies in the local administrator's folder";
        EXPECT_EQ(file.find(".tra"), std::string::npos) << file << ": a trace log from the build tree";
    }

    const aq_test::TempFolder root;
    ASSERT_EQ(aq_test::RunChild({Which("dpkg-deb"), "-x", deb_.string(), root.Path().string()}, {}).status,
              0);
    const fs::path usr = root.Path() / "usr";
    // The program folder is the generator's content as made, never the build's program folder, which the
    // suite's own runs of the program have used (config.cfg rewritten, registry and trace files beside it).
    const std::map<std::string, std::string> shipped = FilesBelow(usr / "share/aquarium");
    const std::map<std::string, std::string> generated = FilesBelow(AQ_CONTENT_DIR);
    ASSERT_GT(generated.size(), 100u);
    EXPECT_TRUE(shipped == generated) << DifferingNames(shipped, generated);
    for (const char* page : {"man6/aquarium.6", "man1/aqdata.1"}) {
        const aq_test::ChildResult text = aq_test::RunChild(
            {Which("gzip"), "-dc", (usr / "share/man" / (std::string(page) + ".gz")).string()}, {});
        EXPECT_EQ(text.status, 0) << page;
        EXPECT_TRUE(text.output == ReadBytes(fs::path(AQ_SOURCE_DIR) / "install" / fs::path(page).filename()))
            << page << " is not the source's page";
    }
    // The copyright file is the source's, in the machine-readable format: a header naming the format, then
    // paragraphs of files with their copyright and licence, and the text of every licence that a Files
    // paragraph names without giving it.
    const std::string copyright = ReadBytes(usr / "share/doc/aquarium/copyright");
    EXPECT_TRUE(copyright == ReadBytes(fs::path(AQ_SOURCE_DIR) / "install/copyright"));
    const auto paragraphs = Paragraphs(copyright);
    ASSERT_GE(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0].count("Format") == 1 ? paragraphs[0].at("Format") : "",
              "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_EQ(paragraphs[0].count("Upstream-Name") == 1 ? paragraphs[0].at("Upstream-Name") : "", "aquarium");
    std::set<std::string> named;
    std::set<std::string> given;
    bool everyFile = false;
    for (std::size_t i = 1; i < paragraphs.size(); ++i) {
        const auto& p = paragraphs[i];
        EXPECT_FALSE(p.contains("(malformed)")) << "paragraph " << i << ": " << p.at("(malformed)");
        ASSERT_TRUE(p.contains("License")) << "paragraph " << i;
        const std::string& licence = p.at("License");
        const std::string shortName = licence.substr(0, licence.find('\n'));
        EXPECT_FALSE(shortName.empty()) << "paragraph " << i;
        if (p.contains("Files")) {
            everyFile = everyFile || p.at("Files") == "*";
            EXPECT_FALSE(p.contains("Copyright") ? p.at("Copyright").empty() : true) << "paragraph " << i;
            if (licence.find('\n') == std::string::npos) {
                std::stringstream names(shortName);
                for (std::string name; names >> name;) {
                    if (name != "or" && name != "and") {
                        named.insert(name);
                    }
                }
            }
        } else {
            EXPECT_NE(licence.find('\n'), std::string::npos) << shortName << " is given without its text";
            given.insert(shortName);
        }
    }
    EXPECT_TRUE(everyFile) << "no paragraph covers every file (Files: *)";
    for (const std::string& name : named) {
        EXPECT_TRUE(given.contains(name)) << "the licence " << name << " is named but its text is not there";
    }
    // The changelog is the source's, in dpkg's format, and its latest entry is this package's version.
    const fs::path changelog = usr / "share/doc/aquarium/changelog.gz";
    const aq_test::ChildResult unpacked = aq_test::RunChild({Which("gzip"), "-dc", changelog.string()}, {});
    EXPECT_EQ(unpacked.status, 0);
    EXPECT_TRUE(unpacked.output == ReadBytes(fs::path(AQ_SOURCE_DIR) / "install/changelog"));
    const aq_test::ChildResult version =
        aq_test::RunChild({Which("dpkg-parsechangelog"), "-l",
                           (fs::path(AQ_SOURCE_DIR) / "install/changelog").string(), "-S", "Version"},
                          {}, true);
    EXPECT_EQ(version.status, 0) << version.errors;
    EXPECT_EQ(version.output, std::string(AQ_PACKAGE_VERSION) + "\n")
        << "install/changelog has no entry for this version";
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

// Whatever installs the package onto this machine for real (bench/package/measure_deb.sh) holds this lock
// while its copy is there; the test holds it shared from its first look at the machine to its last, so a
// real install by another run cannot come between them and be taken for a leak of its own. Where the lock
// cannot be opened (a user other than root), nothing that user runs installs onto the machine either.
class MachineInstallLock {
public:
    MachineInstallLock()
        : fd_(::open("/run/lock/aquarium-package-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_SH);
        }
    }
    ~MachineInstallLock()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    MachineInstallLock(const MachineInstallLock&) = delete;
    MachineInstallLock& operator=(const MachineInstallLock&) = delete;

private:
    int fd_;
};

// True once a mapped 800 x 600 window of process `pid` shows something other than black at its centre.
bool TestWindowDrawn(long pid)
{
    for (const TestWindowInfo& w : ListProcessWindows(pid)) {
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (w.mapped && w.width == 800 && w.height == 600 &&
            CaptureTestWindow(w.id, pixels, &width, &height) && width == 800 && height == 600 &&
            (pixels[300 * 800 + 400] & 0xFFFFFF) != 0) {
            return true;
        }
    }
    return false;
}

// dpkg installs the package into a throwaway root of the test's own (its own database, its own log), so the
// machine's packages are never touched and suites run twice or side by side do not meet; apt, in a
// simulation, which changes nothing, shows its dependencies resolve on this machine.
TEST_F(PackageTest, ItInstallsRunsAndPurgesWholeInAThrowawayRoot)
{
    AQ_REQUIRE_X_SERVER();
    for (const char* tool : {"dpkg", "dpkg-query", "apt-get"}) {
        if (Which(tool).empty()) {
            AQ_SKIP_WITHOUT(std::string("needs ") + tool);
        }
    }
    ASSERT_NO_FATAL_FAILURE(Pack());
    const aq_test::ChildResult simulated = aq_test::RunChild(
        {Which("apt-get"), "install", "--simulate", "--no-install-recommends", deb_.string()}, {}, true);
    EXPECT_EQ(simulated.status, 0) << simulated.output << simulated.errors;
    EXPECT_NE(simulated.output.find("\nInst aquarium "), std::string::npos) << simulated.output;

    const auto status = [](const std::vector<std::string>& admin) {
        std::vector<std::string> argv{Which("dpkg-query")};
        argv.insert(argv.end(), admin.begin(), admin.end());
        for (const char* arg : {"-W", "-f=${db:Status-Status}", "aquarium"}) {
            argv.push_back(arg);
        }
        return aq_test::RunChild(argv, {}, true).output;
    };
    const MachineInstallLock lock;
    const std::string onTheMachine = status({});
    std::vector<std::string> absentFromTheMachine;
    const std::vector<std::string> packed = Files(true);
    for (const std::string& path : packed) {
        if (!fs::exists(fs::symlink_status(path))) {
            absentFromTheMachine.push_back(path);
        }
    }

    const aq_test::TempFolder root;
    const fs::path admin = root.Path() / "var/lib/dpkg";
    for (const char* folder : {"info", "updates", "triggers"}) {
        fs::create_directories(admin / folder);
    }
    for (const char* file : {"status", "available"}) {
        std::ofstream(admin / file).flush();
    }
    const std::vector<std::string> inRoot{"--admindir=" + admin.string()};
    // The root has no packages, so the dependencies are not checked there; dpkg looks for the programs it
    // may run (ldconfig among them) on the PATH, which for a user need not hold the sbin folders.
    const auto dpkg = [&](std::vector<std::string> args) {
        std::vector<std::string> argv{Which("dpkg"), "--root=" + root.Path().string(),
                                      "--log=" + (root.Path() / "dpkg.log").string(), "--force-not-root",
                                      "--force-depends"};
        argv.insert(argv.end(), args.begin(), args.end());
        return aq_test::RunChild(argv, {{"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"}}, true);
    };
    const aq_test::ChildResult install = dpkg({"--install", deb_.string()});
    ASSERT_EQ(install.status, 0) << install.output << install.errors;
    EXPECT_EQ(status(inRoot), "installed");
    const aq_test::ChildResult listing = dpkg({"--listfiles", "aquarium"});
    EXPECT_EQ(listing.status, 0);
    std::set<std::string> listed;
    std::stringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        listed.insert(line.substr(0, line.find_last_not_of('/') + 1));
    }
    for (const std::string& path : packed) {
        const fs::path inside = root.Path() / path.substr(1);
        EXPECT_TRUE(listed.contains(path)) << path << " is packed but dpkg does not list it";
        EXPECT_TRUE(fs::exists(fs::symlink_status(inside))) << path << " was not installed";
    }

    // The installed program draws headless and in its test window, from its own folder below the root.
    const fs::path program = root.Path() / "usr/bin/aquarium";
    const aq_test::TempFolder home;
    const fs::path picture = home.Path() / "installed.png";
    const aq_test::ChildResult run = aq_test::RunChild(
        {program.string(), "--screenshot", picture.string(), "--size", "160x90", "--frames", "2"},
        aq_test::UserEnvironment(home.Path()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PngSize(picture), std::make_pair(160, 90));
    {
        std::vector<std::string> environment;
        for (const auto& [name, value] : aq_test::UserEnvironment(home.Path())) {
            environment.push_back(value.empty() ? name : name + "=" + value);
        }
        SaverProcess saver(program.string(), {"/t"}, environment);
        EXPECT_TRUE(WaitFor(saver, 60000, [&] { return TestWindowDrawn(saver.Pid()); }))
            << "the installed program drew no frame in its test window";
        saver.Signal(SIGTERM);
        EXPECT_EQ(saver.WaitExit(60000), 0);
    }
    EXPECT_TRUE(fs::exists(home.Path() / "state/aquarium/screenSaver.tra"))
        << "the installed program logs into the user's state folder";
    // Its program folder is writable here (the files are the test's own), yet it changed none of them.
    const aq_test::ChildResult verify = dpkg({"--verify", "aquarium"});
    EXPECT_EQ(verify.status, 0);
    EXPECT_EQ(verify.output + verify.errors, "") << "packaged files changed";

    const aq_test::ChildResult purged = dpkg({"--purge", "aquarium"});
    ASSERT_EQ(purged.status, 0) << purged.output << purged.errors;
    const std::string after = status(inRoot);
    EXPECT_TRUE(after.empty() || after == "not-installed") << "dpkg still has the package: " << after;
    // Only dpkg's own database and log are left in the root.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root.Path())) {
        const std::string path = fs::relative(e.path(), root.Path()).string();
        EXPECT_TRUE(path == "var" || path == "var/lib" || path == "dpkg.log" ||
                    path.rfind("var/lib/dpkg", 0) == 0)
            << path << " is left after the purge";
    }
    // And the machine is as it was.
    EXPECT_EQ(status({}), onTheMachine);
    for (const std::string& path : absentFromTheMachine) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path << " appeared on the machine";
    }
}

} // namespace
