// The registry over its REGEDIT4 file: value types and sizes, persistence, malformed files, atomic saves
// and two writers.
#include "platform/Registry.h"
#include "platform/posix/RegistryText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives a test its own directory and registry file. The registry is one per process and is aimed
// at a file by SetRegistryFile, so without this a test would work on whatever file was named last.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep parallel runs apart. An id can come round again,
        // so remove_all first clears what an interrupted run may have left under the same name.
        dir = fs::temp_directory_path() / ("aq_reg_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "registry.reg").string();
        SetRegistryFile(file);
    }
    void TearDown() override
    {
        SetRegistryFile("");
        fs::remove_all(dir);
    }

    // Reads the file directly, past the registry's memory copy. A file that cannot be opened gives
    // an empty string, so a search in it fails as an ordinary expectation.
    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    std::string file;
};

TEST_F(RegistryTest, ValuesOfEachTypeRoundTripThroughTheFile)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Orv\\Screensavers\\Fish", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const DWORD version = 1;
    RegSetValueEx(key, "Wersja", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version), 4);
    // Quotes and backslashes must be escaped in the file and restored on reading. sizeof counts
    // the closing null, so 22 bytes are stored and the same 22 are expected back below.
    const char path[] = "/opt/aquarium \"x\" \\ y";
    RegSetValueEx(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
    RegSetValueEx(key, "MP3", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    HKEY screen = nullptr;
    ASSERT_EQ(RegCreateKeyEx(key, "Screen 1", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &screen, nullptr),
              ERROR_SUCCESS);
    BYTE guid[16];
    for (int i = 0; i < 16; ++i) {
        guid[i] = static_cast<BYTE>(i * 17);
    }
    RegSetValueEx(screen, "Adapter ID", 0, REG_BINARY, guid, sizeof guid);
    EXPECT_EQ(RegCloseKey(screen), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    ASSERT_TRUE(fs::exists(file));

    SetRegistryFile(file); // forget the memory copy: everything must come from the file
    // The case differs from the creating call in all three parts of the path, and below in the
    // value name; lookups ignore it.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "ORV\\screensavers\\fish", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    ASSERT_EQ(RegQueryValueEx(key, "wersja", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 1u);
    char text[64] = {};
    size = sizeof text;
    ASSERT_EQ(RegQueryValueEx(key, "Path", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, path);
    EXPECT_EQ(size, sizeof path);
    // Too small a buffer is reported with ERROR_MORE_DATA and size is changed from 2 to the needed
    // 22, so a caller can allocate and ask again.
    size = 2;
    EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof path);
    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyEx(key, "screen 1", 0, KEY_READ, &screen), ERROR_SUCCESS);
    BYTE back[16] = {};
    size = sizeof back;
    ASSERT_EQ(RegQueryValueEx(screen, "Adapter ID", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(0, std::memcmp(back, guid, 16));
    RegCloseKey(screen);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // Although lookups ignore case, the file keeps the spelling the name was set with, and a dword
    // is written as eight hex digits.
    EXPECT_NE(Slurp(file).find("\"Wersja\"=dword:00000001"), std::string::npos);
}

TEST_F(RegistryTest, MalformedFileIsReadAsFarAsValidAndKeptAside)
{
    // Reading stops at B, whose zz is no hex number. A stands before it and survives; C is well
    // formed but comes after it and is lost.
    const std::string text =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Orv]\n\"A\"=dword:00000005\n\"B\"=dword:zz\n\"C\"=\"lost\"\n";
    // The temporary stream is closed at the end of this statement, so the text is complete before
    // the open below. SetUp named the file earlier, so the registry has to read it on first use,
    // not when it is named.
    std::ofstream(file) << text;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Orv", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD v = 0;
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "A", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(RegQueryValueEx(key, "C", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegSetValueEx(key, "D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    RegCloseKey(key);
    EXPECT_EQ(Slurp(file + ".bad"), text);
    EXPECT_NE(Slurp(file).find("\"D\"=dword:00000005"), std::string::npos);
}

TEST_F(RegistryTest, SavesMergeWithAnotherProcessAndLeaveNoTemporaryFiles)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Orv", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The child inherits a copy of the parent's registry memory and its open key. It names the
    // file again to begin from the disk, as an unrelated process would.
    const pid_t child = fork();
    if (child == 0) {
        // The other process writes its own values many times while we write ours.
        SetRegistryFile(file);
        for (DWORD i = 0; i < 50; ++i) {
            HKEY k = nullptr;
            RegCreateKeyEx(HKEY_CURRENT_USER, "Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
            RegSetValueEx(k, ("v" + std::to_string(i)).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&i), 4);
            RegCloseKey(k);
        }
        // _exit ends the child on the spot. Returning instead would run the rest of the test and
        // TearDown a second time, deleting the directory the parent is still writing to.
        _exit(0);
    }
    for (DWORD i = 0; i < 50; ++i) {
        RegSetValueEx(key, ("w" + std::to_string(i)).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i),
                      4);
        // Flushing in each round gives many chances for a save to meet one of the child's. A save
        // that wrote just its own memory would wipe out the other side's values.
        RegFlushKey(key);
    }
    RegCloseKey(key);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));

    RegistryParseResult parsed = ParseRegistryText(Slurp(file));
    EXPECT_TRUE(parsed.complete);
    RegistryTree& tree = parsed.tree;
    ASSERT_NE(tree.Find("Orv"), nullptr);
    ASSERT_NE(tree.Find("Other"), nullptr);
    EXPECT_EQ(tree.Find("Orv")->values.size(), 50u);
    EXPECT_EQ(tree.Find("Other")->values.size(), 50u);
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// A registry file that is there but cannot be read whole is never replaced without keeping it: the save moves
// it aside under a fresh .bad name, a second bad file as well as the first, and nothing blocks on a FIFO.
TEST_F(RegistryTest, AFileNotReadWholeIsKeptAsideByTheSave)
{
    const std::string valid = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Orv]\n\"A\"=dword:00000005\n";
    const std::string broken = valid + "\"B\"=dword:zz\n\"C\"=\"after the bad line\"\n";
    struct Case {
        const char* name;
        std::function<void()> make;
        bool keepsA; // what was valid is still read
    };
    // The order matters: the cases share one directory and leave their kept files there, so the
    // fifth has to find a name beside four earlier ones.
    const std::vector<Case> cases = {
        {"malformed", [&] { std::ofstream(file) << broken; }, true},
        {"malformed again", [&] { std::ofstream(file) << broken; }, true},
        {"symlink loop", [&] { fs::create_symlink(file, file); }, false},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, false},
        {"too large",
         [&] {
             std::ofstream(file) << valid;
             // Grows the file to 17 MiB with zero bytes. Its start is still valid, yet A is not
             // expected back: a file refused for its size is not read in part.
             fs::resize_file(file, 17u << 20);
         },
         false},
    };
    int kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file saved by the previous case, since create_symlink and mkfifo fail on a
        // name that exists. The .bad files stay.
        fs::remove(file);
        SetRegistryFile(file);
        c.make();
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyEx(HKEY_CURRENT_USER, "Orv", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        DWORD v = 0;
        DWORD size = 4;
        EXPECT_EQ(RegQueryValueEx(key, "A", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) ==
                      ERROR_SUCCESS,
                  c.keepsA);
        const DWORD seven = 7;
        RegSetValueEx(key, "D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        ++kept;
        const std::string bad = file + ".bad" + (kept == 1 ? std::string() : "." + std::to_string(kept));
        // symlink_status looks at the entry itself. The moved link still points to the registry
        // path, so following it would test the newly saved file.
        EXPECT_TRUE(fs::exists(fs::symlink_status(bad))) << bad;
        // Contents are compared for the malformed cases alone; opening the kept FIFO to read would
        // block with no writer.
        if (std::string(c.name).starts_with("malformed")) {
            EXPECT_EQ(Slurp(bad), broken);
        }
        EXPECT_NE(Slurp(file).find("\"D\"=dword:00000007"), std::string::npos);
    }
}

TEST_F(RegistryTest, DeletedKeysTakeTheirSubkeysAndStaleTemporariesGo)
{
    std::ofstream(file + ".tmp.99999") << "left by a writer that was killed";
    // Lines end in a bare carriage return, which the parser must accept. The last line deletes
    // Fish after an earlier one created Screen 0 under it, so sections take effect in file order.
    std::ofstream(file) << "REGEDIT4\r[HKEY_CURRENT_USER\\Orv\\Fish\\Screen 0]\r\"X\"=dword:00000001\r"
                           "[HKEY_CURRENT_USER\\Keep]\r\"Y\"=\"C:\\\\dir=hex\\\\\"\r"
                           "[-HKEY_CURRENT_USER\\Orv\\Fish]\r";
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Orv\\Fish\\Screen 0", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Keep", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    char text[64] = {};
    DWORD size = sizeof text;
    ASSERT_EQ(RegQueryValueEx(key, "Y", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, "C:\\dir=hex\\"); // ends in a backslash: not a continued line
    RegSetValueEx(key, "Z", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
    RegCloseKey(key);
    EXPECT_FALSE(fs::exists(file + ".tmp.99999"));
    EXPECT_FALSE(fs::exists(file + ".bad"));

    // Saved and read back: the deleted subkey stays deleted, the strings stay whole.
    SetRegistryFile(file);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Orv\\Fish\\Screen 0", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Keep", 0, KEY_READ, &key), ERROR_SUCCESS);
    size = sizeof text;
    EXPECT_EQ(RegQueryValueEx(key, "Z", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, "C:\\dir=hex\\");
    RegCloseKey(key);
}

TEST_F(RegistryTest, BadArgumentsGiveErrorCodes)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
    // A value that no open call returned must be recognised as no handle and refused, not followed
    // as a pointer.
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(std::uintptr_t{0x1234})), ERROR_INVALID_HANDLE);
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, "A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const BYTE two[2] = {1, 2};
    EXPECT_EQ(RegSetValueEx(key, "x", 0, REG_DWORD, two, 2), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "A"), ERROR_ACCESS_DENIED); // still has B
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "A\\B"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A\\B", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryText, FormatsAndParsesEveryValueForm)
{
    RegistryTree tree;
    RegistryKey& k = *tree.EnsureKey("Orv\\Fish");
    RegistryTree::SetValue(k, RegistryValue{"", 1, {'d', 0}});
    // A line break inside a string would split its line in a line-based file, so the format has to
    // carry it some other way.
    RegistryTree::SetValue(k, RegistryValue{"lines", 1, {'a', '\n', 'b', 0}});
    std::vector<BYTE> big(100);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<BYTE>(i);
    }
    RegistryTree::SetValue(k, RegistryValue{"big", 3, big});
    RegistryTree::SetValue(k, RegistryValue{"multi", 7, {'a', 0, 'b', 0, 0}});
    const std::string text = FormatRegistryText(tree);
    RegistryParseResult back = ParseRegistryText(text);
    ASSERT_TRUE(back.complete) << text;
    RegistryKey* again = back.tree.Find("orv\\fish");
    ASSERT_NE(again, nullptr);
    // An ASSERT, because the loop below walks both lists side by side and checks the end of one.
    // It also relies on the values keeping their order.
    ASSERT_EQ(again->values.size(), 4u);
    for (auto a = again->values.begin(), b = k.values.begin(); a != again->values.end(); ++a, ++b) {
        EXPECT_EQ(a->type, b->type);
        EXPECT_EQ(a->data, b->data);
    }
    EXPECT_FALSE(ParseRegistryText("REGEDIT5\n").complete);
}

