// Clocks (with the test clock), UTC time, thread priority, the shell's open verb and the string table.
#include "platform/Clock.h"
#include "platform/System.h"
#include "platform/fake/FakePlatform.h"
#include "res/StringTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>

namespace {

TEST(Clock, TestClockDrivesCounterAndMilliseconds)
{
    // The lambda holds a reference to now, so raising the variable moves the clock. The count is
    // in nanoseconds: the frequency is expected to be 1'000'000'000, and this start is 5 seconds.
    std::uint64_t now = 5'000'000'000ull;
    SetMonotonicClockForTesting([&now] { return now; });
    LARGE_INTEGER f;
    LARGE_INTEGER a;
    LARGE_INTEGER b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 1'000'000'000);
    QueryPerformanceCounter(&a);
    // Counter and milliseconds are both read before now moves, so both differences cover the same
    // step: 250'000'000 ns is 250 ms.
    const DWORD t0 = timeGetTime();
    now += 250'000'000ull;
    QueryPerformanceCounter(&b);
    EXPECT_EQ(b.QuadPart - a.QuadPart, 250'000'000);
    EXPECT_EQ(timeGetTime() - t0, 250u);
    // This also drops the lambda, which refers to a local variable and must not outlive the test.
    // With false, the frequency query is expected to fail; the call with true brings the counter
    // back on the real clock.
    SetMonotonicClockForTesting(nullptr, false);
    EXPECT_FALSE(QueryPerformanceFrequency(&f));
    SetMonotonicClockForTesting(nullptr, true);
    QueryPerformanceCounter(&a);
    Sleep(20);
    QueryPerformanceCounter(&b);
    // A sleep of 20 ms is 20'000'000 ticks. The lower bound leaves 1 ms of slack, and there is no
    // upper bound because a busy machine may wake the thread late.
    EXPECT_GE(b.QuadPart - a.QuadPart, 19'000'000);
}

// Two runs read different ticks only when the count does not start with the process.
TEST(Clock, TickCountRunsFromTheSystemStart)
{
    double uptimeSeconds = 0;
    std::ifstream("/proc/uptime") >> uptimeSeconds;
    ASSERT_GT(uptimeSeconds, 0);
    const double ticks = GetTickCount();
    // The count is a 32-bit number of milliseconds, so the uptime is wrapped the same way: 4294968
    // s gives 4294968000 - 4294967296 = 704. The 2000 ms of tolerance cover the time between the
    // two readings.
    EXPECT_NEAR(ticks, std::fmod(uptimeSeconds * 1000.0, 4294967296.0), 2000.0);

    SetMonotonicClockForTesting([] { return std::uint64_t{7} * 1000000u; });
    EXPECT_EQ(GetTickCount(), 7u);
    SetMonotonicClockForTesting(nullptr);
}

TEST(Clock, SystemTimeIsUtc)
{
    const std::time_t before = std::time(nullptr);
    SYSTEMTIME st;
    GetSystemTime(&st);
    std::tm utc{};
    gmtime_r(&before, &utc);
    EXPECT_EQ(st.wYear, utc.tm_year + 1900);
    // The hour may turn between the two readings, as from 13:59:59 to 14:00:00; the minute is then
    // 0 and the differing hour is accepted.
    EXPECT_EQ(st.wHour == utc.tm_hour || st.wMinute == 0, true);
}

TEST(System, IdlePriorityIsTakenByTheCallingThreadOnly)
{
    // The priority is lowered in a thread of its own, so the check after the join can show that
    // the calling thread kept its normal one.
    std::thread worker([] {
        EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_IDLE);
    });
    worker.join();
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST(System, OpenVerbPassesTheAddressAsOneArgumentAndRefusesOptions)
{
    auto& shell = FakeShell();
    shell.launched.clear();
    // A shell would split this at the space and run the part in $(...). The launch must therefore
    // carry it unchanged as a single argument.
    const char* address = "https://example.org/a b;$(rm -rf ~)";
    // ShellExecute reports success as a handle value above 32, hence the cast to an integer; 32
    // and below are errors.
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(ShellExecute(nullptr, "open", address, nullptr, nullptr, 3)),
              32u);
    ASSERT_EQ(shell.launched.size(), 1u);
    EXPECT_EQ(shell.launched[0], (std::vector<std::string>{"xdg-open", address}));
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(ShellExecute(nullptr, "open", "--help", nullptr, nullptr, 3)),
              32u);
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(ShellExecute(nullptr, "print", "x", nullptr, nullptr, 3)),
              32u);
    shell.succeed = false;
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(ShellExecute(nullptr, nullptr, "x", nullptr, nullptr, 3)),
              32u);
    // The two launches are the address and the one with a null verb, which is recorded although it
    // fails. The option and the print verb were refused before reaching the launcher.
    EXPECT_EQ(shell.launched.size(), 2u);
    shell.succeed = true;
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
}

TEST(System, NoPasswordLibrariesAndNotTheOldPlatform)
{
    EXPECT_EQ(LoadLibrary("PASSWORD.CPL"), nullptr);
    EXPECT_EQ(LoadLibrary("MPR.DLL"), nullptr);
    OSVERSIONINFO info;
    // GetVersionEx reads the size to know which structure it was given, so it has to be set before
    // the call.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_NE(info.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
}

TEST(StringTable, LoadsEntriesAndCutsOnlyBetweenCharacters)
{
    char buffer[512];
    EXPECT_EQ(LoadString(nullptr, 1, buffer, sizeof buffer), 8);
    EXPECT_STREQ(buffer, "Aquarium");
    for (UINT id : {2100u, 2112u, 2200u, 2212u}) {
        EXPECT_GT(LoadString(nullptr, id, buffer, sizeof buffer), 0) << id;
    }
    EXPECT_EQ(LoadString(nullptr, 2113, buffer, sizeof buffer), 0);
    // A buffer of 8 holds 7 characters and the terminating null, and the returned length leaves
    // out the null.
    EXPECT_EQ(LoadString(nullptr, 2110, buffer, 8), 7);
    EXPECT_STREQ(buffer, "Not eno");
}

TEST(MessageBoxTest, RecordsTextCaptionAndIcon)
{
    auto& boxes = FakeMessageBoxes();
    boxes.shown.clear();
    EXPECT_EQ(MessageBox(nullptr, "text", "Korvessa", MB_ICONERROR), IDOK);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Korvessa");
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxIcon::Error);
}

} // namespace
