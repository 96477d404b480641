// Pixel tests of the fixed-function states the system draws with, each against a colour worked out by hand.
#include "GfxTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Draws small scenes with the fixed-function device and compares the pixels read back with colours
// worked out by hand. The first part is a table: a StateCase sets its states and draws through the
// Draw helpers, then one parameterised test ends the scene and checks the centre pixel. The later
// tests cover what a single pixel cannot show, such as edges, culling, projections, point sprites,
// vertex ranges, viewport clears, copies and fragment counts. Cases name just the states they
// change, so the results also rest on the states and the black target that the fixture starts
// with.
D3DMATERIAL9 Material(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient, D3DCOLORVALUE emissive = {0, 0, 0, 0})
{
    D3DMATERIAL9 m{};
    m.Diffuse = diffuse;
    m.Ambient = ambient;
    m.Emissive = emissive;
    return m;
}

// One row of the table. The draw function sets states and draws but leaves the scene open, because
// the test ends it before reading the pixel.
struct StateCase {
    const char* name;
    std::function<void(GfxTest&, IDirect3DDevice9*)> draw;
    DWORD expected; // the centre pixel
};

// The using declarations make these helpers public here, so that Draw and the case lambdas, which
// are not members of the fixture, can call them.
class StateCaseTest : public GfxTest, public ::testing::WithParamInterface<StateCase> {
public:
    using GfxTest::DrawPlaneQuad;
    using GfxTest::DrawRhwQuad;
    using GfxTest::DrawTexQuad;
    using GfxTest::MakeTexture;
    using GfxTest::SetOrtho;
};

// Helpers the cases call through the fixture.
struct Draw {
    // The downcast holds because the cases are run by StateCaseTest alone; the same applies to the
    // other helpers here. The caller owns the one-texel texture and releases it after drawing.
    static IDirect3DTexture9* Texture(GfxTest& t, DWORD texel)
    {
        return static_cast<StateCaseTest&>(t).MakeTexture(1, 1, D3DFMT_A8R8G8B8, {texel});
    }
    // The quad spans the whole 64 x 64 target, so the centre pixel lies well inside it.
    static void Rhw(GfxTest& t, DWORD colour)
    {
        static_cast<StateCaseTest&>(t).DrawRhwQuad(0, 0, 64, 64, colour);
    }
    // Draws a lit plane that fills a 2 x 2 orthographic view. The flag picks the vertex layout:
    // with a colour per vertex, or without one, in which case the colour argument is ignored and
    // the material has to supply everything. Material and ambient light must be set before the
    // call.
    static void Lit(GfxTest& t, IDirect3DDevice9* d, bool vertexColour, DWORD colour)
    {
        auto& f = static_cast<StateCaseTest&>(t);
        f.SetOrtho(2, 2);
        d->SetRenderState(D3DRS_LIGHTING, TRUE);
        if (vertexColour) {
            f.DrawPlaneQuad(-1, -1, 1, 1, 1, colour);
        } else {
            f.DrawTexQuad(-1, -1, 1, 1, 1);
        }
    }
};

TEST_P(StateCaseTest, CentrePixelHasTheWorkedOutColour)
{
    REQUIRE_DEVICE();
    GetParam().draw(*this, device_);
    ASSERT_EQ(D3D_OK, device_->EndScene());
    const DWORD pixel = Pixel(32, 32);
    EXPECT_TRUE(SameColour(pixel, GetParam().expected))
        << std::hex << "got 0x" << pixel << ", want 0x" << GetParam().expected;
}

