// An installed copy: `cmake --install` into a temporary prefix puts the program, its content, the
// XScreenSaver hack description and link and the savers' desktop entry in their places, and a user who does
// not own the install runs it through the hack link without writing anything under the prefix.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ChildProcess.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNobody = 65534;
// A user id that no password database entry names (so it has no home folder).
constexpr int kUnlistedUser = 54321;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry below `root` with its kind, size and modification time: two equal snapshots mean nothing was
// added, removed or rewritten.
using Snapshot = std::map<std::string, std::tuple<int, std::uintmax_t, long long>>;

Snapshot Take(const fs::path& root)
{
    Snapshot result;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        result[fs::relative(e.path(), root).string()] = {
            static_cast<int>(st.st_mode & S_IFMT), static_cast<std::uintmax_t>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    }
    return result;
}

// LSAN_OPTIONS with its suppressions file copied into `folder`, which any user can read, or nothing when the
// options name no such file. The checkout that holds the file may be closed to other users.
std::optional<std::string> OptionsWithReadableSuppressions(const fs::path& folder)
{
    const char* options = std::getenv("LSAN_OPTIONS");
    if (options == nullptr) {
        return std::nullopt;
    }
    constexpr std::string_view kSuppressions = "suppressions=";
    std::string result;
    bool copied = false;
    std::istringstream items(options);
    for (std::string item; std::getline(items, item, ':');) {
        if (item.starts_with(kSuppressions)) {
            fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
            const fs::path copy = folder / "lsan.supp";
            fs::copy_file(item.substr(kSuppressions.size()), copy, fs::copy_options::overwrite_existing);
            fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
            item = std::string(kSuppressions) + copy.string();
            copied = true;
        }
        result += (result.empty() ? "" : ":") + item;
    }
    return copied ? std::optional(result) : std::nullopt;
}

void SetWritable(const fs::path& root, bool writable)
{
    const auto change = [writable](const fs::path& p) {
        fs::permissions(p, fs::perms::owner_write,
                        writable ? fs::perm_options::add : fs::perm_options::remove);
    };
    change(root);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (e.is_directory() && !e.is_symlink()) {
            change(e.path());
        }
    }
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const aq_test::ChildResult install = aq_test::RunChild(
            {AQ_CMAKE_COMMAND, "--install", AQ_BINARY_DIR, "--prefix", prefix_.Path().string()}, {});
        ASSERT_EQ(install.status, 0) << install.output;
    }
    void TearDown() override
    {
        if (readOnly_) {
            SetWritable(prefix_.Path(), true);
        }
    }

    // The installed tree is read-only to the user who runs it, as a system install is: root hands the run
    // to the unprivileged user nobody, anyone else takes the write permission off the tree. False when root
    // cannot drop its privileges here.
    bool RunAsUserWithoutWriteAccess(std::vector<std::string>& prefixArgv)
    {
        if (::geteuid() != 0) {
            SetWritable(prefix_.Path(), false);
            readOnly_ = true;
            return true;
        }
        return RunAsOtherUser(kNobody, prefixArgv);
    }

    // Root hands the run to the unprivileged user `uid` (its group the same number), who may read the
    // install and owns the test's home folder. False when root cannot drop its privileges here.
    bool RunAsOtherUser(int uid, std::vector<std::string>& prefixArgv)
    {
        const std::string id = std::to_string(uid);
        const std::vector<std::string> drop{"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id,
                                            "--clear-groups", "--"};
        std::vector<std::string> probe = drop;
        probe.push_back("/bin/true");
        if (!fs::exists(drop[0]) || aq_test::RunChild(probe, {}).status != 0) {
            return false;
        }
        fs::permissions(prefix_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(home_.Path(), fs::perms::owner_all);
        if (::chown(home_.Path().c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)) != 0) {
            return false;
        }
        prefixArgv = drop;
        if (const std::optional<std::string> options = OptionsWithReadableSuppressions(shared_.Path())) {
            prefixArgv.insert(prefixArgv.end(), {"/usr/bin/env", "LSAN_OPTIONS=" + *options});
        }
        return true;
    }

    aq_test::TempFolder prefix_;
    aq_test::TempFolder home_;
    aq_test::TempFolder shared_; // what the other user must read besides the install
    bool readOnly_ = false;
};

