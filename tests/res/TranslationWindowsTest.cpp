// The interface texts on Windows come from the same compiled catalogs as on Linux, read by our own reader:
// the language follows gettext's variables where they are set and the user's interface language where none
// is, English where no catalog matches, and a damaged catalog is passed over for the next language or
// English.
#include "platform/Translation.h"
#include "platform/win32/Win32Api.h"
#include "res/StringTable.h"
#include "support/SystemFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A Unix path of the build tree as Windows names it (Wine's drive Z:).
std::string WindowsPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path.front() == '\\' ? "Z:" + path : path;
}

struct Shown {
    std::string ok;      // a dialog text
    std::string product; // string table 1
    std::string memory;  // string table 2110
};

Shown ShownTexts()
{
    char buffer[256];
    LoadString(nullptr, 2110, buffer, sizeof buffer);
    return {Translate("OK"), FindResourceString(1), buffer};
}

const Shown kEnglish{"OK", "Aquarium", "Not enough memory."};
const Shown kChinese{"确定", "Korvessa", "内存不足。"};

bool operator==(const Shown& a, const Shown& b)
{
    return a.ok == b.ok && a.product == b.product && a.memory == b.memory;
}

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << s.ok << " / " << s.product << " / " << s.memory;
}

class TranslationWindowsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        UseEnvironment({"", "", "", ""}, Catalogs());
        std::filesystem::remove_all(Scratch());
    }

    // Sets the four variables (an empty value unsets one) and chooses the language again from `folder`.
    static void UseEnvironment(const std::array<const char*, 4>& values, const std::string& folder)
    {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            aq_test::SetEnvironment(kVariables[i], values[i][0] == '\0' ? nullptr : values[i]);
        }
        SetUpTranslations(folder);
    }

    static std::string Catalogs() { return WindowsPath(AQ_CATALOG_DIR); }
    // A folder of this process's own: the test runs twice at once under ctest -j (once per interface
    // language), and one run's tear-down would remove the other's catalogs.
    static std::string Scratch()
    {
        return WindowsPath(AQ_SCRATCH_DIR "-" + std::to_string(win32::CurrentProcessId()));
    }

    static std::string BuiltCatalog()
    {
        std::ifstream in(Catalogs() + "\\zh_CN\\LC_MESSAGES\\aquarium.mo", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Writes `bytes` as the catalog of `language` in the scratch catalog folder.
    static void WriteCatalog(const std::string& language, const std::string& bytes)
    {
        const std::filesystem::path folder = std::filesystem::path(Scratch()) / language / "LC_MESSAGES";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "aquarium.mo", std::ios::binary | std::ios::trunc) << bytes;
    }

    static constexpr std::array<const char*, 4> kVariables = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
};

TEST_F(TranslationWindowsTest, TextsFollowTheVariablesAsGettextReadsThem)
{
    struct Case {
        std::array<const char*, 4> environment; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const Shown* expected;
    } cases[] = {
        {{"", "", "", "zh_CN.UTF-8"}, &kChinese},
        {{"", "", "", "en_US.UTF-8"}, &kEnglish},
        {{"", "", "", "C"}, &kEnglish},
        {{"", "", "", "de_DE.UTF-8"}, &kEnglish}, // no German catalog: English, not the interface language
        {{"de:zh_CN", "", "", "de_DE.UTF-8"}, &kChinese},
        {{"", "de_DE.UTF-8", "", "zh_CN.UTF-8"}, &kEnglish},
        {{"", "", "zh_CN.UTF-8", "en_US.UTF-8"}, &kChinese},
        {{"zh-CN", "", "", ""}, &kChinese}, // LANGUAGE alone, in the system's spelling
    };
    for (const Case& c : cases) {
        UseEnvironment(c.environment, Catalogs());
        EXPECT_EQ(ShownTexts(), *c.expected)
            << "LANGUAGE=" << c.environment[0] << " LC_ALL=" << c.environment[1]
            << " LC_MESSAGES=" << c.environment[2] << " LANG=" << c.environment[3];
    }
    // The catalog folder the program finds beside itself in the build tree is the one built.
    UseEnvironment({"", "", "", "zh_CN.UTF-8"}, DefaultCatalogFolder());
    EXPECT_EQ(ShownTexts(), kChinese) << DefaultCatalogFolder();
}

// With none of the variables set, the user's interface language chooses. The build runs this program also
// with the interface in Chinese (Wine takes it from LANG at the program's start), naming it in
// AQ_TEST_INTERFACE_LANGUAGE.
TEST_F(TranslationWindowsTest, WithoutTheVariablesTheInterfaceLanguageChooses)
{
    const std::vector<std::string> interface = win32::UserInterfaceLanguages();
    ASSERT_FALSE(interface.empty()) << "the system names no interface language";
    if (const char* expected = std::getenv("AQ_TEST_INTERFACE_LANGUAGE"); expected != nullptr) {
        ASSERT_EQ(interface.front(), expected);
    }
    UseEnvironment({"", "", "", ""}, Catalogs());
    EXPECT_EQ(ShownTexts(), interface.front().rfind("zh", 0) == 0 ? kChinese : kEnglish) << interface.front();
}

// A damaged zh_CN catalog gives the next language of the list ("zh", an intact copy), or English where no
// other is there; texts translated before stay valid.
TEST_F(TranslationWindowsTest, ADamagedCatalogIsPassedOver)
{
    const std::string good = BuiltCatalog();
    ASSERT_GT(good.size(), 1000u);
    UseEnvironment({"", "", "", "zh_CN.UTF-8"}, Catalogs());
    const char* before = Translate("OK");
    std::string outOfRange = good;
    outOfRange[12] = outOfRange[13] = outOfRange[14] = outOfRange[15] = '\xFF'; // the originals' table
    std::string lengthPastEnd = good;
    // The second original's length, near 2 GB.
    lengthPastEnd[static_cast<unsigned char>(good[12]) + 8 + 3] = '\x7F';
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"table out of range", outOfRange},
        {"string past the end", lengthPastEnd},
        {"not a catalog", std::string(4096, 'x')},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(Scratch());
        WriteCatalog("zh_CN", bytes);
        UseEnvironment({"", "", "", "zh_CN.UTF-8"}, Scratch());
        EXPECT_EQ(ShownTexts(), kEnglish);
        WriteCatalog("zh", good);
        UseEnvironment({"", "", "", "zh_CN.UTF-8"}, Scratch());
        EXPECT_EQ(ShownTexts(), kChinese);
    }
    EXPECT_STREQ(before, "确定");
}

} // namespace
