// `cmake --install` from a build tree that has been used: the settings edited in its program folder and a
// fish kind installed there stay out of the install, which holds the generator's content pack as made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "ChildProcess.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every regular file below `root` by its relative path, with its bytes.
std::map<std::string, std::string> Files(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            files[fs::relative(e.path(), root).string()] = ReadBytes(e.path());
        }
    }
    return files;
}

// The build's program folder as a user leaves it: another scene and colours in config.cfg, a fish kind
// installed into data/fish. Put back as it was at the end. (The test runs alone: other tests read the
// folder.)
class UsedProgramFolder {
public:
    UsedProgramFolder() : config_(program_ / "config.cfg"), fish_(program_ / "data/fish/UsedTreeFish")
    {
        original_ = ReadBytes(config_);
        WriteBytes(config_, original_ + "\n#INT 7\n");
        fs::create_directories(fish_);
        WriteBytes(fish_ / "UsedTreeFish.ryb", "a fish the user installed");
    }
    ~UsedProgramFolder()
    {
        WriteBytes(config_, original_);
        std::error_code ignored;
        fs::remove_all(fish_, ignored);
    }
    UsedProgramFolder(const UsedProgramFolder&) = delete;
    UsedProgramFolder& operator=(const UsedProgramFolder&) = delete;

private:
    const fs::path program_ = AQ_PROGRAM_DIR;
    const fs::path config_;
    const fs::path fish_;
    std::string original_;
};

TEST(InstalledContentTest, AUsedBuildTreeInstallsTheGeneratedContentAsMade)
{
    const fs::path content = AQ_CONTENT_DIR;
    ASSERT_TRUE(fs::exists(content / "config.cfg"));
    aq_test::TempFolder prefix;
    {
        const UsedProgramFolder used;
        const aq_test::ChildResult install = aq_test::RunChild(
            {AQ_CMAKE_COMMAND, "--install", AQ_BINARY_DIR, "--prefix", prefix.Path().string()}, {});
        ASSERT_EQ(install.status, 0) << install.output;
    }
    const std::map<std::string, std::string> installed = Files(prefix.Path() / "share/aquarium");
    const std::map<std::string, std::string> generated = Files(content);
    ASSERT_GT(generated.size(), 100u);
    EXPECT_EQ(installed.count("data/fish/UsedTreeFish/UsedTreeFish.ryb"), 0u)
        << "the user's fish was installed";
    EXPECT_TRUE(installed.at("config.cfg") == generated.at("config.cfg"))
        << "the user's config.cfg was installed";
    for (const auto& [name, bytes] : generated) {
        const auto it = installed.find(name);
        ASSERT_NE(it, installed.end()) << name << " is not installed";
        EXPECT_TRUE(it->second == bytes) << name << " differs from the generated one";
    }
    for (const auto& [name, bytes] : installed) {
        EXPECT_EQ(generated.count(name), 1u) << name << " is installed but not generated";
    }
}

} // namespace
