// Settings saves where only Linux can stage the case: temporary files of saves whose process was killed
// (a child that has ended gives a process id that no longer runs), and settings files that are symbolic
// links.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "ConfigTestFolder.h"
#include "SettingsTestFixture.h"
#include "config/Configuration.h"
#include "config/Playlist.h"
#include "config/Settings.h"

namespace {

namespace fs = std::filesystem;

// Temporary files of saves that were killed midway are removed at the next start, those of a process that
// still runs are left alone, and so is everything else beside the settings files.
TEST_F(SettingsTest, AStartRemovesTheTemporaryFilesOfKilledSavesOnly)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(::getppid());
    const std::vector<std::string> removed{"config.cfg.new-" + dead + "-0123abcd",
                                           "mp3.cfg.new-" + dead + "-89abcdef", "config.cfg.new-deadbeef"};
    const std::vector<std::string> kept{"config.cfg.new-" + live + "-00000000", "mp3.cfg.new-cafef00d",
                                        "config.cfg.new-notes", "other.cfg.new-" + dead + "-0123abcd"};
    for (const std::string& name : removed) {
        Write(program / name, "half a file");
    }
    for (const std::string& name : kept) {
        Write(program / name, "half a file");
    }
    // Temporary files of the older form carry no process id: only an old one is taken for a dead save's.
    std::filesystem::last_write_time(program / "config.cfg.new-deadbeef",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));

    SettingsContext context;
    Configuration config;
    ASSERT_TRUE(LoadSettings(config, context));
    for (const std::string& name : removed) {
        EXPECT_FALSE(std::filesystem::exists(program / name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(program / name)) << name;
    }
}

// Settings files that are symbolic links stay links: the save writes beside the file a link leads to and
// replaces that file.
TEST_F(SettingsTest, SavesGoThroughSymbolicLinksToTheirTargets)
{
    namespace fs = std::filesystem;
    const fs::path elsewhere = root / "dotfiles";
    fs::create_directories(elsewhere / "deeper");
    Configuration stored;
    stored.colourPeriod = 7.0f;
    ASSERT_TRUE(stored.SaveConfigFile((elsewhere / "deeper" / "aquarium.cfg").c_str()));
    fs::create_symlink("deeper/aquarium.cfg", elsewhere / "config.cfg");  // a chain of two links,
    fs::create_symlink("../dotfiles/config.cfg", program / "config.cfg"); // both relative
    Playlist tracks;
    tracks.Append("one.mp3");
    ASSERT_TRUE(tracks.Save((elsewhere / "tracks.cfg").c_str()));
    fs::create_symlink(elsewhere / "tracks.cfg", program / "mp3.cfg");
    Write(elsewhere / "registry.reg", "REGEDIT4\r\n");
    fs::create_symlink(elsewhere / "registry.reg", root / "registry.reg");
    SetRegistryFile((root / "registry.reg").string());

    SettingsContext context;
    Configuration config;
    LoadSettings(config, context);
    EXPECT_EQ(config.colourPeriod, 7.0f);
    config.colourPeriod = 9.0f;
    ASSERT_TRUE(SaveSettings(config, context));
    Playlist playlist;
    playlist.Load(kPlaylistFileName);
    playlist.Append("two.mp3");
    ASSERT_TRUE(playlist.Save(kPlaylistFileName));

    for (const fs::path& link :
         {program / "config.cfg", elsewhere / "config.cfg", program / "mp3.cfg", root / "registry.reg"}) {
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    }
    Configuration saved;
    saved.LoadConfigFile((elsewhere / "deeper" / "aquarium.cfg").c_str());
    EXPECT_EQ(saved.colourPeriod, 9.0f);
    Playlist savedTracks;
    savedTracks.Load((elsewhere / "tracks.cfg").c_str());
    EXPECT_EQ(savedTracks.Entries(), (std::vector<std::string>{"one.mp3", "two.mp3"}));
    EXPECT_NE(Read(elsewhere / "registry.reg").find("Wersja"), std::string::npos);
    EXPECT_EQ(OtherFiles(elsewhere / "deeper", "aquarium.cfg"), 0) << "no temporary file stays behind";
}

} // namespace
