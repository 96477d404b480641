// Device lists and device selection on scripted adapters: which modes are kept and in which order, which
// device type and mode each screen is created with, and what is tried when creation fails. Creations are
// made to fail, so the tests need no GL: the adapter source records every creation asked for.
#include "HostFixture.h"

#include <new>
#include <string>

namespace {

// While set, every allocation of an adapter record that may fail does.
bool g_failAdapterRecords = false;

} // namespace

// The test program's own allocation without exceptions, so an adapter record can be refused.
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    // The size is the only thing that tells an adapter record from other requests here, so any
    // type of exactly the same size would be refused too while the flag is set.
    if (g_failAdapterRecords && size == sizeof(AdapterInfo)) {
        return nullptr;
    }
    // The function is noexcept, so an escaping bad_alloc would end the program. Forwarding to the
    // ordinary operator new also keeps the memory compatible with the ordinary operator delete.
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using DeviceSelectionTest = HostFixture;

// Builds a short text such as "1024x768/22", where the number after the slash is the D3DFORMAT
// value, so a failed comparison prints something readable.
std::string Describe(const D3DPRESENT_PARAMETERS& p)
{
    return std::to_string(p.BackBufferWidth) + "x" + std::to_string(p.BackBufferHeight) + "/" +
           std::to_string(static_cast<int>(p.BackBufferFormat));
}

// Keeps the order in which creations were asked for, over all adapters. The adapter number is not
// part of the text, so the list suits tests with a single screen.
std::vector<std::string> Attempts(const FakeAdapterSource& source)
{
    std::vector<std::string> attempts;
    for (const auto& c : source.Creations()) {
        attempts.push_back(Describe(c.parameters));
    }
    return attempts;
}

// In these names the last part is the bit depth, while in the text it is the format value: 22 is
// D3DFMT_X8R8G8B8 and 23 is D3DFMT_R5G6B5.
const std::string k1024x768x32 = "1024x768/22";
const std::string k1024x768x16 = "1024x768/23";
const std::string k800x600x32 = "800x600/22";
const std::string k640x480x32 = "640x480/22";
const std::string k640x480x16 = "640x480/23";

// Unsorted on purpose for the filter: eight modes go in and five come out. 320 x 240 and 640 x 350
// are too small, and the second 800 x 600 differs only in its refresh rate.
std::vector<D3DDISPLAYMODE> UsualModes()
{
    return {
        Mode(800, 600), Mode(800, 600, D3DFMT_X8R8G8B8, 75), Mode(640, 480),  Mode(640, 480, D3DFMT_R5G6B5),
        Mode(320, 240), Mode(1024, 768, D3DFMT_R5G6B5),      Mode(1024, 768), Mode(640, 350)};
}

// A refused creation is still recorded, which is what Attempts reads afterwards. Install this
// before the devices are created, or the first attempts would not be refused.
void FailAll(FakeAdapterSource& source)
{
    source.FailCreations([](const FakeAdapterSource::Creation&) { return true; });
}

