// The configuration files' saves where only Linux can stage the failure: a save killed or failing in a child
// process whose files may not grow, and a program folder that its user cannot write into.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "ConfigSamples.h"
#include "ConfigTestFolder.h"
#include "config/Configuration.h"
#include "config/Playlist.h"

namespace {

class ConfigurationPosixTest : public ConfigTestFolder {};

// A save in a child process whose files may not grow past a few hundred bytes: with SIGXFSZ at its default
// the child dies in the middle of writing, ignored the write fails with EFBIG.
struct InterruptedSave {
    const char* name;
    const char* file;
    std::function<bool()> save;
};

class InterruptedSaveTest : public ConfigTestFolder, public ::testing::WithParamInterface<InterruptedSave> {};

TEST_P(InterruptedSaveTest, KeepsThePreviousFile)
{
    const InterruptedSave& param = GetParam();
    ASSERT_TRUE(param.save());
    const std::string previous = Read(program / param.file);
    ASSERT_GT(previous.size(), 400u);

    for (const bool dies : {false, true}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetLogsEnabled(false);
            ::signal(SIGXFSZ, dies ? SIG_DFL : SIG_IGN);
            const rlimit limit{200, 200};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::_exit(param.save() ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (dies) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "the failed save reports it";
            EXPECT_EQ(OtherFiles(program, param.file), 0) << "the temporary file is removed";
        }
        EXPECT_EQ(Read(program / param.file), previous) << (dies ? "killed" : "failed");
    }
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFiles, InterruptedSaveTest,
    ::testing::Values(InterruptedSave{"config", "config.cfg",
                                      [] { return FilledConfiguration().SaveConfigFile("config.cfg"); }},
                      InterruptedSave{"playlist", "mp3.cfg",
                                      [] {
                                          Playlist p;
                                          for (int i = 0; i < 20; ++i) {
                                              p.Append(("music/track " + std::to_string(i) + ".ogg").c_str());
                                          }
                                          return p.Save("mp3.cfg");
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigurationPosixTest, ReadOnlyProgramFolderSavesIntoTheUserFolder)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    Write(program / "config.cfg", ConfigUpToBubbleDepth("2.0"));
    const std::string shipped = Read(program / "config.cfg");
    std::filesystem::permissions(program,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    Configuration c = FilledConfiguration();
    ASSERT_TRUE(c.SaveConfigFile("config.cfg"));
    EXPECT_EQ(Read(program / "config.cfg"), shipped);
    EXPECT_TRUE(std::filesystem::exists(user / "aquarium" / "config.cfg"));
    Configuration loaded;
    loaded.LoadConfigFile("config.cfg"); // the user's copy shadows the shipped one
    EXPECT_EQ(loaded.bubbleCount, 42);
}

} // namespace