const StateCase kStateCases[] = {
    {"TextureTimesDiffuse",
     [](GfxTest& t, IDirect3DDevice9* d) {
         IDirect3DTexture9* tex = Draw::Texture(t, 0xFF808080);
         d->SetTexture(0, tex);
         // Stage 0 multiplies texture and diffuse by default: 0x80 x 0x00 gives 0, 0x80 x 0xFF
         // gives 0x80, and 0x80 x 0x80 / 0xFF gives 0x40.
         Draw::Rhw(t, 0xFF00FF80);
         tex->Release();
     },
     0xFF008040},
    {"SelectArg1Texture",
     [](GfxTest& t, IDirect3DDevice9* d) {
         IDirect3DTexture9* tex = Draw::Texture(t, 0xFF808080);
         d->SetTexture(0, tex);
         // The diffuse colour is the same as in the case before, so any leftover multiplication
         // would show as a result other than plain grey.
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
         Draw::Rhw(t, 0xFF00FF80);
         tex->Release();
     },
     0xFF808080},
    {"MissingTextureDrawsTheDiffuseColour", [](GfxTest& t, IDirect3DDevice9*) { Draw::Rhw(t, 0xFF123456); },
     0xFF123456},
    {"LerpWithTextureFactorDF",
     // 0xDF/0xFF of the stage 0 result (red) plus the rest of the stage 1 texture (blue).
     [](GfxTest& t, IDirect3DDevice9* d) {
         IDirect3DTexture9* red = Draw::Texture(t, 0xFFFF0000);
         IDirect3DTexture9* blue = Draw::Texture(t, 0xFF0000FF);
         d->SetTexture(0, red);
         d->SetTexture(1, blue);
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xDFDFDFDF);
         // D3DTOP_LERP gives arg0 x arg1 + (1 - arg0) x arg2. Red keeps 0xDF and blue gets 0xFF -
         // 0xDF = 0x20; exchanging arguments 1 and 2 would exchange those amounts.
         d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_LERP);
         d->SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_TFACTOR);
         d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
         d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
         Draw::Rhw(t, 0xFFFFFFFF);
         red->Release();
         blue->Release();
     },
     0xFFDF0020},
    {"ModulateTextureFactor",
     [](GfxTest& t, IDirect3DDevice9* d) {
         IDirect3DTexture9* tex = Draw::Texture(t, 0xFFFFFFFF);
         d->SetTexture(0, tex);
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80406080);
         // The factor takes the place of the diffuse colour as second argument. The quad is drawn
         // in black, so the result would be black if the diffuse were still multiplied in.
         d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
         Draw::Rhw(t, 0xFF000000);
         tex->Release();
     },
     0xFF406080},
    {"AdditiveOneOne",
     [](GfxTest& t, IDirect3DDevice9* d) {
         // Blending needs a known colour underneath: 0x40 in the target plus 0x20 drawn gives
         // 0x60.
         d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         Draw::Rhw(t, 0xFF202020);
     },
     0xFF606060},
    {"AdditiveSourceAlphaOne",
     // The water's setup: alpha = texture alpha x diffuse alpha, added weighted by it.
     [](GfxTest& t, IDirect3DDevice9* d) {
         IDirect3DTexture9* tex = Draw::Texture(t, 0xFFFFFFFF);
         d->SetTexture(0, tex);
         d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         d->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_DIFFUSE);
         d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
         d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
         // Texture alpha 1 times diffuse alpha 0x80 weights white down to 0x80, and the 0x40
         // already in the target brings it to 0xC0.
         Draw::Rhw(t, 0x80FFFFFF);
         tex->Release();
     },
     0xFFC0C0C0},
    {"SourceAlphaInverseSourceAlpha",
     [](GfxTest& t, IDirect3DDevice9* d) {
         d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         // Stage 0 takes its alpha from the texture by default, and no texture is set here, so the
         // diffuse alpha is chosen by name. The weights are 0x80 / 0xFF for the new red and the
         // remaining 0x7F / 0xFF for the blue below.
         d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
         Draw::Rhw(t, 0x80FF0000);
     },
     0xFF80007F},
    {"SourceColourOne",
     // The light rays: the colour weights itself and is added.
     [](GfxTest& t, IDirect3DDevice9* d) {
         d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         // The source is multiplied by itself, 0x80 x 0x80 / 0xFF = 0x40, and the target's 0x40 is
         // added to give 0x80.
         Draw::Rhw(t, 0xFF808080);
     },
     0xFF808080},
    {"ColourWriteMaskKeepsMaskedChannels",
     [](GfxTest& t, IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_COLORWRITEENABLE, 0x1 | 0x8); // red and alpha only
         // White is drawn over black, so the masked green and blue stay at 0.
         Draw::Rhw(t, 0xFFFFFFFF);
     },
     0xFFFF0000},
    {"AmbientOnlyWithoutVertexColours",
     // emissive 0 + material ambient 0.5 x AMBIENT (0x80, 0x40, 0x20).
     [](GfxTest& t, IDirect3DDevice9* d) {
         const D3DMATERIAL9 m = Material({0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1});
         d->SetMaterial(&m);
         d->SetRenderState(D3DRS_AMBIENT, 0xFF804020);
         Draw::Lit(t, d, false, 0);
     },
     0xFF402010},
    {"AmbientOnlyIgnoresVertexColourForAmbient",
     // The vertex colour is the diffuse source; with no light only ambient and emissive count.
     [](GfxTest& t, IDirect3DDevice9* d) {
         const D3DMATERIAL9 m = Material({0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1});
         d->SetMaterial(&m);
         d->SetRenderState(D3DRS_AMBIENT, 0xFF804020);
         // The green vertices would tint the result if they reached the ambient term; by default
         // that term comes from the material.
         Draw::Lit(t, d, true, 0xFF00FF00);
     },
     0xFF402010},
    {"AmbientSourceFromVertexColour",
     [](GfxTest& t, IDirect3DDevice9* d) {
         const D3DMATERIAL9 m = Material({0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1});
         d->SetMaterial(&m);
         d->SetRenderState(D3DRS_AMBIENT, 0xFF808080);
         // The ambient term now reads the vertex colour: green 0xFF x 0x80 light gives 0x80, and
         // red and blue give 0. The material's 0.5 would have made an even grey of 0x40.
         d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
         Draw::Lit(t, d, true, 0xFF00FF00);
     },
     0xFF008000},
    {"EmissivePlusAmbient",
     [](GfxTest& t, IDirect3DDevice9* d) {
         // The emissive red of 0.25 is 0x40, added to the ambient 0.5 x 0x80 = 0x40 to make 0x80.
         // Green and blue have the ambient share alone.
         const D3DMATERIAL9 m = Material({0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.25f, 0, 0, 0});
         d->SetMaterial(&m);
         d->SetRenderState(D3DRS_AMBIENT, 0xFF804020);
         Draw::Lit(t, d, false, 0);
     },
     0xFF802010},
    {"LitAlphaFromVertexDiffuse",
     [](GfxTest& t, IDirect3DDevice9* d) {
         // White ambient light on a white ambient material gives full white, so the blend over
         // black shows the alpha directly. The vertex alpha 0x80 gives 0x80, while the material's
         // 0.25 would give 0x40.
         const D3DMATERIAL9 m = Material({0, 0, 0, 0.25f}, {1, 1, 1, 1});
         d->SetMaterial(&m);
         d->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
         Draw::Lit(t, d, true, 0x80FFFFFF);
     },
     0xFF808080},
    {"LitAlphaFromMaterialWithoutVertexColour",
     [](GfxTest& t, IDirect3DDevice9* d) {
         const D3DMATERIAL9 m = Material({0, 0, 0, 0.25f}, {1, 1, 1, 1});
         d->SetMaterial(&m);
         d->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
         // The same setup without a vertex colour falls back on the material's diffuse alpha: 0.25
         // x 0xFF is about 0x40.
         Draw::Lit(t, d, false, 0);
     },
     0xFF404040},
    {"LightingOffTakesVertexColour",
     [](GfxTest& t, IDirect3DDevice9* d) {
         auto& f = static_cast<StateCaseTest&>(t);
         f.SetOrtho(2, 2);
         // With lighting off no light or material takes part, and the vertex colour reaches the
         // target unchanged.
         d->SetRenderState(D3DRS_LIGHTING, FALSE);
         f.DrawPlaneQuad(-1, -1, 1, 1, 1, 0xFF00FF00);
     },
     0xFF00FF00},
};