TEST_F(DeviceSelectionTest, ModesAreFilteredDeduplicatedAndSorted)
{
    AddScreen(RECT{0, 0, 1024, 768}, UsualModes(), true, true);
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    // ASSERT, because the next line dereferences the adapter and must not run without one.
    ASSERT_EQ(host.AdapterCount(), 1);
    const AdapterInfo& adapter = *host.Adapter(0);
    EXPECT_EQ(host.Monitor(0).adapterOrdinal, 0);
    EXPECT_EQ(adapter.monitorIndex, 0);
    EXPECT_TRUE(adapter.hasHal && adapter.halUsable && adapter.hasSw && adapter.swUsable);
    ASSERT_EQ(adapter.deviceTypeCount, 2);
    // Hardware comes before software when both are kept, so index 0 is hardware here. On a
    // software-only adapter index 0 is the software device.
    EXPECT_EQ(adapter.deviceTypes[0].type, D3DDEVTYPE_HAL);
    EXPECT_STREQ(adapter.deviceTypes[1].name, "SW");
    const DeviceTypeInfo& hal = adapter.deviceTypes[0];
    std::vector<std::string> modes;
    for (int i = 0; i < hal.modeCount; ++i) {
        const DisplayModeInfo& m = hal.modes[static_cast<std::size_t>(i)];
        modes.push_back(std::to_string(m.width) + "x" + std::to_string(m.height) + "/" +
                        std::to_string(static_cast<int>(m.format)));
        EXPECT_EQ(m.depthStencilFormat, D3DFMT_D16);
        // The hardware device gets hardware vertex processing on a pure device in each mode, while
        // the software device below is given software vertex processing.
        EXPECT_EQ(m.behaviourFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
    }
    // Nothing below 640 x 400; 800 x 600 at two refresh rates is one mode; 16 bits first within a size.
    EXPECT_EQ(modes,
              (std::vector<std::string>{k640x480x16, k640x480x32, k800x600x32, k1024x768x16, k1024x768x32}));
    EXPECT_EQ(hal.selectedMode, 0); // the first 640 x 480 in 16 bits
    EXPECT_TRUE(hal.canRenderWindowed);
    EXPECT_EQ(adapter.deviceTypes[1].modes[0].behaviourFlags, DWORD{D3DCREATE_SOFTWARE_VERTEXPROCESSING});
    // Setup has read the settings once and called nothing else that the host records.
    EXPECT_EQ(host.Take(), std::vector<std::string>{"LoadSettings"});
}

// Modes sort by width, then height, then colour depth. Height outranks depth, so 800 x 480 in 32
// bits comes before 800 x 600 in 16 bits.
TEST_F(DeviceSelectionTest, ModeOrderAndFallbackTable)
{
    const auto mode = [](UINT w, UINT h, D3DFORMAT f) { return DisplayModeInfo{w, h, f}; };
    EXPECT_LT(CompareModes(mode(640, 480, D3DFMT_X8R8G8B8), mode(800, 400, D3DFMT_X8R8G8B8)), 0);
    EXPECT_LT(CompareModes(mode(800, 480, D3DFMT_X8R8G8B8), mode(800, 600, D3DFMT_R5G6B5)), 0);
    // Two 16-bit formats still have a fixed order, X1R5G5B5 first. This is not the order of their
    // D3DFORMAT values, which are 24 and 23.
    EXPECT_LT(CompareModes(mode(800, 600, D3DFMT_X1R5G5B5), mode(800, 600, D3DFMT_R5G6B5)), 0);
    EXPECT_GT(CompareModes(mode(800, 600, D3DFMT_X8R8G8B8), mode(800, 600, D3DFMT_R5G6B5)), 0);
    EXPECT_EQ(CompareModes(mode(800, 600, D3DFMT_R5G6B5), mode(800, 600, D3DFMT_R5G6B5)), 0);

    // The order within a row's list matters, because the choice depends on which candidate was met
    // before. Some rows are therefore not in the sorted order that a real device list has.
    struct Case {
        const char* what;
        std::vector<DisplayModeInfo> modes;
        int current;
        int expected; // -1: no fallback
    };
    // In the first row index 2 is 1024 x 768 in 32 bits. It moves to index 1, the same size in 16
    // bits, although a smaller 32-bit mode exists. Only when that step is not available does a
    // smaller size come into question, and then the depth of the best candidate so far decides
    // whether the next one may replace it.
    const Case cases[] = {
        {"32-bit goes to the same size in 16 bits first",
         {mode(640, 480, D3DFMT_X8R8G8B8), mode(1024, 768, D3DFMT_R5G6B5), mode(1024, 768, D3DFMT_X8R8G8B8)},
         2,
         1},
        {"the largest smaller mode",
         {mode(640, 480, D3DFMT_R5G6B5), mode(800, 600, D3DFMT_R5G6B5), mode(1024, 768, D3DFMT_R5G6B5)},
         2,
         1},
        {"a smaller mode never replaces a 32-bit best",
         {mode(800, 600, D3DFMT_X8R8G8B8), mode(640, 480, D3DFMT_R5G6B5), mode(1024, 768, D3DFMT_R5G6B5)},
         2,
         0},
        {"a 32-bit mode replaces a 16-bit best even when smaller",
         {mode(800, 600, D3DFMT_R5G6B5), mode(640, 480, D3DFMT_A8R8G8B8), mode(1024, 768, D3DFMT_R5G6B5)},
         2,
         1},
        {"a larger mode replaces a 32-bit best",
         {mode(640, 480, D3DFMT_X8R8G8B8), mode(800, 600, D3DFMT_R5G6B5), mode(1024, 768, D3DFMT_R5G6B5)},
         2,
         1},
        {"nothing smaller", {mode(640, 480, D3DFMT_R5G6B5), mode(640, 480, D3DFMT_X8R8G8B8)}, 0, -1},
        {"16 bits does not go back to 32 of its size",
         {mode(640, 480, D3DFMT_R5G6B5), mode(640, 480, D3DFMT_X8R8G8B8)},
         0,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceTypeInfo type;
        type.modeCount = static_cast<int>(c.modes.size());
        // std::copy does not enlarge its target, so a row may not hold more modes than the device
        // type has room for.
        std::copy(c.modes.begin(), c.modes.end(), type.modes.begin());
        type.selectedMode = c.current;
        EXPECT_EQ(ChooseFallbackMode(type), c.expected >= 0);
        // A refusal must leave the selection as it was. Repeated calls then end at the last mode
        // instead of going round.
        EXPECT_EQ(type.selectedMode, c.expected >= 0 ? c.expected : c.current);
    }
}

// Each failure moves the selection once: 1024 x 768 goes from 32 to 16 bits, then to 800 x 600 in
// 32 bits. That size has no 16-bit mode, so 640 x 480 in 32 bits follows and then its 16-bit form.
// Nothing is left after that, which makes five attempts.
TEST_F(DeviceSelectionTest, FailedCreationsStepDownFrom32BitsTo16ThenToSmallerSizes)
{
    AddScreen(RECT{0, 0, 1024, 768}, UsualModes());
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    FailAll(*source_);
    host.CreateRenderUnits();
    EXPECT_EQ(Attempts(*source_),
              (std::vector<std::string>{k1024x768x32, k1024x768x16, k800x600x32, k640x480x32, k640x480x16}));
    // The first attempt stands for the settings that a full-screen device is created with; the
    // list above has already checked the sizes and formats.
    const FakeAdapterSource::Creation& first = source_->Creations().front();
    EXPECT_EQ(first.type, D3DDEVTYPE_HAL);
    EXPECT_FALSE(first.parameters.Windowed);
    EXPECT_EQ(first.parameters.SwapEffect, D3DSWAPEFFECT_DISCARD);
    // A full-screen device belongs to its own monitor's window, whereas a windowed one is given
    // the main window.
    EXPECT_EQ(first.parameters.hDeviceWindow, host.Monitor(0).window);
    EXPECT_EQ(first.parameters.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(first.parameters.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    // A unit whose device could not be made is not kept, and the failure remains readable as the
    // error code.
    EXPECT_EQ(host.RenderUnitCount(), 0);
    EXPECT_EQ(host.ErrorCode(), SAVER_E_CREATEDEVICEFAILED);
}

TEST_F(DeviceSelectionTest, ChosenModeIsUsedAndAVanishedOneFallsBackToTheDesktopSize)
{
    AddScreen(RECT{0, 0, 1024, 768}, UsualModes());
    AddScreen(RECT{1024, 0, 2048, 768}, UsualModes());
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    FailAll(*source_);
    // A choice is stored as width, height and format, not as an index, so it has to be looked up
    // in the mode list. 800 x 600 is found there; 1600 x 1200 on the second adapter is not, and
    // the screen's own 1024 x 768 is used.
    host.Adapter(0)->chosenWidth = 800;
    host.Adapter(0)->chosenHeight = 600;
    host.Adapter(0)->chosenFormat = D3DFMT_X8R8G8B8;
    host.Adapter(1)->chosenWidth = 1600;
    host.Adapter(1)->chosenHeight = 1200;
    host.Adapter(1)->chosenFormat = D3DFMT_X8R8G8B8;
    RenderUnit unit;
    unit.adapterOrdinal = 0;
    host.CreateFullScreenDevice(unit);
    unit.adapterOrdinal = 1;
    host.CreateFullScreenDevice(unit);
    const auto& creations = source_->Creations();
    ASSERT_GE(creations.size(), 2u);
    EXPECT_EQ(Describe(creations.front().parameters), k800x600x32);
    // The first adapter's fallback attempts come earlier in the same record, so the second
    // adapter's first creation has to be searched for.
    const auto second = std::find_if(creations.begin(), creations.end(),
                                     [](const FakeAdapterSource::Creation& c) { return c.adapter == 1; });
    ASSERT_NE(second, creations.end());
    EXPECT_EQ(Describe(second->parameters), k1024x768x32);
}

// On a 1920 x 1080 desktop the software device starts at 1280 x 720 in 32 bits and passes over the
// taller 1280 x 1024. The hardware device with the same modes starts at 1920 x 1080.
TEST_F(DeviceSelectionTest, SoftwareDevicesDefaultToAtMost1280x720AndHardwareToTheDesktop)
{
    const std::vector<D3DDISPLAYMODE> modes{Mode(640, 480), Mode(1280, 720, D3DFMT_R5G6B5), Mode(1280, 720),
                                            Mode(1280, 1024), Mode(1920, 1080)};
    AddScreen(RECT{0, 0, 1920, 1080}, modes, false, true);
    AddScreen(RECT{1920, 0, 3840, 1080}, modes, true, false);
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    FailAll(*source_);
    // The unit keeps its default ordinal, which this test relies on to be adapter 0, the
    // software-only screen.
    RenderUnit unit;
    host.CreateFullScreenDevice(unit);
    ASSERT_FALSE(source_->Creations().empty());
    EXPECT_EQ(source_->Creations().front().type, D3DDEVTYPE_SW);
    EXPECT_EQ(Describe(source_->Creations().front().parameters), "1280x720/22");
    unit.adapterOrdinal = 1;
    // The record keeps growing, so its size before the call is the index of the next call's first
    // attempt.
    const std::size_t before = source_->Creations().size();
    host.CreateFullScreenDevice(unit);
    EXPECT_EQ(Describe(source_->Creations()[before].parameters), "1920x1080/22");
    // A mode the user chose wins on a software device too.
    host.Adapter(0)->chosenWidth = 1920;
    host.Adapter(0)->chosenHeight = 1080;
    host.Adapter(0)->chosenFormat = D3DFMT_X8R8G8B8;
    unit.adapterOrdinal = 0;
    const std::size_t chosen = source_->Creations().size();
    host.CreateFullScreenDevice(unit);
    EXPECT_EQ(Describe(source_->Creations()[chosen].parameters), "1920x1080/22");
}

TEST_F(DeviceSelectionTest, ScreensWithoutAUsableDeviceStayBlackWithoutAnError)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(320, 240), Mode(600, 400)}); // too small: no device type kept
    AddScreen(RECT{1024, 0, 2048, 768}, UsualModes(), true, false);     // hardware disabled, no software
    AddScreen(RECT{2048, 0, 3072, 768}, UsualModes(), true, true);      // hardware disabled, software used
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    EXPECT_EQ(host.Adapter(0)->deviceTypeCount, 0);
    // The adapter does have hardware, but without a large enough mode it is not usable. The two
    // flags are separate so that the settings dialog can explain the difference.
    EXPECT_TRUE(host.Adapter(0)->hasHal);
    EXPECT_FALSE(host.Adapter(0)->halUsable);
    // Set after setup and before the units are created, since creation reads the flag to choose
    // the device type.
    host.Adapter(1)->disableHardware = true;
    host.Adapter(2)->disableHardware = true;
    FailAll(*source_);
    host.CreateRenderUnits();
    // Creation itself marks the screen black once no device type is left for it. The third screen
    // still has software and is not marked.
    EXPECT_TRUE(host.Adapter(1)->leaveBlack);
    EXPECT_FALSE(host.Adapter(2)->leaveBlack);
    ASSERT_FALSE(source_->Creations().empty());
    // Neither of the first two screens may lead to a creation, not even one that fails.
    for (const auto& c : source_->Creations()) {
        EXPECT_EQ(c.adapter, 2u);
        EXPECT_EQ(c.type, D3DDEVTYPE_SW);
    }
}

TEST_F(DeviceSelectionTest, WindowedDevicesTakeTheWindowsSizeAndTheBestAdapter)
{
    AddScreen(RECT{0, 0, 1024, 768}, UsualModes(), false, true);
    AddScreen(RECT{1024, 0, 2048, 768}, UsualModes(), true, true);
    TestHost& host = SetUpHost(SaverMode::WindowedTest);
    EXPECT_EQ(host.PickBestAdapter(), 1); // the first with hardware
    FailAll(*source_);
    host.CreateRenderUnits();
    // A window has no mode to step down to, so one failure ends the attempt, unlike the
    // full-screen chain.
    ASSERT_EQ(source_->Creations().size(), 1u); // no fallback for windows
    const FakeAdapterSource::Creation& c = source_->Creations().front();
    EXPECT_EQ(c.adapter, 1u);
    EXPECT_EQ(c.type, D3DDEVTYPE_HAL);
    EXPECT_TRUE(c.parameters.Windowed);
    // Direct3D reads a zero width and height in windowed mode as the size of the window's client
    // area.
    EXPECT_EQ(c.parameters.BackBufferWidth, 0u);
    EXPECT_EQ(c.parameters.BackBufferHeight, 0u);
    EXPECT_EQ(c.parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(c.parameters.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(c.parameters.hDeviceWindow, host.MainWindow());
    EXPECT_EQ(host.ErrorCode(), SAVER_E_CREATEDEVICEFAILED);

    // Called directly this time, to show that disabling hardware moves the selection to index 1,
    // the software device, in the adapter's record.
    host.Adapter(1)->disableHardware = true;
    RenderUnit unit;
    unit.adapterOrdinal = 1;
    host.CreateWindowedDevice(unit);
    EXPECT_EQ(source_->Creations().back().type, D3DDEVTYPE_SW);
    EXPECT_EQ(host.Adapter(1)->selectedDeviceType, 1);
}

// The third screen has hardware but only a 320 x 200 mode, so it is out. Among software screens
// the last one wins, giving 1, whereas among hardware screens the first does.
TEST_F(DeviceSelectionTest, PickBestAdapterTakesTheLastSoftwareScreenWithoutHardware)
{
    AddScreen(RECT{0, 0, 1024, 768}, UsualModes(), false, true);
    AddScreen(RECT{1024, 0, 2048, 768}, UsualModes(), false, true);
    AddScreen(RECT{2048, 0, 3072, 768}, {Mode(320, 200)}, true, true);
    TestHost& host = SetUpHost(SaverMode::WindowedTest);
    EXPECT_EQ(host.PickBestAdapter(), 1);
}

TEST_F(DeviceSelectionTest, ConfigureShowsNoCompatibleDeviceInsteadOfTheDialog)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(320, 240)});
    TestHost& host = SetUpHost(SaverMode::Configure);
    host.SetWindowTitle("Korvessa");
    EXPECT_EQ(host.ErrorCode(), SAVER_E_NOCOMPATIBLEDEVICES);
    // Run returns S_OK although setup failed: the failure has been told to the user in the message
    // box, whose caption is the window title.
    EXPECT_EQ(host.Run(), S_OK);
    ASSERT_EQ(FakeMessageBoxes().shown.size(), 1u);
    EXPECT_EQ(FakeMessageBoxes().shown[0].text, "No compatible graphics device was found.");
    EXPECT_EQ(FakeMessageBoxes().shown[0].caption, "Korvessa");
    EXPECT_EQ(FakeMessageBoxes().shown[0].icon, MessageBoxIcon::Error);
    EXPECT_EQ(host.Take(), std::vector<std::string>{}); // neither settings nor dialog
    // Direct3D and the adapter records are gone by now, so neither may be used after such a
    // failure.
    EXPECT_EQ(host.Direct3D(), nullptr);
    EXPECT_EQ(host.AdapterCount(), 0);
}