// A deep key path is saved as one key, its parents implied, instead of one line per prefix; a path deeper
// than a registry key may be is a malformed line.
TEST(RegistryText, DeepPathsAreWrittenOnce)
{
    std::string path;
    for (int i = 0; i < RegistryTree::kMaxDepth; ++i) {
        path += i > 0 ? "\\a" : "a";
    }
    RegistryParseResult parsed = ParseRegistryText("REGEDIT4\n[HKEY_CURRENT_USER\\" + path + "]\n");
    ASSERT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.tree.KeyCount(), RegistryTree::kMaxDepth + 1u);
    const std::string text = FormatRegistryText(parsed.tree);
    // One line per prefix would grow with the square of the depth (1 + 3 + 5 = 9 characters of
    // path at depth 3), while a single line stays near the path's own length.
    EXPECT_LT(text.size(), 2 * path.size());
    RegistryParseResult back = ParseRegistryText(text);
    EXPECT_NE(back.tree.Find(path), nullptr);
    // Subkeys ignores case in the path it is given and returns bare names, not full paths.
    EXPECT_EQ(back.tree.Subkeys("a\\A"), std::vector<std::string>{"a"});
    EXPECT_FALSE(ParseRegistryText("REGEDIT4\n[HKEY_CURRENT_USER\\" + path + "\\a]\n").complete);
}

} // namespace