INSTANTIATE_TEST_SUITE_P(States, StateCaseTest, ::testing::ValuesIn(kStateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them to be unique, so a new row in the table must keep to
                             // that.
                             return std::string(info.param.name);
                         });

using DevicePixelTest = GfxTest;

TEST_F(DevicePixelTest, AlphaTestGreaterEqual8DropsOnlyTransparentTexels)
{
    REQUIRE_DEVICE();
    // A4R4G4B4 as the texture font has it: alpha 0 (dropped) beside 1/15 = 17 (kept, 17 >= 8).
    IDirect3DTexture9* tex = MakeTexture(2, 1, D3DFMT_A4R4G4B4, {0x0FFF, 0x1FFF});
    device_->SetTexture(0, tex);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHAREF, 8);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // Two texels over 64 pixels give each 32 columns, so columns 16 and 48 below lie in the middle
    // of one texel each.
    DrawRhwQuad(0, 0, 64, 64, 0xFFFFFFFF);
    device_->EndScene();
    // The dropped texel is white too, so black here means that its pixels were not written at all.
    EXPECT_TRUE(SameColour(Pixel(16, 32), 0xFF000000));
    EXPECT_TRUE(SameColour(Pixel(48, 32), 0xFFFFFFFF));
    tex->Release();
}

TEST_F(DevicePixelTest, PretransformedQuadMapsTexelsOntoPixelsExactly)
{
    REQUIRE_DEVICE();
    // The texture font's quads: (x - 0.5, y - 0.5) corners put texel centres on pixel centres.
    std::vector<DWORD> texels(16);
    for (DWORD i = 0; i < 16; ++i) {
        // Each texel gets a colour of its own, with red rising and green falling by 16 a step: i =
        // 5 gives 0xFF50AF40. A texel that lands on the wrong pixel is therefore noticed.
        texels[i] = 0xFF000000 | (i * 16) << 16 | (255 - i * 16) << 8 | 0x40;
    }
    IDirect3DTexture9* tex = MakeTexture(4, 4, D3DFMT_A8R8G8B8, texels);
    device_->SetTexture(0, tex);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Linear filtering makes the test strict. A shift of half a pixel would mix neighbours whose
    // red differs by 16, an error of 8 against the tolerance of 1.
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    DrawRhwQuad(10, 20, 14, 24, 0xFFFFFFFF);
    device_->EndScene();
    const std::vector<DWORD> pixels = Pixels();
    for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
            EXPECT_TRUE(SameColour(pixels[(20 + y) * kSize + 10 + x], texels[y * 4 + x], 1)) << x << "," << y;
        }
    }
    // The quad owns columns 10 to 13 and rows 20 to 23. The pixel just above it and the one just
    // right of it must still be black.
    EXPECT_TRUE(SameColour(pixels[19 * kSize + 10], 0xFF000000));
    EXPECT_TRUE(SameColour(pixels[20 * kSize + 14], 0xFF000000));
    tex->Release();
}

