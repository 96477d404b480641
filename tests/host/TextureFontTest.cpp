// The texture font on headless devices: the alphabet texture, the pixels of drawn strings, the scale-down
// for devices with small textures, and the caller's states surviving a draw.
#include "host/TextureFont.h"

#include "platform/AdapterSource.h"
#include "platform/HeadlessDevice.h"
#include "platform/core/HeadlessAdapterSource.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each test exercises a TextureFont on an offscreen Direct3D device and judges it by result codes,
// texels or pixels read back. MakeDevice builds a device with a chosen texture limit: the fixture
// holds one of 2048 pixels, and the scaling test adds one of 128. Draw renders a string on a
// cleared frame and reduces the back buffer to an Ink box, which the tests compare with one
// another. A font must pass through Prepare and then Restore before DrawString succeeds, and
// Invalidate comes before a device reset.
constexpr UINT kWidth = 320;
constexpr UINT kHeight = 96;

// A device whose adapter allows textures up to maxTexture pixels.
IDirect3DDevice9* MakeDevice(UINT maxTexture)
{
    std::vector<AdapterDescription> adapters = CreateHeadlessAdapterSource(kWidth, kHeight)->Adapters();
    // Without a headless adapter the null result sends SetUp down its skip path.
    if (adapters.empty()) {
        return nullptr;
    }
    adapters[0].maxTextureSize = maxTexture;
    // Serves the altered list both for enumeration and for device creation, so the two agree on
    // the lowered maxTextureSize.
    struct Source final : AdapterSource {
        std::vector<AdapterDescription> list;
        std::vector<AdapterDescription> Adapters() override { return list; }
        HRESULT CreateDevice(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                             D3DPRESENT_PARAMETERS* p, IDirect3DDevice9** device) override
        {
            return CreateOffscreenDevice(d3d, list[adapter], adapter, type, focus, flags, p, device);
        }
    };
    auto source = std::make_shared<Source>();
    source->list = adapters;
    IDirect3D9* d3d = CreateDirect3D(source);
    D3DPRESENT_PARAMETERS p = HeadlessPresentParameters(kWidth, kHeight);
    // Stays null if creation fails, which is how callers notice, as the result code is not kept.
    // Otherwise the caller owns the reference and has to release it.
    IDirect3DDevice9* device = nullptr;
    const D3DDEVTYPE type = adapters[0].hal ? D3DDEVTYPE_HAL : D3DDEVTYPE_SW;
    d3d->CreateDevice(0, type, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
    d3d->Release();
    return device;
}

// The lit pixels of a frame: their bounding box and count.
struct Ink {
    // The extremes make the first lit pixel set all four edges through min and max. Edges are
    // inclusive: ink at x 20 to 27 gives left 20, right 27. A black frame leaves the box inverted
    // and count at 0.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

class TextureFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = MakeDevice(2048);
        if (device_ == nullptr) {
            AQ_SKIP_WITHOUT("no EGL GL 3.3 device here");
        }
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too, when there is no device. Fonts are
        // locals of the test bodies, so they are gone before this release.
        if (device_ != nullptr) {
            device_->Release();
        }
    }

    // Draws text white on black and returns where ink landed.
    static Ink Draw(IDirect3DDevice9* device, TextureFont& font, float x, float y, const char* text,
                    DWORD flags = 0)
    {
        // Clearing on each call keeps the ink of an earlier string out of this measurement.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(font.DrawString(x, y, 0xFFFFFFFF, text, flags), S_OK);
        device->EndScene();
        std::vector<DWORD> pixels;
        UINT w = 0;
        UINT h = 0;
        ReadBackBuffer(device, pixels, &w, &h);
        Ink ink;
        for (UINT py = 0; py < h; ++py) {
            for (UINT px = 0; px < w; ++px) {
                // The lowest byte is enough, being 0 in the black background and 0xFF in full
                // white. Faint edge pixels of 0x40 or less do not count as ink.
                if ((pixels[py * w + px] & 0xFF) > 0x40) {
                    ink.left = std::min(ink.left, static_cast<int>(px));
                    ink.right = std::max(ink.right, static_cast<int>(px));
                    ink.top = std::min(ink.top, static_cast<int>(py));
                    ink.bottom = std::max(ink.bottom, static_cast<int>(py));
                    ++ink.count;
                }
            }
        }
        return ink;
    }

    IDirect3DDevice9* device_ = nullptr;
};

