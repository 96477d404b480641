// Defaults and masks of the device state.
#include "platform/gl/DeviceState.h"

#include <cstring>
#include <initializer_list>

// Turns transform types into slot numbers, fills a DeviceState with its starting values, and works
// out which parts of the state a state block type covers. SetDefaultState overwrites the state it
// is given, using IdentityMatrix for transforms and FloatBits for settings kept as raw float bits.
// StateMask::ForType touches no device state; it returns a mask split into matching groups.
// TransformSlot answers -1 for types other than world, view, projection and the eight texture
// matrices, so its result must be checked before it is used as an index.
int TransformSlot(D3DTRANSFORMSTATETYPE type)
{
    switch (type) {
    case D3DTS_WORLD:
        return kWorldSlot;
    case D3DTS_VIEW:
        return kViewSlot;
    case D3DTS_PROJECTION:
        return kProjectionSlot;
    default:
        // The texture transform types are consecutive, so the distance from the first is the
        // offset: D3DTS_TEXTURE2 gives kTextureMatrixSlot + 2.
        if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7) {
            return kTextureMatrixSlot + static_cast<int>(type - D3DTS_TEXTURE0);
        }
        return -1;
    }
}

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Render states are DWORDs, so a float setting is stored by its bit pattern: 1.0f becomes
// 0x3F800000, where a plain conversion would give 1. Copying the bytes avoids reading a float
// through a pointer of another type.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Undoes FloatBits.
float BitsFloat(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void SetDefaultState(DeviceState& state, bool hasDepth, UINT width, UINT height)
{
    auto& rs = state.renderStates;
    // Clearing must come first: states not listed below, such as fog and alpha blending, rely on
    // this zero to start disabled.
    rs.fill(0);
    // Depth testing starts on only when there is a depth buffer; the depth write flag below starts
    // on either way.
    rs[D3DRS_ZENABLE] = hasDepth ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_ALPHATESTENABLE] = FALSE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGSTART] = FloatBits(0.0f);
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_POINTSCALE_B] = FloatBits(0.0f);
    rs[D3DRS_POINTSCALE_C] = FloatBits(0.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    // The four low bits enable writes to red, green, blue and alpha.
    rs[D3DRS_COLORWRITEENABLE] = 0x0000000F;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    for (DWORD stage = 0; stage < D3DMAX_TEXTURE_STAGES; ++stage) {
        auto& ts = state.stageStates[stage];
        ts.fill(0);
        // Only stage 0 starts active: it multiplies texture colour by the current colour and,
        // below, takes alpha from the texture alone. The other stages start disabled.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number, so stage 3 reads
        // set 3.
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;

        auto& ss = state.samplerStates[stage];
        ss.fill(0);
        ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // Zeroed matrices would collapse every vertex to one point, so all slots start as identity.
    for (auto& m : state.transforms) {
        m = IdentityMatrix();
    }
    state.material = D3DMATERIAL9{};
    // Each light starts as a white directional light along +z, but none is switched on until
    // lightEnabled is changed.
    for (auto& light : state.lights) {
        light = D3DLIGHT9{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        light.Direction = {0.0f, 0.0f, 1.0f};
    }
    state.lightEnabled.fill(false);
    // Covers the whole width and height given, with the full depth range of 0 to 1.
    state.viewport = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
    state.fvf = 0;
    state.streamOffset = 0;
    state.streamStride = 0;
}

namespace {

// Render states that belong to vertex processing; the rest are pixel states.
constexpr std::initializer_list<DWORD> kVertexRenderStates = {
    D3DRS_CULLMODE,
    D3DRS_FOGENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE,
    D3DRS_SHADEMODE,
    D3DRS_SPECULARENABLE,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE,
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE,
    D3DRS_POINTSCALEENABLE,
    D3DRS_POINTSCALE_A,
    D3DRS_POINTSCALE_B,
    D3DRS_POINTSCALE_C,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_POINTSIZE_MAX,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_TWEENFACTOR,
};

} // namespace

// D3DSBT_ALL raises both the vertex and the pixel flag, so the tests below depend on their order:
// all has to be tried before vertex, or a full block would get only the vertex render states.
StateMask StateMask::ForType(D3DSTATEBLOCKTYPE type)
{
    StateMask mask;
    const bool all = type == D3DSBT_ALL;
    const bool vertex = all || type == D3DSBT_VERTEXSTATE;
    const bool pixel = all || type == D3DSBT_PIXELSTATE;
    std::bitset<D3DRS_COUNT> vertexStates;
    for (DWORD rs : kVertexRenderStates) {
        vertexStates.set(rs);
    }
    if (all) {
        mask.renderStates.set();
    } else if (vertex) {
        mask.renderStates = vertexStates;
    } else if (pixel) {
        // Pixel states are the complement of the vertex list, so a render state left out of that
        // list lands here by default.
        mask.renderStates = ~vertexStates;
    }
    for (DWORD stage = 0; stage < D3DMAX_TEXTURE_STAGES; ++stage) {
        if (all) {
            mask.stageStates[stage].set();
        } else if (vertex) {
            // Coordinate index and texture transform flags belong to vertex processing, although
            // they are stored per texture stage.
            mask.stageStates[stage].set(D3DTSS_TEXCOORDINDEX).set(D3DTSS_TEXTURETRANSFORMFLAGS);
        } else if (pixel) {
            mask.stageStates[stage].set();
            // Clears the two vertex entries again, so the vertex and pixel masks never overlap
            // here and together equal the full one.
            mask.stageStates[stage].reset(D3DTSS_TEXCOORDINDEX).reset(D3DTSS_TEXTURETRANSFORMFLAGS);
        }
        // Samplers and textures go with pixel state; a vertex block leaves them unmarked.
        if (pixel) {
            mask.samplerStates[stage].set();
        }
    }
    if (pixel) {
        mask.textures.set();
    }
    if (vertex) {
        mask.transforms.set();
        mask.material = true;
        mask.lights.set();
        mask.lightEnabled.set();
        mask.fvf = true;
        // Viewport and stream follow all, not vertex: a full block covers them, a vertex block
        // does not.
        mask.viewport = all;
        mask.stream = all;
    }
    return mask;
}
