// Our .mo reader and the choice of catalogs from the language settings: a catalog as msgfmt writes it gives
// its texts, and a damaged one (cut short, a table or string outside the file, a missing terminator, another
// character set) is refused whole, so its language falls back to English instead of crashing or showing
// bytes from outside a string.
#include "platform/catalog/MoCatalog.h"
#include "platform/catalog/CatalogLanguages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;

void PutWord(std::string& out, std::size_t at, std::uint32_t w, bool bigEndian = false)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((w >> shift) & 0xFF);
    }
}

std::uint32_t WordAt(const std::string& bytes, std::size_t at)
{
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i) {
        w = (w << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return w;
}

// A catalog laid out as msgfmt lays it out (header, original table, translation table, no hash table,
// then the strings), in either byte order. Entries are given sorted, the header first.
std::string MakeCatalog(const Texts& texts, bool bigEndian = false)
{
    const std::size_t n = texts.size();
    std::string out(28 + 16 * n, '\0');
    PutWord(out, 0, 0x950412deu, bigEndian);
    PutWord(out, 8, static_cast<std::uint32_t>(n), bigEndian);
    PutWord(out, 12, 28, bigEndian);
    PutWord(out, 16, static_cast<std::uint32_t>(28 + 8 * n), bigEndian);
    PutWord(out, 24, static_cast<std::uint32_t>(28 + 16 * n), bigEndian);
    for (int table = 0; table < 2; ++table) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::string& s = table == 0 ? texts[i].first : texts[i].second;
            const std::size_t entry = 28 + 8 * n * static_cast<std::size_t>(table) + 8 * i;
            PutWord(out, entry, static_cast<std::uint32_t>(s.size()), bigEndian);
            PutWord(out, entry + 4, static_cast<std::uint32_t>(out.size()), bigEndian);
            out += s;
            out += '\0';
        }
    }
    return out;
}

const Texts kTexts = {
    {"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=1; plural=0;\n"},
    {"Cancel", "取消"},
    {"OK", "确定"},
    {"Untranslated", ""},
    {std::string("one fish\0many fish", 18), std::string("一条鱼\0多条鱼", 19)},
};

// Offsets of the sample's tables and of its second original ("Cancel") entry.
constexpr std::size_t kOriginals = 28;
constexpr std::size_t kTranslations = 28 + 8 * 5;
constexpr std::size_t kCancelEntry = kOriginals + 8;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MoCatalog, GivesItsTextsInEitherByteOrder)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const auto catalog = MoCatalog::Parse(MakeCatalog(kTexts, bigEndian));
        ASSERT_NE(catalog, nullptr);
        EXPECT_STREQ(catalog->Find("OK"), "确定");
        EXPECT_STREQ(catalog->Find("Cancel"), "取消");
        // A plural entry is found by its singular and gives its first form.
        EXPECT_STREQ(catalog->Find("one fish"), "一条鱼");
        // Empty translations, the header's empty key and unknown texts have no answer.
        EXPECT_EQ(catalog->Find("Untranslated"), nullptr);
        EXPECT_EQ(catalog->Find(""), nullptr);
        EXPECT_EQ(catalog->Find("OK "), nullptr);
        EXPECT_EQ(catalog->Size(), 3u);
    }
}

// The build's own zh_CN catalog, as msgfmt wrote it (with its hash table), reads whole; every cut of it is
// refused, since its last byte ends a string.
TEST(MoCatalog, ReadsTheBuiltCatalogAndRefusesEveryCutOfIt)
{
    const std::string bytes = ReadFile(std::string(AQ_CATALOG_DIR) + "/zh_CN/LC_MESSAGES/aquarium.mo");
    ASSERT_GT(bytes.size(), 1000u) << "no built catalog in " << AQ_CATALOG_DIR;
    const auto catalog = MoCatalog::Parse(bytes);
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(catalog->Find("OK"), "确定");
    EXPECT_STREQ(catalog->Find("Play sound"), "播放声音");
    EXPECT_GT(catalog->Size(), 100u);
    for (std::size_t size = 0; size < bytes.size(); size += size + 64 < bytes.size() ? 7 : 1) {
        EXPECT_EQ(MoCatalog::Parse(std::string_view(bytes).substr(0, size)), nullptr) << "cut at " << size;
    }
}