TEST_F(TextureFontTest, TheAlphabetIsWhiteWithFourBitAlpha)
{
    TextureFont font("Arial", 12, kFontBold);
    ASSERT_EQ(font.Prepare(device_), S_OK);
    const UINT size = font.TextureWidth();
    EXPECT_GE(size, 128u);
    EXPECT_EQ(size & (size - 1), 0u); // a power of two
    EXPECT_EQ(font.TextureHeight(), size);
    EXPECT_EQ(font.TextScale(), 1.0f);
    D3DSURFACE_DESC desc{};
    font.Texture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(font.Texture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    int opaque = 0;
    int partial = 0;
    bool allWhiteOrEmpty = true;
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows lie Pitch bytes apart, which may be more than Width * 2, so the offset is taken in
        // bytes before the cast to 16-bit texels.
        const auto* row =
            reinterpret_cast<const std::uint16_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) {
            const std::uint16_t t = row[x];
            // Alpha is the top four bits and colour the lower twelve. 0x7FFF is half-transparent
            // white and passes, 0x0000 is empty and passes, 0x7ABC would fail.
            allWhiteOrEmpty = allWhiteOrEmpty && (t == 0 || (t & 0x0FFF) == 0x0FFF);
            opaque += (t >> 12) == 0xF ? 1 : 0;
            partial += (t >> 12) > 0 && (t >> 12) < 0xF ? 1 : 0;
        }
    }
    font.Texture()->UnlockRect(0);
    EXPECT_TRUE(allWhiteOrEmpty);
    EXPECT_GT(opaque, 200);
    EXPECT_GT(partial, 50); // anti-aliased edges

    // The rectangle holds left, top, right and bottom as fractions of the texture, hence the upper
    // bound of 1.
    const auto& a = font.CharacterRect('A');
    EXPECT_GT(a[2], a[0]);
    EXPECT_GT(a[3], a[1]);
    EXPECT_LE(a[2], 1.0f);
    const auto& space = font.CharacterRect(' ');
    // Multiplying by size turns the fractions into texels, so the tolerance is a hundredth of a
    // texel.
    EXPECT_NEAR((space[3] - space[1]) * size, (a[3] - a[1]) * size, 0.01f); // one line height
    EXPECT_GE(font.Spacing(), 1);
}

TEST_F(TextureFontTest, StringsLandWhereAskedAndSkipWhatIsNotPrintable)
{
    TextureFont font("Arial", 12, kFontBold);
    ASSERT_EQ(font.Prepare(device_), S_OK);
    ASSERT_EQ(font.Restore(), S_OK);

    const Ink hi = Draw(device_, font, 20.0f, 10.0f, "Hi");
    // Fatal on failure, because the checks below use this ink as their baseline.
    ASSERT_GT(hi.count, 20);
    EXPECT_GE(hi.left, 19);
    EXPECT_LE(hi.left, 23);
    EXPECT_GE(hi.top, 10);
    EXPECT_LT(hi.bottom, 10 + 20);

    // Carriage returns, control and high characters are skipped.
    const Ink skipped = Draw(device_, font, 20.0f, 10.0f, "H\r\x01\x80i");
    // Equal count and right edge show that the three characters neither draw nor advance. The
    // escape \x80 ends before the i, which is no hex digit.
    EXPECT_EQ(skipped.count, hi.count);
    EXPECT_EQ(skipped.right, hi.right);

    // A space moves on without ink; a line feed starts a new line at the same left edge.
    const Ink spaced = Draw(device_, font, 20.0f, 10.0f, "H i");
    EXPECT_EQ(spaced.count, hi.count);
    EXPECT_GT(spaced.right, hi.right);
    const Ink lines = Draw(device_, font, 20.0f, 10.0f, "H\nH");
    EXPECT_EQ(lines.left, hi.left);
    // The gap between the lines makes two of them span more than double: if one spans 11 pixels,
    // both must exceed 22.
    EXPECT_GT(lines.bottom - lines.top, (hi.bottom - hi.top) * 2);

    // Centred both ways in the viewport.
    const Ink centred = Draw(device_, font, 0.0f, 0.0f, "Hello", kDrawCentreX | kDrawCentreY);
    // The expected centre is (160, 48). The tolerances are needed because the ink box is not the
    // same as the line's cell box.
    EXPECT_NEAR((centred.left + centred.right) / 2.0, kWidth / 2.0, 3.0);
    EXPECT_NEAR((centred.top + centred.bottom) / 2.0, kHeight / 2.0, 4.0);

    // Past a hundred triangles the batch is drawn and the string goes on.
    const std::string many(70, 'l');
    const Ink batched = Draw(device_, font, 2.0f, 10.0f, many.c_str());
    const Ink fewer = Draw(device_, font, 2.0f, 10.0f, many.substr(0, 50).c_str());
    // At two triangles a glyph, 50 characters make 100 and 70 make 140. Were the rest lost after
    // the first batch, both strings would end at the same place.
    EXPECT_GT(batched.right, fewer.right);
    EXPECT_GT(batched.count, fewer.count);
}