TEST_F(InstallTest, FilesArePutInTheirPlaces)
{
    const fs::path& p = prefix_.Path();
    EXPECT_EQ(fs::status(p / "bin/aquarium").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    for (const char* file : {"share/aquarium/def.cfg", "share/aquarium/config.cfg", "share/aquarium/data/ss",
                             "share/aquarium/examples/Lagoon.scene", "share/man/man6/aquarium.6.gz",
                             "share/man/man1/aqdata.1.gz", "share/locale/zh_CN/LC_MESSAGES/aquarium.mo"}) {
        EXPECT_TRUE(fs::exists(p / file)) << file;
    }

    const fs::path hack = p / "libexec/xscreensaver/aquarium";
    ASSERT_TRUE(fs::is_symlink(hack));
    EXPECT_EQ(fs::read_symlink(hack), "../../bin/aquarium");
    EXPECT_TRUE(fs::equivalent(hack, p / "bin/aquarium"));

    const std::string xml = ReadText(p / "share/xscreensaver/config/aquarium.xml");
    EXPECT_NE(xml.find("<screensaver name=\"aquarium\""), std::string::npos);
    EXPECT_NE(xml.find("<command arg=\"--root\"/>"), std::string::npos);

    const std::string desktop = ReadText(p / "share/applications/screensavers/aquarium.desktop");
    const std::string program = (p / "bin/aquarium").string();
    EXPECT_NE(desktop.find("\nExec=" + program + " --root\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nTryExec=" + program + "\n"), std::string::npos) << desktop;
    EXPECT_EQ(desktop.find('@'), std::string::npos) << "a placeholder was left unconfigured";

    // The installed program finds its own catalogs.
    auto environment = aq_test::UserEnvironment(home_.Path());
    environment.insert({{"DISPLAY", ""},
                        {"WAYLAND_DISPLAY", ""},
                        {"LANGUAGE", ""},
                        {"LC_ALL", ""},
                        {"LC_MESSAGES", ""},
                        {"LANG", "zh_CN.UTF-8"}});
    const aq_test::ChildResult run = aq_test::RunChild({program, "/s"}, environment, true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "aquarium: 无法打开 X 显示：未设置 DISPLAY\n");
}

TEST_F(InstallTest, UserRunWritesOnlyIntoItsXdgFolders)
{
    std::vector<std::string> argv;
    if (!RunAsUserWithoutWriteAccess(argv)) {
        AQ_SKIP_WITHOUT("a user without write access to the install (setpriv as root)");
    }
    const fs::path out = home_.Path() / "installed.png";
    argv.insert(argv.end(), {(prefix_.Path() / "libexec/xscreensaver/aquarium").string(), "--screenshot",
                             out.string(), "--size", "320x180", "--frames", "20"});
    const Snapshot before = Take(prefix_.Path());

    const aq_test::ChildResult run = aq_test::RunChild(argv, aq_test::UserEnvironment(home_.Path()));

    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, out.string() + "\n");
    EXPECT_GT(fs::file_size(out), 0u);
    EXPECT_TRUE(Take(prefix_.Path()) == before) << "the run changed the install folder";
    EXPECT_TRUE(fs::exists(home_.Path() / "state/aquarium/screenSaver.tra"))
        << "the log is not in XDG_STATE_HOME";
}

// The logs of an installed copy go to XDG_STATE_HOME also for a user who could write into the install (root
// with a system install): the prefix holds shipped files only.
TEST_F(InstallTest, LogsGoToXdgStateHomeEvenWhenTheInstallIsWritable)
{
    const fs::path out = home_.Path() / "owner.png";
    const aq_test::ChildResult run =
        aq_test::RunChild({(prefix_.Path() / "bin/aquarium").string(), "--screenshot", out.string(), "--size",
                           "64x64", "--frames", "1"},
                          aq_test::UserEnvironment(home_.Path()), true);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(fs::exists(home_.Path() / "state/aquarium/screenSaver.tra"));
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(prefix_.Path())) {
        EXPECT_NE(e.path().extension(), ".tra") << e.path();
    }
}

// A user without a home folder (no HOME, no password database entry) gets no shared stand-in for one, such
// as /tmp/.local, that another local user could have prepared: nothing per-user is written, and it is said.
TEST_F(InstallTest, AUserWithoutAHomeFolderWritesNoUserFilesAndIsTold)
{
    std::vector<std::string> argv;
    if (::geteuid() != 0 || !RunAsOtherUser(kUnlistedUser, argv)) {
        AQ_SKIP_WITHOUT("root, to run as a user that the password database does not list");
    }
    const fs::path shared = "/tmp/.local/state/aquarium/screenSaver.tra";
    std::error_code ignored;
    const auto sharedBefore = fs::last_write_time(shared, ignored);
    const fs::path out = home_.Path() / "homeless.png";
    argv.insert(argv.end(), {(prefix_.Path() / "bin/aquarium").string(), "--screenshot", out.string(),
                             "--size", "64x64", "--frames", "1"});
    std::map<std::string, std::string> environment = aq_test::UserEnvironment(home_.Path());
    for (auto& [name, value] : environment) {
        value.clear();
    }
    const Snapshot before = Take(prefix_.Path());

    const aq_test::ChildResult run = aq_test::RunChild(argv, environment, true);

    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_GT(fs::file_size(out), 0u);
    EXPECT_NE(run.errors.find("no home folder"), std::string::npos) << run.errors;
    EXPECT_TRUE(Take(prefix_.Path()) == before) << "the run changed the install folder";
    EXPECT_EQ(fs::last_write_time(shared, ignored), sharedBefore) << "a log went to the shared /tmp";
}

} // namespace
