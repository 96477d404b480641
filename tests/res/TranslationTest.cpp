// The interface texts follow the locale as gettext chooses it: English without a catalog for the language,
// the zh_CN catalog's texts (the program's first texts, byte for byte) under zh_CN, in the string table and
// in the dialogs built from the templates.
#include "platform/Translation.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "platform/core/WindowSystem.h"
#include "platform/fakedialog/FakeDialogs.h"
#include "res/StringTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Shown {
    std::string product;    // string table 1
    std::string noOpenGl;   // 2101
    std::string okButton;   // dialog 107, control 1
    std::string soundCheck; // dialog 107, control 1073
    std::string title;      // dialog 201
    std::string hidden;     // dialog 201's hidden format 2016
    std::string volumeTip;  // dialog 107, the tooltip of control 1071
};

INT_PTR CloseOnCancel(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

std::string ControlText(Dialog& d, int id)
{
    return d.Control(id).text;
}

Shown ShownTexts()
{
    Shown shown;
    shown.product = FindResourceString(1);
    shown.noOpenGl = FindResourceString(2101);
    FakeDialogs().WhenOpened(107, [&](Dialog& d) {
        shown.okButton = ControlText(d, IDOK);
        shown.soundCheck = ControlText(d, 1073);
        shown.volumeTip = d.Control(1071).tooltip;
        d.PressEscape();
    });
    DialogBoxParam(nullptr, MAKEINTRESOURCE(107), nullptr, CloseOnCancel, 0);
    FakeDialogs().WhenOpened(201, [&](Dialog& d) {
        shown.title = FindWindowRecord(d.Handle())->title;
        shown.hidden = ControlText(d, 2016);
        d.PressEscape();
    });
    DialogBoxParam(nullptr, MAKEINTRESOURCE(201), nullptr, CloseOnCancel, 0);
    return shown;
}

const Shown kEnglish{
    "Aquarium",
    "No OpenGL 3.3 context could be made for the screen saver. Install an OpenGL 3.3 driver: "
    "the Mesa drivers (Debian package libgl1-mesa-dri) or your graphics card's own.",
    "OK",
    "Play sound",
    "Display Settings",
    "%d × %d, %d-bit colour",
    "Volume of the ambient sound"};
const Shown kChinese{"Korvessa",      "Direct3D 8.0 不能初始化，请更新 DirectX 到最新版本。",
                     "确定",          "播放声音",
                     "显示设置",      "%d ×%d, %d 位色",
                     "环境声音的音量"};

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallDialogBackend(std::make_unique<FakeDialogBackend>());
        for (const char* name : {"zh_CN.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "C.UTF-8"}) {
            if (std::setlocale(LC_MESSAGES, name) == nullptr) {
                AQ_SKIP_WITHOUT(std::string("needs the locale ") + name + " (scripts/setup.sh makes it)");
            }
        }
    }

    void TearDown() override
    {
        for (const char* variable : kVariables) {
            ::unsetenv(variable);
        }
        SetUpTranslations(AQ_CATALOG_DIR);
    }

    // Sets the four variables gettext reads (an empty value unsets one) and chooses the language again.
    static void UseEnvironment(const std::array<const char*, 4>& values)
    {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            if (values[i][0] == '\0') {
                ::unsetenv(kVariables[i]);
            } else {
                ::setenv(kVariables[i], values[i], 1);
            }
        }
        SetUpTranslations(AQ_CATALOG_DIR);
    }

    static constexpr std::array<const char*, 4> kVariables = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
};

TEST_F(TranslationTest, TextsFollowTheLocaleAsGettextChoosesIt)
{
    struct Case {
        std::array<const char*, 4> environment; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const Shown* expected;
    } cases[] = {
        {{"", "", "", "C.UTF-8"}, &kEnglish},
        {{"", "", "", "en_US.UTF-8"}, &kEnglish},
        {{"", "", "", "zh_CN.UTF-8"}, &kChinese},
        {{"", "", "", "de_DE.UTF-8"}, &kEnglish},            // no German catalog
        {{"de:zh_CN", "", "", "de_DE.UTF-8"}, &kChinese},    // LANGUAGE's list, first catalog found
        {{"", "de_DE.UTF-8", "", "zh_CN.UTF-8"}, &kEnglish}, // LC_ALL over LANG
        {{"", "", "zh_CN.UTF-8", "en_US.UTF-8"}, &kChinese}, // LC_MESSAGES over LANG
        {{"", "", "", ""}, &kEnglish},
    };
    for (const Case& c : cases) {
        UseEnvironment(c.environment);
        const Shown shown = ShownTexts();
        const std::string where = std::string("LANGUAGE=") + c.environment[0] +
                                  " LC_ALL=" + c.environment[1] + " LC_MESSAGES=" + c.environment[2] +
                                  " LANG=" + c.environment[3];
        EXPECT_EQ(shown.product, c.expected->product) << where;
        EXPECT_EQ(shown.noOpenGl, c.expected->noOpenGl) << where;
        EXPECT_EQ(shown.okButton, c.expected->okButton) << where;
        EXPECT_EQ(shown.soundCheck, c.expected->soundCheck) << where;
        EXPECT_EQ(shown.title, c.expected->title) << where;
        EXPECT_EQ(shown.hidden, c.expected->hidden) << where;
        EXPECT_EQ(shown.volumeTip, c.expected->volumeTip) << where;
    }
}

// A text added to a template without its entry in the zh_CN catalog would show in English there.
TEST_F(TranslationTest, EveryTemplateTextAndTooltipHasAChineseText)
{
    UseEnvironment({"", "", "", "zh_CN.UTF-8"});
    auto english = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    };
    for (WORD id : {WORD{107}, WORD{117}, WORD{200}, WORD{201}}) {
        const DialogTemplate* t = FindDialogTemplate(id);
        ASSERT_NE(t, nullptr);
        std::vector<std::string_view> texts{t->title};
        for (const DialogItem& item : t->items) {
            texts.push_back(item.text);
        }
        for (const DialogTooltip& tip : t->tooltips) {
            texts.push_back(tip.text);
        }
        for (std::string_view text : texts) {
            const std::string key(text);
            if (english(text)) {
                EXPECT_NE(std::string(Translate(key.c_str())), key) << "dialog " << id;
            }
        }
    }
}

TEST_F(TranslationTest, ChineseTextsKeepTheirBytesAndCutBetweenCharacters)
{
    UseEnvironment({"", "", "", "zh_CN.UTF-8"});
    char buffer[512];
    LoadString(nullptr, 2206, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer).substr(std::strlen(buffer) - 2), "  "); // the entry's two trailing spaces
    // "内存不足。" is five 3-byte characters; a buffer of 8 holds two of them.
    EXPECT_EQ(LoadString(nullptr, 2110, buffer, 8), 6);
    EXPECT_STREQ(buffer, "内存");
    // A Chinese locale with another character set still gets UTF-8, which every consumer of the texts reads.
    EXPECT_STREQ(Translate("OK"), "确定");
}

TEST(FormatText, FillsEachPlaceInTurn)
{
    EXPECT_EQ(FormatText("%s was not added: %s holds no %s.", {"A", "b.fish", "A/"}),
              "A was not added: b.fish holds no A/.");
    EXPECT_EQ(FormatText("100%% of %s, %d", {"x"}), "100% of x, %d");
    EXPECT_EQ(FormatText("%s and %s", {"one"}), "one and ");
    EXPECT_EQ(FormatText("trailing %", {}), "trailing %");
}

} // namespace
