// The content tests after the program has run from the same build tree and rewritten the settings in its
// program folder, as a user's runs do: the saver saves the settings once its content is loaded, and the
// settings dialog's OK saves the light colour its preview moved on. The content tests compare with the
// generator's own folder, so they still pass.
#include "e2e/ChildProcess.h"
#include "host/SaverProcess.h"

#include "platform/x11/XTestInput.h"
#include "res/DialogTemplates.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kStartMs = 120000; // the content loads and the GL driver starts, under ASan on a busy machine
constexpr int kOk = 1;
constexpr WORD kSettingsDialog = 107;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Scale()
{
    const char* scale = std::getenv("GDK_SCALE");
    return scale != nullptr && std::atoi(scale) > 1 ? std::atoi(scale) : 1;
}

TEST(UsedTreeContentTest, ContentTestsPassAfterTheProgramRewroteItsSettingsInTheTree)
{
    AQ_REQUIRE_X_SERVER();
    const aq_test::TempFolder home;
    // The dialog in the language its template was laid out for keeps the template's geometry, which the
    // click on OK aims at.
    std::vector<std::string> environment{"LANGUAGE=zh_CN", "LC_ALL=zh_CN.UTF-8"};
    for (const auto& [name, value] : aq_test::UserEnvironment(home.Path())) {
        if (!value.empty()) {
            environment.push_back(name + "=" + value);
        }
    }
    {
        // The saver in its test window, with the options XScreenSaver's settings may give it.
        SaverProcess run({"/t", "--scene", "KelpForest", "--fish", "8", "--bubbles", "curtain"}, environment);
        ASSERT_TRUE(WaitFor(run, kStartMs, [&] {
            for (const TestWindowInfo& w : ListProcessWindows(run.Pid())) {
                if (w.mapped) {
                    return true;
                }
            }
            return false;
        })) << "the test window opens";
        WaitFor(run, 1500, [] { return false; }); // it draws a while
        run.Signal(SIGTERM);
        ASSERT_EQ(run.WaitExit(kStartMs), 0) << "SIGTERM ends the saver";
    }
    SaverProcess saver({"/c"}, environment);
    const int scale = Scale();
    const RECT client = DialogUnitsToPixels(0, 0, FindDialogTemplate(kSettingsDialog)->cx,
                                            FindDialogTemplate(kSettingsDialog)->cy);
    std::optional<TestWindowInfo> dialog;
    ASSERT_TRUE(WaitFor(saver, kStartMs, [&] {
        for (const TestWindowInfo& w : ListProcessWindows(saver.Pid())) {
            if (w.mapped && w.width == client.right * scale && w.height == client.bottom * scale) {
                dialog = w;
            }
        }
        return dialog.has_value();
    })) << "the settings dialog opens";
    // The preview runs a while, moving the light colour that OK saves.
    WaitFor(saver, 1500, [] { return false; });
    for (const DialogItem& item : FindDialogTemplate(kSettingsDialog)->items) {
        if (item.id == kOk) {
            const RECT r = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
            const int x = dialog->x + static_cast<int>(r.left + r.right) * scale / 2;
            const int y = dialog->y + static_cast<int>(r.top + r.bottom) * scale / 2;
            SynthesizePointerMove(x + 3, y + 3);
            SynthesizePointerMove(x, y);
            SynthesizeButton(1, true);
            SynthesizeButton(1, false);
        }
    }
    ASSERT_EQ(saver.WaitExit(kStartMs), 0) << "OK ends the settings mode";
    ASSERT_NE(ReadText(fs::path(AQ_PROGRAM_DIR) / "config.cfg"),
              ReadText(fs::path(AQ_CONTENT_DIR) / "config.cfg"))
        << "the run rewrote the program folder's settings";

    const aq_test::ChildResult content = aq_test::RunChild({AQ_CONTENT_TESTS}, {});
    EXPECT_EQ(content.status, 0) << content.output;
}

} // namespace
