// A program folder of its own per test: a temporary folder made current and known to the file layer as the
// program folder, a user folder beside it, a registry file of its own, and the logs in a folder per process.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "log/TraceLog.h"
#include "platform/Files.h"
#include "platform/Registry.h"

class ConfigTestFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // A parameterised test's name holds a "/", which would be a separator of another kind than the rest
        // of the path on Windows.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        root = fs::temp_directory_path() / ("aq_config_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(root);
        program = root / "program";
        user = root / "user";
        fs::create_directories(program);
        fs::create_directories(root / "logs");
        SetLogFolder((root / "logs").string());
        SetUserDataFolder((user / "aquarium").string());
        SetRegistryFile((root / "registry.reg").string());
        SetProgramFolder(program.string());
        oldCwd = fs::current_path();
        ASSERT_TRUE(SetCurrentDirectory(program.string().c_str()));
    }

    void TearDown() override
    {
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        SetCurrentDirectory(oldCwd.string().c_str());
        SetRegistryFile("");
        SetUserDataFolder("");
        ClearPathCache();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::filesystem::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Names in `folder` other than `keep`: what a save leaves behind besides its file.
    static int OtherFiles(const std::filesystem::path& folder, const std::string& keep)
    {
        int others = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            others += entry.path().filename() != keep;
        }
        return others;
    }

    std::filesystem::path root, program, user, oldCwd;
};
