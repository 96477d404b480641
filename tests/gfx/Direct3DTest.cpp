// The Direct3D object's adapter, mode, format and capability answers over a scripted adapter source, and
// device creation through it.
#include "GfxTestSupport.h"
#include "platform/fakegfx/FakeAdapterSource.h"

namespace {

// The arguments put the format before the refresh rate so that the rate can default to 60, while
// D3DDISPLAYMODE stores width, height, refresh rate and then format. The braces below swap the
// last two back.
D3DDISPLAYMODE Mode(UINT w, UINT h, D3DFORMAT f, UINT refresh = 60)
{
    return D3DDISPLAYMODE{w, h, refresh, f};
}

// The fixture scripts two unlike adapters. Adapter 0 has a 1024 x 768 desktop, five modes in three
// formats and the HAL device type. Adapter 1 has an 800 x 600 desktop, one mode and the software
// type. The expected counts and refusals in the tests follow from these lists, so a change to a
// mode here changes them.
class Direct3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AdapterDescription hal = FakeAdapterSource::MakeAdapter(
            1024, 768,
            {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_X8R8G8B8, 75),
             Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_R5G6B5),
             Mode(320, 200, D3DFMT_X1R5G5B5)},
            true, false, reinterpret_cast<HMONITOR>(0x1001));
        AdapterDescription sw = FakeAdapterSource::MakeAdapter(
            800, 600, {Mode(800, 600, D3DFMT_X8R8G8B8)}, false, true, reinterpret_cast<HMONITOR>(0x1002));
        source_ = std::make_shared<FakeAdapterSource>(std::vector<AdapterDescription>{hal, sw});
        // The source goes in before Direct3DCreate9, so that the object created next answers from
        // the scripted adapters.
        InstallAdapterSource(source_);
        direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, direct3d_);
    }
    void TearDown() override
    {
        // Googletest runs TearDown even after a fatal failure in SetUp, so the pointer can still
        // be null here.
        if (direct3d_ != nullptr) {
            direct3d_->Release();
        }
        // Takes the scripted source out again so that it does not stay installed for the tests
        // that follow.
        InstallAdapterSource(nullptr);
    }

    // The fixture keeps its own reference, through which a test can script failures and count
    // creations after the source has been installed.
    std::shared_ptr<FakeAdapterSource> source_;
    IDirect3D9* direct3d_ = nullptr;
};

TEST_F(Direct3DTest, AdaptersModesAndIdentity)
{
    EXPECT_EQ(nullptr, Direct3DCreate9(30));
    EXPECT_EQ(2u, direct3d_->GetAdapterCount());
    EXPECT_EQ(reinterpret_cast<HMONITOR>(0x1002), direct3d_->GetAdapterMonitor(1));
    // With two adapters the valid indices are 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(nullptr, direct3d_->GetAdapterMonitor(2));
    D3DADAPTER_IDENTIFIER9 id{};
    ASSERT_EQ(D3D_OK, direct3d_->GetAdapterIdentifier(0, 0, &id));
    EXPECT_STREQ("Fake adapter", id.Description);
    EXPECT_EQ(0x12345678u, id.DeviceIdentifier.Data1);
    // Modes per format; the same size at another refresh rate is a mode of its own.
    EXPECT_EQ(3u, direct3d_->GetAdapterModeCount(0, D3DFMT_X8R8G8B8));
    // Three of adapter 0's five modes are X8R8G8B8. The other two belong to one 16-bit format
    // each.
    EXPECT_EQ(1u, direct3d_->GetAdapterModeCount(0, D3DFMT_R5G6B5));
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(D3D_OK, direct3d_->EnumAdapterModes(0, D3DFMT_X1R5G5B5, 0, &mode));
    EXPECT_EQ(320u, mode.Width);
    // The mode index counts within the asked format. X1R5G5B5 has the single mode 320 x 200 at
    // index 0, so index 1 is past its end although the adapter lists five modes.
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3d_->EnumAdapterModes(0, D3DFMT_X1R5G5B5, 1, &mode));
    ASSERT_EQ(D3D_OK, direct3d_->GetAdapterDisplayMode(1, &mode));
    EXPECT_EQ(800u, mode.Width);
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3d_->GetAdapterDisplayMode(5, &mode));
}

