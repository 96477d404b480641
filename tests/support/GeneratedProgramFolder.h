// A program folder of a test's own holding the generator's content: its data/ is the generator's folder's
// (linked, never written), def.cfg and config.cfg are copies of the generator's. A build tree whose own
// program folder a user's run has changed (other settings saved, kinds and scenes installed there) so
// changes nothing the test sees, and the program a test runs rewrites only the copies.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

class GeneratedProgramFolder {
public:
    // Made under the temporary folder as <name>_<process id>, replacing one left there; a folder that cannot
    // be made throws std::filesystem::filesystem_error. Removed with the object.
    explicit GeneratedProgramFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        namespace fs = std::filesystem;
        fs::remove_all(path_);
        fs::create_directories(path_);
        const fs::path content = AQ_CONTENT_DIR;
        fs::create_symlink(content / "data", path_ / "data");
        fs::copy_file(content / "def.cfg", path_ / "def.cfg");
        fs::copy_file(content / "config.cfg", path_ / "config.cfg");
    }
    ~GeneratedProgramFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    GeneratedProgramFolder(const GeneratedProgramFolder&) = delete;
    GeneratedProgramFolder& operator=(const GeneratedProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The generator's own configuration, which the copy starts as.
    static std::filesystem::path GeneratedConfig()
    {
        return std::filesystem::path(AQ_CONTENT_DIR) / "config.cfg";
    }

private:
    std::filesystem::path path_;
};
