// The trace log tests' fixture: a log folder of their own and a fixed clock, so every line's stamp is known.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "log/TraceLog.h"

// Gives each trace log test its own temporary folder and a clock stopped at 9:05:03 on 7 March
// 2005, so that expected text such as kStart can be spelled out literally.
inline std::chrono::system_clock::time_point FixedTime()
{
    using namespace std::chrono;
    return sys_days{year{2005} / 3 / 7} + hours{9} + minutes{5} + seconds{3};
}

inline std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TraceLogTest : public ::testing::Test {
protected:
    TraceLogTest()
    {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() / ("aq_log_" + std::to_string(random()));
        std::filesystem::create_directories(folder_ / "other");
        SetLogFolder(folder_.string());
        SetLogClock(&FixedTime);
    }
    ~TraceLogTest() override
    {
        // Clock and enabled flag outlive the fixture, so both are put back for later tests.
        SetLogClock(nullptr);
        SetLogsEnabled(true);
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path folder_;
};

inline const std::string kStart = "Start 2005-3-7 9:5:3 \n\n";
