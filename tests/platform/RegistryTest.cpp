// The registry over its REGEDIT4 file: value types and sizes, persistence, malformed files, atomic saves
// and two writers.
#include "platform/Registry.h"
#include "platform/posix/RegistryText.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    EXPECT_NE(Slurp(file).find("\"Wersja\"=dword:00000001"), std::string::npos);
}

TEST_F(RegistryTest, MalformedFileIsReadAsFarAsValidAndKeptAside)
{
    const std::string text =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Orv]\n\"A\"=dword:00000005\n\"B\"=dword:zz\n\"C\"=\"lost\"\n";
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
        _exit(0);
    }
    for (DWORD i = 0; i < 50; ++i) {
        RegSetValueEx(key, ("w" + std::to_string(i)).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i),
                      4);
        RegFlushKey(key);
    }
    RegCloseKey(key);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));

    const RegistryParseResult parsed = ParseRegistryText(Slurp(file));
    EXPECT_TRUE(parsed.complete);
    RegistryTree tree = parsed.tree;
    ASSERT_NE(tree.Find("Orv"), nullptr);
    ASSERT_NE(tree.Find("Other"), nullptr);
    EXPECT_EQ(tree.Find("Orv")->values.size(), 50u);
    EXPECT_EQ(tree.Find("Other")->values.size(), 50u);
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(RegistryTest, BadArgumentsGiveErrorCodes)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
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
    RegistryKey& k = tree.EnsureKey("Orv\\Fish");
    RegistryTree::SetValue(k, RegistryValue{"", 1, {'d', 0}});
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
    ASSERT_EQ(again->values.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(again->values[i].type, k.values[i].type);
        EXPECT_EQ(again->values[i].data, k.values[i].data);
    }
    EXPECT_FALSE(ParseRegistryText("REGEDIT5\n").complete);
}

} // namespace