TEST_F(DevicePixelTest, EdgesThroughPixelCentresFollowTheTopLeftRule)
{
    REQUIRE_DEVICE();
    // Direct3D's pixel centres lie on integers: a quad from 0 to 64 covers every pixel, a pixel on a shared
    // edge goes to the quad below (or right of) it. A full-view quad lost its top row to GL's own rule.
    const auto check = [this](const char* what, UINT splitRow, UINT splitColumn) {
        const std::vector<DWORD> pixels = Pixels();
        for (UINT y = 0; y < kSize; ++y) {
            for (UINT x = 0; x < kSize; ++x) {
                const DWORD want = y < splitRow ? (x < splitColumn ? 0xFFFF0000 : 0xFF00FF00)
                                                : (x < splitColumn ? 0xFF0000FF : 0xFFFFFFFF);
                ASSERT_TRUE(SameColour(pixels[y * kSize + x], want, 0)) << what << " at " << x << "," << y;
            }
        }
    };
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Screen-space quads with their corners on pixel centres (the font's offset taken back).
    const float split[2] = {10.5f, 20.5f};
    // The helper moves corners by -0.5, so 0.5 becomes 0 and the split lines fall exactly on
    // column 20 and row 10. Pixels on those lines belong to the right and lower quads, which is
    // why the check counts them there.
    DrawRhwQuad(0.5f, 0.5f, split[1], split[0], 0xFFFF0000);
    DrawRhwQuad(split[1], 0.5f, 64.5f, split[0], 0xFF00FF00);
    DrawRhwQuad(0.5f, split[0], split[1], 64.5f, 0xFF0000FF);
    DrawRhwQuad(split[1], split[0], 64.5f, 64.5f, 0xFFFFFFFF);
    check("screen-space quads", 10, 20);
    // The scene planes' way: an orthographic view exactly as large as the quads, split at its centre lines.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    SetOrtho(2, 2);
    // View space has y pointing up, so y from 0 to 1 is the upper half of the target. The shared
    // edges fall on column and row 32.
    DrawPlaneQuad(-1, 0, 0, 1, 1, 0xFFFF0000);
    DrawPlaneQuad(0, 0, 1, 1, 1, 0xFF00FF00);
    DrawPlaneQuad(-1, -1, 0, 0, 1, 0xFF0000FF);
    DrawPlaneQuad(0, -1, 1, 0, 1, 0xFFFFFFFF);
    check("orthographic planes", 32, 32);
    device_->EndScene();
}

TEST_F(DevicePixelTest, CullingFollowsDirect3DWinding)
{
    REQUIRE_DEVICE();
    struct Case {
        DWORD cull;
        bool clockwiseShown;
        bool counterShown;
    };
    // The cull mode names the winding that is dropped: D3DCULL_CCW keeps clockwise triangles,
    // D3DCULL_CW keeps the others, and D3DCULL_NONE keeps both.
    const Case cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    for (const Case& c : cases) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device_->SetRenderState(D3DRS_CULLMODE, c.cull);
        device_->SetFVF(kRhwFvf);
        // Left half: clockwise on the screen; right half: counter-clockwise.
        const RhwVertex cw[3] = {{0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                                 {31, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                                 {0, 63, 0.5f, 1, 0xFFFF0000, 0, 0}};
        // Screen y grows downwards, so going down first and then up to the right is
        // counter-clockwise. The other triangle goes right first, then down.
        const RhwVertex ccw[3] = {{33, 0, 0.5f, 1, 0xFF00FF00, 0, 0},
                                  {33, 63, 0.5f, 1, 0xFF00FF00, 0, 0},
                                  {63, 0, 0.5f, 1, 0xFF00FF00, 0, 0}};
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof cw[0]);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof ccw[0]);
        // Both results are compared as true or false, so a triangle that should have been culled
        // fails the test just as a missing one does. Pixels (4, 4) and (40, 4) lie inside their
        // triangles.
        EXPECT_EQ(c.clockwiseShown, SameColour(Pixel(4, 4), 0xFFFF0000)) << "cull " << c.cull;
        EXPECT_EQ(c.counterShown, SameColour(Pixel(40, 4), 0xFF00FF00)) << "cull " << c.cull;
    }
    device_->EndScene();
}

