// The display-settings dialog on fake screens and the fake dialog manager: which dialog opens, what the
// controls show per monitor, what the user's changes do to the adapter records, Cancel after several tabs,
// and the verdict and explanation tables.
#include "HostFixture.h"

#include "host/DisplaySettings.h"
#include "res/StringTable.h"

#include "platform/fakedialog/FakeDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

// Adds a fake dialog manager and a recording message box to the host fixture. A test describes its
// screens, sets up the host, and passes Show a script that plays the user while the dialog is
// open.
class DisplaySettingsTest : public HostFixture {
protected:
    void SetUp() override
    {
        // The base goes first, so that the two installations below are the ones in force when the
        // test runs.
        HostFixture::SetUp();
        InstallDialogBackend(std::make_unique<FakeDialogBackend>());
        auto boxes = std::make_unique<RecordingMessageBoxPresenter>();
        // The pointer is taken before ownership moves to the installer. It is borrowed and stays
        // valid only as long as this presenter is installed.
        boxes_ = boxes.get();
        InstallMessageBoxPresenter(std::move(boxes));
    }

    // The script must be registered before the dialog opens, because ShowDisplaySettings returns
    // only when the dialog has closed. The script therefore runs inside that call and may hold
    // references to the test's locals.
    INT_PTR Show(WORD templateId, FakeDialogBackend::Script user)
    {
        FakeDialogs().WhenOpened(templateId, std::move(user));
        const INT_PTR result = host_->ShowDisplaySettings(nullptr);
        // Checks which of the two dialogs was chosen, which the script alone would not reveal.
        EXPECT_EQ(FakeDialogs().opened.back().templateId, templateId);
        EXPECT_FALSE(FakeDialogs().opened.back().abandoned);
        return result;
    }

    // Goes through the monitor's adapter ordinal, since monitors and adapters are numbered
    // separately. The monitor must have an adapter.
    AdapterInfo& AdapterOf(int monitor) { return *host_->Adapter(host_->Monitor(monitor).adapterOrdinal); }

    // The id must exist in the table: the lookup can give null, and a std::string cannot be built
    // from that.
    static std::string Text(UINT id) { return FindResourceString(id); }

    RecordingMessageBoxPresenter* boxes_ = nullptr;
};

