// The per-screen display settings through the registry file: every field of two screens, the all-screens
// flag, missing keys and values, settings stored for another adapter, and values of the wrong type or size.

#include "HostFixture.h"

#include "host/ScreenSettings.h"
#include "platform/Registry.h"

#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two fake screens with known adapter identifiers are set up, and their display settings are
// passed through a registry kept in a file of the test's own folder. A test either stores settings
// from one host with WriteScreenSettings or plants single values with SetRaw and SetDword.
// ReadScreenSettings then fills a host, whose AdapterInfo fields are compared with what was
// stored. The registry file is process-wide state, so the fixture sets it before each test and
// changes it again before the folder goes.
GUID Id(BYTE seed)
{
    GUID id{};
    // Both ends of the identifier depend on the seed: Id(2) has Data1 0x2000 and a last byte of 2.
    // Equal seeds give equal identifiers, which lets a test rebuild the expected one.
    id.Data1 = 0x1000u * seed;
    id.Data4[7] = seed;
    return id;
}

class ScreenSettingsTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The process id and the test name keep tests that run in parallel out of each other's
        // registry file; a folder left by an earlier process with the same id is emptied first.
        dir_ = fs::temp_directory_path() / ("aq_screens_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "registry.reg").string();
        SetRegistryFile(file_);
        // The screens lie side by side and differ in their second mode, 800x600 here and 640x480
        // on the other, so settings stored under the wrong screen can be told apart.
        AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768), Mode(800, 600)}).deviceIdentifier = Id(1);
        AddScreen(RECT{1024, 0, 2048, 768}, {Mode(1024, 768), Mode(640, 480)}).deviceIdentifier = Id(2);
    }
    void TearDown() override
    {
        SetRegistryFile("");
        fs::remove_all(dir_);
        HostFixture::TearDown();
    }

    // Creates the key when it is missing, so it serves for reading and writing alike. The caller
    // must close the returned key. A failure is only recorded, since ASSERT cannot be used in a
    // function that returns a value.
    static HKEY OpenKey(const char* path = "Orv\\Screensavers\\Fish")
    {
        HKEY key = nullptr;
        EXPECT_EQ(
            RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        return key;
    }

    // Closes the key (which saves the file) and reloads the registry from the file.
    void CloseAndReload(HKEY key)
    {
        RegCloseKey(key);
        SetRegistryFile(file_);
    }

    // Stores the bytes under whatever type and size the caller claims, which is how mismatched
    // values get into the registry. The key is opened and closed for each value, so no handle
    // stays open between calls.
    static void SetRaw(const char* path, const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = OpenKey(path);
        RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    static void SetDword(const char* path, const char* name, DWORD value)
    {
        SetRaw(path, name, REG_DWORD, &value, sizeof value);
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(ScreenSettingsTest, EveryFieldOfTwoScreensRoundTripsThroughTheFile)
{
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    ASSERT_EQ(host.AdapterCount(), 2);
    host.SetAllScreensSame(true);
    AdapterInfo& first = *host.Adapter(host.Monitor(0).adapterOrdinal);
    AdapterInfo& second = *host.Adapter(host.Monitor(1).adapterOrdinal);
    // The two screens get opposite flags and different modes, so a swap of screens or of fields
    // cannot pass unnoticed.
    first.leaveBlack = true;
    first.chosenWidth = 800;
    first.chosenHeight = 600;
    first.chosenFormat = D3DFMT_X8R8G8B8;
    second.disableHardware = true;
    second.chosenWidth = 640;
    second.chosenHeight = 480;
    second.chosenFormat = D3DFMT_R5G6B5;
    HKEY key = OpenKey();
    WriteScreenSettings(host, key);
    CloseAndReload(key);

    TestHost& fresh = SetUpHost(SaverMode::FullScreen);
    // Without this check a flag that was true from the start would make the later expectation
    // meaningless.
    ASSERT_FALSE(fresh.AllScreensSame());
    key = OpenKey();
    ReadScreenSettings(fresh, key);
    RegCloseKey(key);
    EXPECT_TRUE(fresh.AllScreensSame());
    const AdapterInfo& a = *fresh.Adapter(fresh.Monitor(0).adapterOrdinal);
    const AdapterInfo& b = *fresh.Adapter(fresh.Monitor(1).adapterOrdinal);
    EXPECT_TRUE(a.leaveBlack);
    EXPECT_FALSE(a.disableHardware);
    EXPECT_EQ(a.chosenWidth, 800u);
    EXPECT_EQ(a.chosenHeight, 600u);
    EXPECT_EQ(a.chosenFormat, static_cast<UINT>(D3DFMT_X8R8G8B8));
    EXPECT_FALSE(b.leaveBlack);
    EXPECT_TRUE(b.disableHardware);
    EXPECT_EQ(b.chosenWidth, 640u);
    EXPECT_EQ(b.chosenHeight, 480u);
    EXPECT_EQ(b.chosenFormat, static_cast<UINT>(D3DFMT_R5G6B5));

    // The flag written as false also comes back, and the adapter's identifier is what was stored.
    fresh.SetAllScreensSame(false);
    key = OpenKey();
    WriteScreenSettings(fresh, key);
    CloseAndReload(key);
    // The opposite value is put in memory first, so the false seen afterwards can only come from
    // the registry.
    fresh.SetAllScreensSame(true);
    key = OpenKey();
    ReadScreenSettings(fresh, key);
    EXPECT_FALSE(fresh.AllScreensSame());
    HKEY screen = nullptr;
    // Key names count from one while monitors count from zero: Monitor(1) is stored under "Screen
    // 2".
    ASSERT_EQ(RegOpenKeyEx(key, "Screen 2", 0, KEY_READ, &screen), ERROR_SUCCESS);
    GUID stored{};
    DWORD type = 0;
    // The size goes in as the room available and comes back as the bytes stored, so it must be set
    // before the query.
    DWORD size = sizeof stored;
    ASSERT_EQ(RegQueryValueEx(screen, "Adapter ID", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_TRUE(stored == Id(2));
    RegCloseKey(screen);
    RegCloseKey(key);
}

TEST_F(ScreenSettingsTest, MissingKeyAndValuesLeaveTheFieldsAsTheyAre)
{
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    host.SetAllScreensSame(true);
    AdapterInfo& first = *host.Adapter(host.Monitor(0).adapterOrdinal);
    // Values other than the defaults are set here, because a read that reset absent fields would
    // otherwise look the same as one that left them alone.
    first.leaveBlack = true;
    first.chosenWidth = 800;
    SetDword("Orv\\Screensavers\\Fish\\Screen 2", "Width", 640);
    HKEY key = OpenKey();
    ReadScreenSettings(host, key);
    RegCloseKey(key);
    EXPECT_TRUE(host.AllScreensSame());
    EXPECT_TRUE(first.leaveBlack);
    EXPECT_EQ(first.chosenWidth, 800u);
    EXPECT_EQ(first.chosenHeight, 0u);
    const AdapterInfo& second = *host.Adapter(host.Monitor(1).adapterOrdinal);
    EXPECT_EQ(second.chosenWidth, 640u); // no "Adapter ID": the stored mode is taken
    EXPECT_EQ(second.chosenHeight, 0u);
    EXPECT_FALSE(second.disableHardware);
}

TEST_F(ScreenSettingsTest, SettingsOfAnotherAdapterKeepOnlyLeaveBlack)
{
    const char* screen = "Orv\\Screensavers\\Fish\\Screen 1";
    // Id(7) belongs to neither screen of the fixture, so the stored identifier cannot match.
    const GUID other = Id(7);
    SetRaw(screen, "Adapter ID", REG_BINARY, &other, sizeof other);
    // Everything is stored as non-zero, so a zero or false field after the read means that the
    // value was turned down.
    SetDword(screen, "Leave Black", 1);
    SetDword(screen, "Disable Hardware", 1);
    SetDword(screen, "Width", 800);
    SetDword(screen, "Height", 600);
    SetDword(screen, "Format", D3DFMT_X8R8G8B8);
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    HKEY key = OpenKey();
    ReadScreenSettings(host, key);
    RegCloseKey(key);
    const AdapterInfo& first = *host.Adapter(host.Monitor(0).adapterOrdinal);
    EXPECT_TRUE(first.leaveBlack);
    EXPECT_FALSE(first.disableHardware);
    EXPECT_EQ(first.chosenWidth, 0u);
    EXPECT_EQ(first.chosenHeight, 0u);
    EXPECT_EQ(first.chosenFormat, 0u);
}

TEST_F(ScreenSettingsTest, ValuesOfTheWrongTypeOrSizeAreIgnored)
{
    const char* screen = "Orv\\Screensavers\\Fish\\Screen 1";
    SetRaw("Orv\\Screensavers\\Fish", "AllScreensSame", REG_SZ, "1", 2);
    const BYTE two[2] = {1, 1};
    SetRaw(screen, "Leave Black", REG_BINARY, two, sizeof two);
    // Three digits and the terminator make 4 bytes, the size of a DWORD, so only the type gives
    // this value away.
    SetRaw(screen, "Width", REG_SZ, "800", 4);
    // Read as a little-endian DWORD, the first four bytes are 0x320, or 800. A reader that ignored
    // the size would take a believable height.
    const BYTE eight[8] = {0x20, 3, 0, 0, 0, 0, 0, 0};
    SetRaw(screen, "Height", REG_BINARY, eight, sizeof eight);
    SetRaw(screen, "Adapter ID", REG_BINARY, two, sizeof two); // a short identifier counts as none
    // The one well-formed value must still arrive, which shows that bad neighbours do not end the
    // reading of a screen.
    SetDword(screen, "Format", D3DFMT_R5G6B5);
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    HKEY key = OpenKey();
    ReadScreenSettings(host, key);
    RegCloseKey(key);
    EXPECT_FALSE(host.AllScreensSame());
    const AdapterInfo& first = *host.Adapter(host.Monitor(0).adapterOrdinal);
    EXPECT_FALSE(first.leaveBlack);
    EXPECT_EQ(first.chosenWidth, 0u);
    EXPECT_EQ(first.chosenHeight, 0u);
    EXPECT_EQ(first.chosenFormat, static_cast<UINT>(D3DFMT_R5G6B5));
}

} // namespace