TEST_F(DevicePixelTest, OrthographicAndPerspectiveProjectionsSizeAQuadAsTheirFormulas)
{
    REQUIRE_DEVICE();
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // A quad of half-size 2.5 at depth 5. Perspective with a 90 degree field: the view is 10 wide there, so
    // the quad covers the middle half (pixels 16..47). Orthographic 20 wide: a quarter (pixels 24..39).
    struct Case {
        bool perspective;
        UINT firstLit;
        UINT lastLit;
    };
    // The right edges fall on pixels 48 and 40. A pixel centre on a right edge is not covered, so
    // the last lit columns are 47 and 39.
    for (const Case c : {Case{true, 16, 47}, Case{false, 24, 39}}) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        D3DXMATRIX projection;
        if (c.perspective) {
            D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 2, 1.0f, 0.1f, 100.0f);
        } else {
            D3DXMatrixOrthoLH(&projection, 20, 20, 0.1f, 100.0f);
        }
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        DrawPlaneQuad(-2.5f, -2.5f, 2.5f, 2.5f, 5.0f, 0xFFFFFFFF);
        const std::vector<DWORD> pixels = Pixels();
        // Every column of the middle row is checked, so a quad that is too wide fails as surely as
        // one that is too narrow.
        for (UINT x = 0; x < kSize; ++x) {
            const bool lit = SameColour(pixels[32 * kSize + x], 0xFFFFFFFF);
            EXPECT_EQ(x >= c.firstLit && x <= c.lastLit, lit)
                << "x " << x << " perspective " << c.perspective;
        }
    }
    device_->EndScene();
}