TEST_F(DisplaySettingsTest, TabsShowEachMonitorAndChangesApplyToItsRecord)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768), Mode(800, 600), Mode(800, 600, D3DFMT_R5G6B5)});
    AddScreen(RECT{1024, 0, 2048, 768}, {Mode(1024, 768), Mode(640, 480)}, false, true);
    TestHost& host = SetUpHost(SaverMode::Configure);
    ASSERT_EQ(host.AdapterCount(), 2);
    // Stored before the dialog opens, so the list has to find and select the matching entry by
    // itself.
    AdapterOf(0).chosenWidth = 800;
    AdapterOf(0).chosenHeight = 600;
    AdapterOf(0).chosenFormat = D3DFMT_X8R8G8B8;

    // The checks in the script run with the dialog still open. They show that each change reaches
    // the adapter record at once and does not wait for OK.
    const INT_PTR result = Show(kMultiMonitorDisplayDialogId, [&](Dialog& d) {
        EXPECT_EQ(d.Control(kDisplayTabs).items, (Items{"Monitor 1", "Monitor 2"}));
        EXPECT_EQ(d.Control(kDisplayTabs).selection, 0);
        EXPECT_EQ(d.Control(kDisplayAdapterName).text, host.Monitor(0).adapterDescription.data());
        EXPECT_EQ(d.Control(kDisplayVerdict).text, Text(2210));
        EXPECT_TRUE(d.Control(kDisplayDisableHardware).enabled);
        EXPECT_EQ(d.Control(kDisplayShowSaver).check, BST_CHECKED);
        EXPECT_EQ(d.Control(kDisplayAllScreensSame).check, BST_UNCHECKED);
        // The modes in list order, 16 bits for the 16-bit format, the stored choice selected.
        const ControlState& modes = d.Control(kDisplayModeList);
        const DeviceTypeInfo& type = AdapterOf(0).deviceTypes[0];
        // One entry more than there are modes, because Automatic comes first. ASSERT leaves only
        // the script, not the whole test.
        ASSERT_EQ(modes.items.size(), static_cast<std::size_t>(type.modeCount) + 1);
        EXPECT_EQ(modes.items[0], "Automatic");
        EXPECT_EQ(modes.itemData[0], -1);
        for (int i = 0; i < type.modeCount; ++i) {
            const DisplayModeInfo& m = type.modes[static_cast<std::size_t>(i)];
            const int bits = m.format == D3DFMT_R5G6B5 ? 16 : 32;
            EXPECT_EQ(modes.items[static_cast<std::size_t>(i) + 1], std::to_string(m.width) + " × " +
                                                                        std::to_string(m.height) + ", " +
                                                                        std::to_string(bits) + "-bit colour");
            // The item data holds the mode index, one less than the position: entry 1 carries 0.
            // Automatic carries -1, which is no index.
            EXPECT_EQ(modes.itemData[static_cast<std::size_t>(i) + 1], i);
        }
        const DisplayModeInfo& shown = type.modes[static_cast<std::size_t>(modes.itemData[modes.selection])];
        EXPECT_EQ(shown.width, 800u);
        EXPECT_EQ(shown.format, D3DFMT_X8R8G8B8);

        d.Select(kDisplayModeList, 0); // automatic
        // Automatic is stored as zero in all three fields, the same as a record in which nothing
        // was chosen.
        EXPECT_EQ(AdapterOf(0).chosenWidth, 0u);
        EXPECT_EQ(AdapterOf(0).chosenHeight, 0u);
        EXPECT_EQ(AdapterOf(0).chosenFormat, 0u);
        d.Click(kDisplayDisableHardware);
        EXPECT_TRUE(AdapterOf(0).disableHardware);
        // With hardware off and no software device, nothing can draw. The dialog then shows the
        // black choice and locks the mode list, and the second click on the box undoes all of
        // this.
        EXPECT_EQ(d.Control(kDisplayVerdict).text, Text(2212)) << "no software device on this adapter";
        EXPECT_FALSE(d.Control(kDisplayShowSaver).enabled);
        EXPECT_EQ(d.Control(kDisplayLeaveBlack).check, BST_CHECKED);
        EXPECT_FALSE(d.Control(kDisplayModeList).enabled);
        d.Click(kDisplayDisableHardware);
        EXPECT_FALSE(AdapterOf(0).disableHardware);
        EXPECT_TRUE(d.Control(kDisplayModeList).enabled);

        // The software-only monitor: no hardware check box, the software verdict, its own modes.
        d.Select(kDisplayTabs, 1);
        EXPECT_EQ(d.Control(kDisplayVerdict).text, Text(2211));
        EXPECT_FALSE(d.Control(kDisplayDisableHardware).enabled);
        EXPECT_EQ(d.Control(kDisplayDisableHardware).check, BST_UNCHECKED);
        EXPECT_EQ(d.Control(kDisplayModeList).selection, 0);
        d.Select(kDisplayModeList, 1);
        // Entry 1 is mode 0. This adapter has no hardware, so its first device type is the
        // software one.
        const DisplayModeInfo& first = AdapterOf(1).deviceTypes[0].modes[0];
        EXPECT_EQ(AdapterOf(1).chosenWidth, first.width);
        EXPECT_EQ(AdapterOf(1).chosenHeight, first.height);
        EXPECT_EQ(AdapterOf(1).chosenFormat, static_cast<UINT>(first.format));
        d.Click(kDisplayLeaveBlack);
        EXPECT_TRUE(AdapterOf(1).leaveBlack);
        for (int id : {kDisplayModeList, kDisplayModeLabel, kDisplayModeGroup, kDisplayModeHint}) {
            EXPECT_FALSE(d.Control(id).enabled) << id;
        }
        // This choice belongs to the host and not to a monitor, so it is the same on each tab.
        d.Click(kDisplayAllScreensSame);
        EXPECT_TRUE(host.AllScreensSame());

        // Back on the first tab its own settings show again.
        d.Select(kDisplayTabs, 0);
        EXPECT_EQ(d.Control(kDisplayShowSaver).check, BST_CHECKED);
        EXPECT_TRUE(d.Control(kDisplayModeList).enabled);
        // The first tab shows Automatic, as chosen earlier in this session, and not the 800 x 600
        // it was opened with.
        EXPECT_EQ(d.Control(kDisplayModeList).selection, 0);
        d.PressEnter();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(AdapterOf(0).chosenWidth, 0u);
    EXPECT_TRUE(AdapterOf(1).leaveBlack);
    // Leaving a monitor black does not erase its mode, so the choice is still there when the
    // monitor is shown again.
    EXPECT_NE(AdapterOf(1).chosenWidth, 0u);
    EXPECT_TRUE(host.AllScreensSame());
}

TEST_F(DisplaySettingsTest, CancelAfterSeveralTabsRestoresEveryMonitor)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768), Mode(800, 600)});
    AddScreen(RECT{1024, 0, 2048, 768}, {Mode(1024, 768), Mode(640, 480)});
    AddScreen(RECT{2048, 0, 3072, 768}, {Mode(1024, 768)}, true, true);
    TestHost& host = SetUpHost(SaverMode::Configure);
    // The three monitors start in different states: plain, black, and hardware off with a stored
    // mode. A restore that used defaults or mixed up the records would be noticed.
    AdapterOf(1).leaveBlack = true;
    AdapterOf(2).disableHardware = true;
    AdapterOf(2).chosenWidth = 1024;
    AdapterOf(2).chosenHeight = 768;
    AdapterOf(2).chosenFormat = D3DFMT_X8R8G8B8;

    const INT_PTR result = Show(kMultiMonitorDisplayDialogId, [&](Dialog& d) {
        d.Click(kDisplayDisableHardware);
        d.Select(kDisplayModeList, 1);
        d.Select(kDisplayTabs, 1);
        EXPECT_EQ(d.Control(kDisplayLeaveBlack).check, BST_CHECKED);
        d.Click(kDisplayShowSaver);
        d.Select(kDisplayModeList, 2);
        d.Select(kDisplayTabs, 2);
        EXPECT_EQ(d.Control(kDisplayDisableHardware).check, BST_CHECKED);
        EXPECT_EQ(d.Control(kDisplayVerdict).text, Text(2211));
        d.Click(kDisplayDisableHardware);
        d.Select(kDisplayModeList, 0);
        d.Click(kDisplayAllScreensSame);
        // Proves that the records really have changed before Escape, so the checks after the
        // dialog test a true restore.
        EXPECT_TRUE(AdapterOf(0).disableHardware);
        EXPECT_FALSE(AdapterOf(1).leaveBlack);
        d.PressEscape();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(AdapterOf(0).disableHardware);
    EXPECT_EQ(AdapterOf(0).chosenWidth, 0u);
    EXPECT_TRUE(AdapterOf(1).leaveBlack);
    EXPECT_EQ(AdapterOf(1).chosenWidth, 0u);
    EXPECT_TRUE(AdapterOf(2).disableHardware);
    EXPECT_EQ(AdapterOf(2).chosenWidth, 1024u);
    EXPECT_EQ(AdapterOf(2).chosenHeight, 768u);
    EXPECT_EQ(AdapterOf(2).chosenFormat, static_cast<UINT>(D3DFMT_X8R8G8B8));
    // The host's own setting is restored together with the monitors' records.
    EXPECT_FALSE(host.AllScreensSame());
}

// The number of adapters picks the dialog, not the number of monitors: two monitors with one
// adapter still get the single-monitor form.
TEST_F(DisplaySettingsTest, OneAdapterUsesTheSingleMonitorDialogEvenWithSeveralMonitors)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768), Mode(800, 600)});
    FakeMonitors().AddMonitor(RECT{1024, 0, 2048, 768}); // a monitor no adapter drives
    TestHost& host = SetUpHost(SaverMode::Configure);
    ASSERT_EQ(host.MonitorCount(), 2);
    ASSERT_EQ(host.AdapterCount(), 1);
    AdapterOf(0).leaveBlack = true; // stored, but this dialog has no button for it

    const INT_PTR result = Show(kSingleMonitorDisplayDialogId, [&](Dialog& d) {
        // The stored black setting does not affect this dialog: the verdict is still hardware and
        // the modes can be chosen. It also survives OK, as checked below.
        EXPECT_EQ(d.Control(kDisplayVerdict).text, Text(2210));
        EXPECT_TRUE(d.Control(kDisplayModeList).enabled);
        d.Select(kDisplayModeList, 1);
        EXPECT_NE(AdapterOf(0).chosenWidth, 0u);
        // Help is asked for twice, before and after hardware is switched off, because its text
        // follows the current state of the record: first 2200, then 2209.
        d.Click(kDisplayHelp);
        d.Click(kDisplayDisableHardware);
        d.Click(kDisplayHelp);
        d.PressEnter();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(AdapterOf(0).disableHardware);
    EXPECT_TRUE(AdapterOf(0).leaveBlack);
    ASSERT_EQ(boxes_->shown.size(), 2u);
    EXPECT_EQ(boxes_->shown[0].text, Text(2200));
    EXPECT_EQ(boxes_->shown[0].caption, host.Monitor(0).adapterDescription.data());
    EXPECT_EQ(boxes_->shown[0].icon, MessageBoxIcon::Information);
    EXPECT_EQ(boxes_->shown[1].text, Text(2209));
}

// There are three verdicts: 2210 for hardware, 2211 for software and 2212 for nothing usable. The
// explanation is finer and says why, so several explanations share one verdict.
TEST(RenderingVerdictTest, ExplanationAndVerdictFollowTheAdapterFlags)
{
    struct Case {
        bool hasHal, disableHardware, halUsable, hasSw, swUsable;
        UINT explanation, verdict;
    };
    // In the third row hardware exists but is unusable while software works, giving 2201 and 2211.
    // Switching hardware off counts only where there is some: the row with the flag set but no
    // hardware gives 2205, not 2208.
    const Case cases[] = {
        {true, false, true, false, false, 2200, 2210},  {true, false, true, true, true, 2200, 2210},
        {true, false, false, true, true, 2201, 2211},   {true, false, false, true, false, 2202, 2212},
        {true, false, false, false, false, 2203, 2212}, {false, false, false, true, true, 2204, 2211},
        {false, true, false, true, false, 2205, 2212},  {false, false, false, false, false, 2206, 2212},
        {true, true, true, true, true, 2207, 2211},     {true, true, true, true, false, 2208, 2212},
        {true, true, false, false, false, 2209, 2212},
    };
    for (const Case& c : cases) {
        AdapterInfo a;
        a.hasHal = c.hasHal;
        a.disableHardware = c.disableHardware;
        a.halUsable = c.halUsable;
        a.hasSw = c.hasSw;
        a.swUsable = c.swUsable;
        SCOPED_TRACE(c.explanation);
        EXPECT_EQ(RenderingExplanationId(&a, true), c.explanation);
        EXPECT_EQ(RenderingVerdictId(&a), c.verdict);
        // Without a monitor handle the flags are not considered, and the answer is 2206 for each
        // row.
        EXPECT_EQ(RenderingExplanationId(&a, false), 2206u) << "a monitor without a handle";
        EXPECT_NE(FindResourceString(c.explanation), nullptr);
    }
    // A null adapter is accepted and treated like one with no device at all.
    EXPECT_EQ(RenderingExplanationId(nullptr, true), 2206u);
    EXPECT_EQ(RenderingVerdictId(nullptr), 2212u);
}

// Numbers are put in from left to right, and the text around them, Chinese included, is kept as it
// is. When the numbers run out, the remaining %d stays in the text, and %s is not a placeholder
// here.
TEST(FormatNumbersTest, ReplacesEachPlaceholderInTurn)
{
    EXPECT_EQ(FormatNumbers("%d ×%d, %d 位色", {800, 600, 32}), "800 ×600, 32 位色");
    EXPECT_EQ(FormatNumbers("显示器 %d", {3}), "显示器 3");
    EXPECT_EQ(FormatNumbers("%d %d %s", {1}), "1 %d %s");
}

} // namespace
