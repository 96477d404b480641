// What a test needs from the machine (an X server, the headless EGL device) and what it does without it:
// it is skipped on a developer's machine, and fails when CI=true, so a CI machine that lost its X server or
// GL cannot pass without running the tests that need them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace aq_test {

inline bool RunningInCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

inline bool HasXServer()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

} // namespace aq_test

// Leaves the current test (or SetUp) because `reason` is missing: a skip, or a failure under CI=true.
#define AQ_SKIP_WITHOUT(reason)                                                                              \
    do {                                                                                                     \
        if (::aq_test::RunningInCi()) {                                                                      \
            FAIL() << reason << " (required with CI=true)";                                                  \
        }                                                                                                    \
        GTEST_SKIP() << reason;                                                                              \
    } while (false)

#define AQ_REQUIRE_X_SERVER()                                                                                \
    do {                                                                                                     \
        if (!::aq_test::HasXServer()) {                                                                      \
            AQ_SKIP_WITHOUT("needs an X server");                                                            \
        }                                                                                                    \
    } while (false)