TEST_F(DevicePixelTest, CameraSpacePositionWithCount2ProjectsTheTexture)
{
    REQUIRE_DEVICE();
    // Texel (0,0) red, (1,0) green, (0,1) blue, (1,1) white. The texture matrix maps view x, y in -1..1 to
    // u = 0.5 x + 0.5, v = 0.5 - 0.5 y, so each screen quadrant shows one texel.
    IDirect3DTexture9* tex =
        MakeTexture(2, 2, D3DFMT_X8R8G8B8, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    device_->SetTexture(0, tex);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // The coordinates are generated from the vertex position in view space and not read from the
    // vertex. D3DTTFF_COUNT2 then passes on the first two results of the texture matrix as u and
    // v.
    device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // Vectors are rows, so the offsets stand in the last row. The y scale is negative because v
    // grows downwards: the view's top left (-1, 1) becomes (0, 0) and its bottom right (1, -1)
    // becomes (1, 1).
    D3DXMATRIX texture(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
    device_->SetTransform(D3DTS_TEXTURE0, &texture);
    SetOrtho(2, 2);
    // The vertices are black, so any colour on the screen must have come from the texture.
    DrawPlaneQuad(-1, -1, 1, 1, 1, 0xFF000000);
    device_->EndScene();
    // Pixel (16, 16) is x = -0.5, y = 0.5 in the view, which maps to u = v = 0.25, the middle of
    // texel (0, 0). The other three checks sit in the middle of their texels likewise.
    EXPECT_TRUE(SameColour(Pixel(16, 16), 0xFFFF0000));
    EXPECT_TRUE(SameColour(Pixel(48, 16), 0xFF00FF00));
    EXPECT_TRUE(SameColour(Pixel(16, 48), 0xFF0000FF));
    EXPECT_TRUE(SameColour(Pixel(48, 48), 0xFFFFFFFF));
    tex->Release();
}

TEST_F(DevicePixelTest, MissingTextureCoordinateSetReadsZero)
{
    REQUIRE_DEVICE();
    IDirect3DTexture9* tex = MakeTexture(2, 1, D3DFMT_X8R8G8B8, {0xFFFF0000, 0xFF00FF00});
    device_->SetTexture(0, tex);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 3); // the vertex has one set only
    DrawRhwQuad(0, 0, 64, 64, 0xFFFFFFFF);
    device_->EndScene();
    // A coordinate of zero picks the red texel everywhere. With the vertex's own set this pixel,
    // near the right edge, would be green.
    EXPECT_TRUE(SameColour(Pixel(60, 32), 0xFFFF0000));
    tex->Release();
}

TEST_F(DevicePixelTest, BlendWeightsSitBetweenPositionAndColour)
{
    REQUIRE_DEVICE();
    // D3DFVF_XYZB1: one weight after the position, so the colour starts at byte 16. With vertex blending
    // off the weight is only skipped.
    struct WeightedVertex {
        float x, y, z, weight;
        DWORD colour;
    };
    const DWORD colour = 0xFF3060C0;
    const WeightedVertex v[6] = {{-1, 1, 0.5f, 0.25f, colour}, {1, 1, 0.5f, 0.25f, colour},
                                 {1, -1, 0.5f, 0.25f, colour}, {-1, 1, 0.5f, 0.25f, colour},
                                 {1, -1, 0.5f, 0.25f, colour}, {-1, -1, 0.5f, 0.25f, colour}};
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(D3D_OK, device_->SetFVF(D3DFVF_XYZB1 | D3DFVF_DIFFUSE));
    // The format needs 12 bytes of position, 4 of weight and 4 of colour, 20 in all. A stride of
    // 16 must be refused, since the colour would be read from the next vertex.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, 16)); // no room for colour
    ASSERT_EQ(D3D_OK, device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof v[0]));
    device_->EndScene();
    EXPECT_TRUE(SameColour(Pixel(32, 32), colour));
}

TEST_F(DevicePixelTest, PointSpritesFollowThePointScaleRule)
{
    REQUIRE_DEVICE();
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetFVF(D3DFVF_XYZ);
    const float point[3] = {0.0f, 0.0f, 0.5f};
    struct Case {
        BOOL scale;
        float size;
        int side; // pixels
    };
    // With scaling and the default A = 1, B = C = 0 the side is viewport height x size: 64 x 0.25 = 16.
    // Without scaling the size is in pixels.
    for (const Case c : {Case{TRUE, 0.25f, 16}, Case{FALSE, 6.0f, 6}}) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
        device_->SetRenderState(D3DRS_POINTSCALEENABLE, c.scale);
        // Render states are passed as DWORDs, so a point size travels as the bit pattern of its
        // float and not as a converted integer.
        device_->SetRenderState(D3DRS_POINTSIZE, FloatBitsForTest(c.size));
        ASSERT_EQ(D3D_OK, device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, 12));
        // The vertex has no colour, for which Direct3D takes white, so covered pixels stand out
        // from the black clear. Counting them checks the area: 16 x 16 = 256, then 6 x 6 = 36.
        EXPECT_EQ(c.side * c.side, CountNot(0xFF000000)) << "size " << c.size;
    }
    device_->EndScene();
}

