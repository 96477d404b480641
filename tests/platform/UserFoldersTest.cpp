// The per-user folders behind the XDG variables and the home folder: never a shared fallback such as /tmp.
#include "platform/posix/UserFolders.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(UserFolders, XdgValueThenHomeThenPasswordDatabaseElseNone)
{
    // A null pointer stands for an unset variable or a missing entry, "" for one that is set but
    // empty; an empty `expected` means no folder at all.
    struct Case {
        const char* xdg;
        const char* home;
        const char* passwordHome;
        const char* expected;
    };
    // Trailing slashes must not double or linger: "/home/u/" gives "/home/u/.local/share", and a
    // home of "/" gives "/.local/share".
    for (const Case& c : {
             Case{"/x/data", "/home/u", "/pw", "/x/data"},
             Case{"/x/data/", nullptr, nullptr, "/x/data"},
             Case{"relative/data", "/home/u", "/pw", "/home/u/.local/share"}, // XDG wants absolute paths
             Case{"", "/home/u/", "/pw", "/home/u/.local/share"},
             Case{nullptr, nullptr, "/pw", "/pw/.local/share"},
             Case{nullptr, "", "/pw", "/pw/.local/share"},
             Case{nullptr, "relative", "/pw", "/pw/.local/share"},
             Case{nullptr, "/", nullptr, "/.local/share"},
             Case{nullptr, nullptr, nullptr, ""},
             Case{nullptr, "", "", ""},
             Case{"relative", "relative", "relative", ""},
         }) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(null)") + " " + (c.home ? c.home : "(null)") + " " +
                     (c.passwordHome ? c.passwordHome : "(null)"));
        EXPECT_EQ(XdgBaseFolderFrom(c.xdg, c.home, c.passwordHome, "/.local/share"), c.expected);
    }
}

// Restores an environment variable when it goes.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name)
    {
        // Copied before unsetenv, which may invalidate the pointer getenv returned.
        if (const char* value = std::getenv(name)) {
            value_ = value;
        }
        ::unsetenv(name);
    }
    ~SavedVariable()
    {
        // A variable that was set but empty comes back empty; only one that was absent is unset
        // again.
        if (value_) {
            ::setenv(name_, value_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    // Not copied, so the name must outlive this object, as a string literal does.
    const char* name_;
    std::optional<std::string> value_;
};

TEST(UserFolders, WithoutHomeTheUserFolderIsThePasswordDatabasesHome)
{
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') {
        GTEST_SKIP() << "this user has no home folder in the password database";
    }
    // The copy is taken now because a later getpwuid call may overwrite `entry`. A home of "/"
    // becomes "" so that the expected path starts with one slash.
    const std::string home = std::string(entry->pw_dir) == "/" ? "" : entry->pw_dir;
    const SavedVariable noHome("HOME");
    const SavedVariable noData("XDG_DATA_HOME");
    EXPECT_EQ(UserDataFolder(), home + "/.local/share/aquarium");
}

} // namespace