TEST_F(DeviceSelectionTest, ASettingsDialogThatCannotBeShownIsReported)
{
    AddScreen(RECT{0, 0, 1024, 768}, UsualModes());
    TestHost& host = SetUpHost(SaverMode::Configure);
    host.failing.insert("ShowSettingsDialog");
    // Discards the LoadSettings entry made by setup, so that the later comparison sees only what
    // Run does.
    host.Take();
    EXPECT_EQ(host.Run(), S_OK);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"ShowSettingsDialog"});
    ASSERT_EQ(FakeMessageBoxes().shown.size(), 1u) << "not a silent end";
    EXPECT_EQ(FakeMessageBoxes().shown[0].text, "The screen saver met a problem it could not name.");
}

TEST_F(DeviceSelectionTest, AnAdapterRecordThatCannotBeMadeIsOutOfMemory)
{
    AddScreen(RECT{0, 0, 1024, 768}, UsualModes());
    // MakeHost leaves out the setup, so the flag can be raised around that one call and lowered
    // before anything else allocates.
    TestHost& host = MakeHost(SaverMode::Configure);
    g_failAdapterRecords = true;
    host.Setup(nullptr);
    g_failAdapterRecords = false;
    EXPECT_EQ(host.ErrorCode(), E_OUTOFMEMORY);
    EXPECT_EQ(host.AdapterCount(), 0);
    EXPECT_EQ(host.Take(), std::vector<std::string>{}); // no settings are read
    // The stored error turns into its own text here, not into the general one for errors without a
    // name.
    host.Run();
    ASSERT_EQ(FakeMessageBoxes().shown.size(), 1u);
    EXPECT_EQ(FakeMessageBoxes().shown[0].text, "Not enough memory.");
}

// The lookup fills the buffer in both cases, and its result tells whether the text is specific. An
// error without an entry gives false and the general sentence, so a caller can show the buffer
// either way. A host that was never set up is enough for this.
TEST_F(DeviceSelectionTest, ErrorTextsComeFromTheStringTable)
{
    TestHost host;
    char text[512];
    EXPECT_TRUE(host.LookupErrorText(SAVER_E_NOPREVIEW, text, sizeof text));
    EXPECT_STREQ(text, "No preview available");
    EXPECT_TRUE(host.LookupErrorText(D3DERR_OUTOFVIDEOMEMORY, text, sizeof text));
    EXPECT_STREQ(text, "Not enough video memory.");
    EXPECT_FALSE(host.LookupErrorText(SAVER_E_INITDEVICEOBJECTSFAILED, text, sizeof text));
    EXPECT_STREQ(text, "The screen saver met a problem it could not name.");
    EXPECT_FALSE(host.LookupErrorText(E_FAIL, text, sizeof text));
}

} // namespace