TEST_F(TextureFontTest, ATooLargeFontIsScaledDownToTheLargestTextureAndDrawnAtItsSize)
{
    TextureFont reference("Arial", 40, kFontBold);
    ASSERT_EQ(reference.Prepare(device_), S_OK);
    ASSERT_EQ(reference.Restore(), S_OK);
    // Makes sure the font really outgrows 128 pixels, otherwise the small device would not force
    // any scaling.
    ASSERT_GT(reference.TextureWidth(), 128u);
    const Ink big = Draw(device_, reference, 10.0f, 10.0f, "M");

    IDirect3DDevice9* small = MakeDevice(128);
    ASSERT_NE(small, nullptr);
    {
        // The inner scope destroys the font before its device is released below.
        TextureFont font("Arial", 40, kFontBold);
        ASSERT_EQ(font.Prepare(small), S_OK);
        ASSERT_EQ(font.Restore(), S_OK);
        EXPECT_EQ(font.TextureWidth(), 128u);
        EXPECT_EQ(font.TextureHeight(), 128u);
        // With a reference texture 256 wide, the scale may be at most about 0.5; the small addend
        // allows for rounding at equality.
        EXPECT_LT(font.TextScale(), 128.0f / reference.TextureWidth() + 1e-6f);
        // Both devices have back buffers of the same size, so heights compare pixel for pixel.
        const Ink scaled = Draw(small, font, 10.0f, 10.0f, "M");
        // Magnified back to the asked size (coarser, but as tall).
        EXPECT_NEAR(scaled.bottom - scaled.top, big.bottom - big.top, (big.bottom - big.top) * 0.2);
    }
    small->Release();
}

TEST_F(TextureFontTest, DrawingLeavesTheCallersStatesAsTheyWere)
{
    TextureFont font("Arial", 12, kFontBold);
    ASSERT_EQ(font.Prepare(device_), S_OK);
    ASSERT_EQ(font.Restore(), S_OK);
    struct State {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // Values such as blending off and wireframe fill are at odds with drawing solid, alpha-blended
    // text, so a state changed and not put back shows up below.
    const State renderStates[] = {
        {D3DRS_ZENABLE, TRUE},           {D3DRS_ALPHABLENDENABLE, FALSE},     {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ONE}, {D3DRS_ALPHATESTENABLE, FALSE},      {D3DRS_ALPHAREF, 0x80},
        {D3DRS_ALPHAFUNC, D3DCMP_LESS},  {D3DRS_FILLMODE, D3DFILL_WIREFRAME}, {D3DRS_CULLMODE, D3DCULL_NONE},
        {D3DRS_FOGENABLE, TRUE},         {D3DRS_COLORWRITEENABLE, 0x7},       {D3DRS_STENCILENABLE, TRUE},
    };
    for (const State& s : renderStates) {
        device_->SetRenderState(s.state, s.value);
    }
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device_->SetTexture(0, nullptr);

    device_->BeginScene();
    EXPECT_EQ(font.DrawString(4.0f, 4.0f, 0xFFFFFF00, "states", kDrawFiltered), S_OK);
    device_->EndScene();

    for (const State& s : renderStates) {
        DWORD value = 0;
        device_->GetRenderState(s.state, &value);
        EXPECT_EQ(value, s.value) << "render state " << s.state;
    }
    DWORD value = 0;
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD{D3DTOP_SELECTARG1});
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD{D3DTOP_MODULATE});
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, DWORD{D3DTEXF_LINEAR});
    device_->GetSamplerState(0, D3DSAMP_MIPFILTER, &value);
    EXPECT_EQ(value, DWORD{D3DTEXF_LINEAR});
    IDirect3DBaseTexture9* texture = nullptr;
    device_->GetTexture(0, &texture);
    EXPECT_EQ(texture, nullptr);
    // GetTexture adds a reference to what it returns, which must be given back even when the
    // expectation above has failed.
    if (texture != nullptr) {
        texture->Release();
    }
}

TEST_F(TextureFontTest, DrawingNeedsPrepareAndRestoreAndSurvivesAReset)
{
    TextureFont font("Arial", 12, kFontBold);
    EXPECT_EQ(font.DrawString(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    ASSERT_EQ(font.Prepare(device_), S_OK);
    // Prepare alone is not enough; drawing still fails until Restore has run.
    EXPECT_EQ(font.DrawString(0, 0, 0xFFFFFFFF, "x"), E_FAIL);
    ASSERT_EQ(font.Restore(), S_OK);
    // Direct3D 9 refuses a reset while resources in the default pool are alive.
    font.Invalidate(); // what a reset needs gone
    D3DPRESENT_PARAMETERS p = HeadlessPresentParameters(kWidth, kHeight);
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    ASSERT_EQ(font.Restore(), S_OK); // the texture survived in the managed pool
    EXPECT_GT(Draw(device_, font, 10.0f, 10.0f, "x").count, 5);
}

} // namespace