TEST_F(DevicePixelTest, PointSpriteSpansTheWholeTexture)
{
    REQUIRE_DEVICE();
    IDirect3DTexture9* tex =
        MakeTexture(2, 2, D3DFMT_X8R8G8B8, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    device_->SetTexture(0, tex);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    // Scaling is not switched on here, so 32 is a size in pixels. The sprite reaches 16 pixels to
    // each side of the centre, and pixels 24 and 40 lie a quarter and three quarters of the way
    // across, in the middle of a texel.
    device_->SetRenderState(D3DRS_POINTSIZE, FloatBitsForTest(32.0f));
    device_->SetFVF(D3DFVF_XYZ);
    const float point[3] = {0.0f, 0.0f, 0.5f};
    device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, 12);
    device_->EndScene();
    EXPECT_TRUE(SameColour(Pixel(24, 24), 0xFFFF0000)); // the sprite's top left is texture (0, 0)
    EXPECT_TRUE(SameColour(Pixel(40, 40), 0xFFFFFFFF));
    tex->Release();
}

TEST_F(DevicePixelTest, DepthTestKeepsTheNearerQuadAndCanBeSwitchedOff)
{
    REQUIRE_DEVICE();
    // The nearer quad goes first on purpose. Drawn last, it would end up on top even without a
    // depth test.
    DrawRhwQuad(0, 0, 64, 64, 0xFF00FF00, 0.25f);
    DrawRhwQuad(0, 0, 64, 64, 0xFFFF0000, 0.75f); // behind: LESSEQUAL rejects it
    EXPECT_TRUE(SameColour(Pixel(32, 32), 0xFF00FF00));
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    // The very quad that was rejected above now covers the nearer one, although the stored depths
    // are still there.
    DrawRhwQuad(0, 0, 64, 64, 0xFFFF0000, 0.75f);
    EXPECT_TRUE(SameColour(Pixel(32, 32), 0xFFFF0000));
    device_->EndScene();
}

TEST_F(DevicePixelTest, IndexedDrawsReadOnlyTheirNamedVertexRange)
{
    REQUIRE_DEVICE();
    // Vertices 0 to 3 would cover the whole target in green; the draw names 4 to 7, the left half in red.
    // A second draw in the same frame streams over the first's data and must leave its pixels alone.
    const RhwVertex v[8] = {
        {-0.5f, -0.5f, 0.5f, 1.0f, 0xFF00FF00, 0, 0}, {63.5f, -0.5f, 0.5f, 1.0f, 0xFF00FF00, 0, 0},
        {63.5f, 63.5f, 0.5f, 1.0f, 0xFF00FF00, 0, 0}, {-0.5f, 63.5f, 0.5f, 1.0f, 0xFF00FF00, 0, 0},
        {-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFF0000, 0, 0}, {31.5f, -0.5f, 0.5f, 1.0f, 0xFFFF0000, 0, 0},
        {31.5f, 63.5f, 0.5f, 1.0f, 0xFFFF0000, 0, 0}, {-0.5f, 63.5f, 0.5f, 1.0f, 0xFFFF0000, 0, 0}};
    const WORD indices[6] = {4, 5, 6, 6, 7, 4};
    ASSERT_EQ(D3D_OK, device_->SetFVF(kRhwFvf));
    // The arguments 4, 4, 2 are the lowest vertex, the number of vertices and the number of
    // triangles. Indices still count from the start of v, so if just the named range is streamed,
    // index 4 has to find the first vertex of that range.
    ASSERT_EQ(D3D_OK, device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 4, 4, 2, indices, D3DFMT_INDEX16, v,
                                                      sizeof v[0]));
    DrawRhwQuad(48, 0, 64, 64, 0xFF0000FF);
    device_->EndScene();
    // Red shows that the named vertices were used. Column 40 would be green if vertices 0 to 3 had
    // been drawn, and blue from column 48 on belongs to the second draw.
    EXPECT_TRUE(SameColour(Pixel(16, 32), 0xFFFF0000));
    EXPECT_TRUE(SameColour(Pixel(40, 32), 0xFF000000));
    EXPECT_TRUE(SameColour(Pixel(56, 32), 0xFF0000FF));
}

TEST_F(DevicePixelTest, ClearFillsOnlyTheViewport)
{
    REQUIRE_DEVICE();
    // Position (8, 16) and size 16 x 8 cover columns 8 to 23 and rows 16 to 23. The checks below
    // take two opposite corners inside, then the pixel just past the right edge and the one just
    // above the top.
    const D3DVIEWPORT9 viewport{8, 16, 16, 8, 0.0f, 1.0f};
    ASSERT_EQ(D3D_OK, device_->SetViewport(&viewport));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device_->EndScene();
    EXPECT_TRUE(SameColour(Pixel(8, 16), 0xFF0000FF));
    EXPECT_TRUE(SameColour(Pixel(23, 23), 0xFF0000FF));
    EXPECT_TRUE(SameColour(Pixel(24, 16), 0xFF000000));
    EXPECT_TRUE(SameColour(Pixel(8, 15), 0xFF000000));
}