TEST(MoCatalog, RefusesADamagedCatalogWhole)
{
    const std::string good = MakeCatalog(kTexts);
    const std::uint32_t size = static_cast<std::uint32_t>(good.size());
    const std::size_t cancelOffset = WordAt(good, kCancelEntry + 4);
    struct Case {
        const char* what;
        std::size_t at;     // where a word is written
        std::uint32_t word; // the word written there
    } cases[] = {
        {"magic number", 0, 0x12345678u},
        {"major revision 2", 4, 0x00020000u},
        {"count past the file", 8, 0xFFFFFFFFu},
        {"originals' table past the end", 12, size - 8},
        {"translations' table at the end", 16, size},
        {"originals' table offset near 4 GB", 12, 0xFFFFFFF8u},
        {"string offset past the end", kCancelEntry + 4, size + 100},
        {"string offset near 4 GB", kCancelEntry + 4, 0xFFFFFFFFu},
        {"string length to the file's end", kCancelEntry, size - static_cast<std::uint32_t>(cancelOffset)},
        {"string length near 4 GB", kCancelEntry, 0xFFFFFFF0u},
        {"string length over its terminator", kCancelEntry, 7},
        {"translation offset past the end", kTranslations + 8 + 4, size},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        PutWord(bad, c.at, c.word);
        EXPECT_EQ(MoCatalog::Parse(bad), nullptr) << c.what;
    }

    // Texts that are no catalog's texts.
    const std::pair<const char*, Texts> textCases[] = {
        {"another character set", {{"", "Content-Type: text/plain; charset=ISO-8859-2\n"}, {"OK", "Dobrze"}}},
        {"a translation that is not UTF-8", {{"OK", "\xB3\xB9"}}},
        {"an overlong form", {{"OK", "\xC0\xAF"}}},
        {"a character cut at the end", {{"OK", "\xE7\xA1"}}},
        {"a surrogate", {{"OK", "\xED\xA0\x80"}}},
    };
    for (const auto& [what, texts] : textCases) {
        EXPECT_EQ(MoCatalog::Parse(MakeCatalog(texts)), nullptr) << what;
    }
    EXPECT_EQ(MoCatalog::Parse(""), nullptr);
    EXPECT_EQ(MoCatalog::Parse(std::string(MoCatalog::kMaxBytes + 1, '\0')), nullptr);
    // A header without a character set and revision 1 are read.
    std::string plain = MakeCatalog({{"", "Project-Id-Version: x\n"}, {"OK", "确定"}});
    PutWord(plain, 4, 0x00010001u);
    ASSERT_NE(MoCatalog::Parse(plain), nullptr);
    EXPECT_STREQ(MoCatalog::Parse(plain)->Find("OK"), "确定");
}

TEST(CatalogLanguages, FollowsGettextsVariablesThenTheInterfaceLanguages)
{
    using Names = std::vector<std::string>;
    const std::vector<std::string> chinese = {"zh-CN", "en-US"};
    struct Case {
        LanguageSources sources; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG, interface languages
        Names expected;
    } cases[] = {
        {{"", "", "", "zh_CN.UTF-8", {}}, {"zh_CN", "zh"}},
        {{"", "", "", "de_DE.UTF-8@euro", chinese}, {"de_DE", "de"}}, // the variable, not the interface
        {{"", "de_DE", "zh_CN", "en_US", {}}, {"de_DE", "de"}},       // LC_ALL first
        {{"", "", "zh_CN", "en_US", {}}, {"zh_CN", "zh"}},            // then LC_MESSAGES
        {{"de:zh_CN", "", "", "de_DE.UTF-8", {}}, {"de", "zh_CN", "zh"}},
        {{"zh_CN", "C.UTF-8", "", "", chinese}, {}}, // a C locale is English whatever LANGUAGE says
        {{"", "", "", "POSIX", chinese}, {}},
        {{"de:C:zh_CN", "", "", "de_DE", {}}, {"de"}}, // English from C on
        {{"", "", "", "", chinese}, {"zh_CN", "zh", "en_US", "en"}},
        {{"", "", "", "", {"zh-Hans-CN"}}, {"zh_CN", "zh"}},
        {{"", "", "", "", {"zh-Hans"}}, {"zh_CN", "zh"}},
        {{"", "", "", "", {"zh-Hant"}}, {"zh_TW", "zh"}},
        {{"", "", "", "", {"sr-Latn-rs", "es-419"}}, {"sr_RS", "sr", "es_419", "es"}},
        {{"pl", "", "", "", chinese}, {"pl"}}, // LANGUAGE alone, as Windows users set it
        {{"", "", "", "", {}}, {}},
        // Names that could leave the catalog folder, or are empty, are skipped.
        {{"../../x:zh_CN/..:zh_CN\\a::zh_CN", "", "", "de", {}}, {"zh_CN", "zh"}},
        {{"", "", "", "..\\..\\evil", chinese}, {}},
    };
    for (const Case& c : cases) {
        const LanguageSources& s = c.sources;
        EXPECT_EQ(CatalogLanguages(s), c.expected)
            << "LANGUAGE=" << s.language << " LC_ALL=" << s.lcAll << " LC_MESSAGES=" << s.lcMessages
            << " LANG=" << s.lang << " interface "
            << (s.userInterface.empty() ? "" : s.userInterface.front());
    }
}

} // namespace