TEST_F(Direct3DTest, DeviceTypesFormatsAndCaps)
{
    // Adapter 0 takes HAL and refuses SW, and adapter 1 does the reverse. The four calls cover
    // both pairings with the same formats, so the device type alone decides the answer.
    EXPECT_EQ(D3D_OK, direct3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE));
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              direct3d_->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE));
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              direct3d_->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE));
    EXPECT_EQ(D3D_OK, direct3d_->CheckDeviceType(1, D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE));
    // Full screen needs modes of the format; windowed needs the desktop's format and any back buffer.
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              direct3d_->CheckDeviceType(1, D3DDEVTYPE_SW, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE));
    EXPECT_EQ(D3D_OK, direct3d_->CheckDeviceType(1, D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5, TRUE));
    // The display format causes this refusal, since adapter 1's desktop is X8R8G8B8. The call
    // before it shows that a windowed back buffer may differ from the desktop format.
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              direct3d_->CheckDeviceType(1, D3DDEVTYPE_SW, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE));

    // Depth formats: what GL has, and not the 15- or 4-bit stencil layouts.
    for (D3DFORMAT f : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32}) {
        EXPECT_EQ(D3D_OK, direct3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                       D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, f));
        EXPECT_EQ(D3D_OK,
                  direct3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, f));
    }
    for (D3DFORMAT f : {D3DFMT_D15S1, D3DFMT_D24X4S4}) {
        EXPECT_EQ(D3DERR_NOTAVAILABLE,
                  direct3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                               D3DRTYPE_SURFACE, f));
    }
    EXPECT_EQ(D3D_OK,
              direct3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                           D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                           D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8));
    D3DCAPS9 caps{};
    // The same structure is filled twice, for adapter 0 and then adapter 1, and the
    // transform-and-lighting bit has to change from set to clear between them.
    ASSERT_EQ(D3D_OK, direct3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(2048u, caps.MaxTextureWidth);
    ASSERT_EQ(D3D_OK, direct3d_->GetDeviceCaps(1, D3DDEVTYPE_SW, &caps));
    EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(D3DERR_NOTAVAILABLE, direct3d_->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps));
}

TEST_F(Direct3DTest, CreateDeviceChecksModesAndReportsFailures)
{
    // The other tests only ask questions, but this one creates a device, which needs a working GL.
    // A headless source that lists no adapter means there is none, and the test is skipped.
    if (!CreateHeadlessAdapterSource(64, 64)->Adapters().size()) {
        AQ_SKIP_WITHOUT("no EGL GL 3.3 device here");
    }
    // Adapter 0 lists 640 x 480 in X8R8G8B8, adapter 1 does not. The first call below still
    // expects INVALIDCALL and not NOTAVAILABLE, so the vertex processing flag has to be judged
    // before the mode.
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 640;
    p.BackBufferHeight = 480;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = FALSE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    IDirect3DDevice9* device = nullptr;
    // Hardware vertex processing needs a device that has it.
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3d_->CreateDevice(1, D3DDEVTYPE_SW, nullptr,
                                                          D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
    // Only the width changes: 1280 x 480 is not among adapter 0's modes, so the full-screen
    // request is refused.
    D3DPRESENT_PARAMETERS missing = p;
    missing.BackBufferWidth = 1280;
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                      &missing, &device));
    ASSERT_EQ(D3D_OK, direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                              &p, &device));
    D3DDISPLAYMODE mode{};
    // The full-screen device reports the mode it was created with, 640 wide, and not the adapter's
    // 1024-wide desktop.
    device->GetDisplayMode(0, &mode);
    EXPECT_EQ(640u, mode.Width);
    D3DDEVICE_CREATION_PARAMETERS creation{};
    device->GetCreationParameters(&creation);
    EXPECT_EQ(D3DDEVTYPE_HAL, creation.DeviceType);
    // GetDirect3D adds a reference to the object it hands out, so owner needs a Release of its own
    // besides the one in TearDown.
    IDirect3D9* owner = nullptr;
    device->GetDirect3D(&owner);
    EXPECT_EQ(direct3d_, owner);
    owner->Release();
    device->Release();

    // From here on the source fails a creation whose back buffer is 640 wide. The parameters in p
    // pass the mode check as before, so the error comes from the source and must reach the caller
    // unchanged.
    source_->FailCreations(
        [](const FakeAdapterSource::Creation& c) { return c.parameters.BackBufferWidth == 640; },
        D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY,
              direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p,
                                      &device));
    // The variable still held the released device's address before the failed call, so a null here
    // shows that CreateDevice clears the output on failure.
    EXPECT_EQ(nullptr, device);
    // The source saw the successful creation and the one it failed. The two earlier refusals, for
    // the flag and for the missing mode, never got as far as the source.
    EXPECT_EQ(2u, source_->Creations().size());
}

} // namespace