// A part of the back buffer copies into a texture of the part's size, texel (0, 0) its top left pixel and
// alpha kept, as the resampled planes keep only the pixels around each plane; a part that is not inside the
// back buffer, or not of the texture's size, is refused.
TEST_F(DevicePixelTest, APartOfTheBackBufferCopiesIntoATextureOfItsSize)
{
    REQUIRE_DEVICE();
    // The surroundings get alpha 0 and the viewport below gets 0x80, so the copy has two alpha
    // values to keep.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    const D3DVIEWPORT9 viewport{8, 16, 16, 8, 0.0f, 1.0f};
    ASSERT_EQ(D3D_OK, device_->SetViewport(&viewport));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FF0000, 1.0f, 0);
    device_->EndScene();
    IDirect3DTexture9* copy = nullptr;
    ASSERT_EQ(D3D_OK, device_->CreateTexture(20, 12, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &copy, nullptr));
    // Right and bottom are exclusive, so the part is 20 x 12, the size of the texture. It leaves a
    // border of 2 pixels round the cleared viewport, and texel (x, y) is pixel (6 + x, 14 + y).
    const RECT part{6, 14, 26, 26};
    ASSERT_EQ(D3D_OK, CopyBackBufferToTexture(device_, copy, &part));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, copy->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    const auto texel = [&](int x, int y) {
        DWORD value = 0;
        std::memcpy(&value, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
        return value;
    };
    // The four checks straddle two opposite corners of the red area, so a copy shifted by one
    // pixel or turned upside down fails.
    EXPECT_TRUE(SameColour(texel(2, 2), 0x80FF0000));   // pixel (8, 16)
    EXPECT_TRUE(SameColour(texel(17, 9), 0x80FF0000));  // pixel (23, 23)
    EXPECT_TRUE(SameColour(texel(1, 2), 0x00000000));   // pixel (7, 16)
    EXPECT_TRUE(SameColour(texel(18, 10), 0x00000000)); // pixel (24, 24)
    copy->UnlockRect(0);
    // The first part has the right size but runs past the right and bottom edges, the second
    // starts left of the buffer, and the third lies inside but is 19 wide where the texture has
    // 20.
    for (const RECT& wrong : {RECT{50, 60, 70, 72}, RECT{-1, 14, 19, 26}, RECT{6, 14, 25, 26}}) {
        EXPECT_EQ(D3DERR_INVALIDCALL, CopyBackBufferToTexture(device_, copy, &wrong))
            << wrong.left << "," << wrong.top << " " << wrong.right << "," << wrong.bottom;
    }
    copy->Release();
}

TEST_F(DevicePixelTest, FragmentCountCountsTheShadedPixelsOfTheDrawsBetween)
{
    REQUIRE_DEVICE();
    // These 4096 pixels alone would exceed the upper limit below if they were counted.
    DrawRhwQuad(0, 0, 64, 64, 0xFF00FF00); // before the count: not counted
    const HRESULT begun = BeginFragmentCount(device_);
    // Support depends on the driver, so its absence skips the test. Any other failure is caught by
    // the assert that follows.
    if (begun == E_NOTIMPL) {
        GTEST_SKIP() << "the GL driver has no pipeline statistics query";
    }
    ASSERT_EQ(D3D_OK, begun);
    // Counts do not nest: a second begin is refused while one is open, and the open count has to
    // carry on undisturbed.
    EXPECT_EQ(D3DERR_INVALIDCALL, BeginFragmentCount(device_));
    // The two quads cover 32 x 16 = 512 and 16 x 16 = 256 pixels without overlapping, so the count
    // must add up over several draws.
    DrawRhwQuad(0, 0, 32, 16, 0xFFFF0000);
    DrawRhwQuad(0, 32, 16, 48, 0xFFFF0000);
    unsigned long long count = 0;
    ASSERT_EQ(D3D_OK, EndFragmentCount(device_, &count));
    // 512 + 256 pixels; a rasteriser may shade a few helper pixels along the edges besides.
    EXPECT_GE(count, 768u);
    EXPECT_LE(count, 768u + 256u);
    // The count was closed by the call above, so another end has nothing to finish and is refused.
    EXPECT_EQ(D3DERR_INVALIDCALL, EndFragmentCount(device_, &count));
}

} // namespace
