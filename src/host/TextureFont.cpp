// The texture font: the alphabet painted with the platform's painter, converted to 4-bit alpha, and drawn
// as batched screen-space quads between two state blocks.
#include "host/TextureFont.h"

#include "platform/Painter.h"

#include <cmath>
#include <cstring>

namespace {

// Turns a system font into a texture of glyph cells and draws text from it as screen-space quads.
// Prepare measures the alphabet with PaintAlphabet until a texture size fits, paints it into a
// bitmap and copies the coverage into the texture's alpha; the cell rectangles recorded on the way
// are what DrawString later uses for both texture coordinates and advances. Restore adds the
// vertex buffer and two state blocks, which Invalidate drops again without touching the texture.
// DrawString needs both stages and brackets its work by capturing one block and applying the
// other.
struct FontVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
// The size is passed as the stream stride and has to match the layout kFontFvf describes: four
// position floats, a four-byte colour and two texture coordinates, 16 + 4 + 8 = 28 bytes.
static_assert(sizeof(FontVertex) == 28);

constexpr DWORD kFontFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kVertexBufferBytes = 9600;
// A full batch has to fit the vertex buffer: 100 triangles of 3 vertices at 28 bytes take 8400 of
// the 9600 bytes. Raising this or growing FontVertex means checking that again.
constexpr UINT kTrianglesPerBatch = 100;

// Clearing the pointer makes a repeated release harmless and lets the null checks in Restore and
// DrawString tell which stage is in place.
template <typename T> void ReleaseAndClear(T*& object)
{
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

bool Printable(unsigned char c)
{
    return c >= 32 && c <= 127;
}

} // namespace

TextureFont::TextureFont(const char* face, int height, DWORD flags)
    : face_(face != nullptr ? std::string(face).substr(0, 79) : std::string()), height_(height), flags_(flags)
{
}

TextureFont::~TextureFont()
{
    Destroy();
}

// Converts points to pixels at the device's resolution, shrunk by textScale_: 12 points at 96 dpi
// give 12 * 96 / 72 = 16 pixels, or 8 at a scale of 0.5. The height goes to CreateFont negated,
// which asks for character height instead of cell height. The caller owns the font.
HFONT TextureFont::MakeFont(HDC dc) const
{
    const int pixels =
        MulDiv(height_, static_cast<int>(static_cast<float>(GetDeviceCaps(dc, LOGPIXELSY)) * textScale_), 72);
    if (pixels <= 0) {
        return nullptr; // scaled down to nothing
    }
    return CreateFont(-pixels, 0, 0, 0, (flags_ & kFontBold) != 0 ? FW_BOLD : FW_NORMAL,
                      (flags_ & kFontItalic) != 0 ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH,
                      face_.c_str());
}

// Lays out characters 32 to 126 in rows with the font selected in the DC. Without `paint` it only
// measures, returning D3DERR_MOREDATA when the current texture size is too small; with it, the
// same walk draws and records the rectangles. Sharing one walk keeps the measured and painted
// layouts identical, provided font and size are unchanged between the calls.
HRESULT TextureFont::PaintAlphabet(HDC dc, bool paint)
{
    SIZE size{};
    if (!GetTextExtentPoint32(dc, "x", 1, &size)) {
        return E_FAIL;
    }
    // Padding on both sides of a glyph, rounded up: a height of 16 gives 4.8, so 5. It is
    // recomputed here because it depends on the selected font.
    spacing_ = static_cast<int>(std::ceil(static_cast<float>(size.cy) * 0.3f));
    const auto width = static_cast<LONG>(textureWidth_);
    const auto height = static_cast<LONG>(textureHeight_);
    LONG x = spacing_;
    LONG y = 0;
    for (int c = 32; c < 127; ++c) {
        const char text[2] = {static_cast<char>(c), '\0'};
        if (!GetTextExtentPoint32(dc, text, 1, &size)) {
            return E_FAIL;
        }
        if (x + size.cx + spacing_ > width) {
            x = spacing_;
            y += size.cy + 1;
        }
        if (y + size.cy > height) {
            return D3DERR_MOREDATA;
        }
        if (paint) {
            if (!ExtTextOut(dc, x, y, ETO_OPAQUE, nullptr, text, 1, nullptr)) {
                return E_FAIL;
            }
            // The cell includes the padding, so overhanging strokes stay inside it. With spacing
            // 5, a glyph 8 wide at x = 5 gets the cell 0 to 18; the next glyph starts at 23 and
            // its cell at 18, so neighbours meet without overlapping.
            rects_[static_cast<std::size_t>(c - 32)] = {
                static_cast<float>(x - spacing_) / static_cast<float>(width),
                static_cast<float>(y) / static_cast<float>(height),
                static_cast<float>(x + size.cx + spacing_) / static_cast<float>(width),
                static_cast<float>(y + size.cy) / static_cast<float>(height)};
        }
        x += size.cx + 2 * spacing_;
    }
    return S_OK;
}

HRESULT TextureFont::Prepare(IDirect3DDevice9* device)
{
    if (device == nullptr) {
        return E_FAIL;
    }
    // Drops what an earlier call made, so the object can be prepared again, also for another
    // device.
    Destroy();
    device_ = device;
    device_->AddRef();
    // Has to be reset before MakeFont, which reads it; a scale left from an earlier device would
    // shrink the font.
    textScale_ = 1.0f;
    rects_ = {};

    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_TEXT);
    HFONT font = MakeFont(dc);
    if (font == nullptr) {
        DeleteDC(dc);
        return E_FAIL;
    }
    HGDIOBJ oldFont = SelectObject(dc, font);

    HRESULT hr = S_OK;
    textureWidth_ = textureHeight_ = 128;
    // Doubles the square from 128 until the dry run fits. The device's limit is left out of
    // account here and handled below.
    while ((hr = PaintAlphabet(dc, false)) == D3DERR_MOREDATA) {
        textureWidth_ *= 2;
        textureHeight_ *= 2;
    }
    D3DCAPS9 caps{};
    device_->GetDeviceCaps(&caps);
    if (SUCCEEDED(hr) && textureWidth_ > caps.MaxTextureWidth && caps.MaxTextureWidth > 0) {
        // Starts from the ratio of the sizes: if 512 is needed and 256 allowed, the scale is 0.5.
        // Should the layout still not fit, it falls to 0.45, then 0.405, until it fits or MakeFont
        // finds no pixels left.
        textScale_ = static_cast<float>(caps.MaxTextureWidth) / static_cast<float>(textureWidth_);
        textureWidth_ = textureHeight_ = caps.MaxTextureWidth;
        for (bool first = true;; first = false) {
            if (!first) {
                textScale_ *= 0.9f;
            }
            HFONT scaled = MakeFont(dc);
            if (scaled == nullptr) {
                hr = E_FAIL;
                break;
            }
            // The new font is selected before the old one is deleted, since GDI does not delete a
            // font that is selected into a DC.
            SelectObject(dc, scaled);
            DeleteObject(font);
            font = scaled;
            hr = PaintAlphabet(dc, false);
            if (hr != D3DERR_MOREDATA) {
                break;
            }
        }
    }

    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    if (SUCCEEDED(hr)) {
        // The managed pool lets the texture survive a device reset, so only Restore has to be
        // repeated after one.
        hr = device_->CreateTexture(textureWidth_, textureHeight_, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                    &texture_, nullptr);
    }
    if (SUCCEEDED(hr)) {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = static_cast<LONG>(textureWidth_);
        // A negative height makes the bitmap top-down, so its row y is the texture's row y in the
        // copy below.
        info.bmiHeader.biHeight = -static_cast<LONG>(textureHeight_);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        hr = bitmap != nullptr ? S_OK : E_FAIL;
    }
    if (SUCCEEDED(hr)) {
        oldBitmap = SelectObject(dc, bitmap);
        SetTextColor(dc, 0x00FFFFFF);
        SetBkColor(dc, 0x00000000);
        SetTextAlign(dc, TA_TOP);
        hr = PaintAlphabet(dc, true);
    }
    if (SUCCEEDED(hr)) {
        D3DLOCKED_RECT locked{};
        hr = texture_->LockRect(0, &locked, nullptr, 0);
        if (SUCCEEDED(hr)) {
            const auto* source = static_cast<const std::uint32_t*>(bits);
            for (UINT y = 0; y < textureHeight_; ++y) {
                auto* row = reinterpret_cast<std::uint16_t*>(static_cast<BYTE*>(locked.pBits) +
                                                             static_cast<std::ptrdiff_t>(y) * locked.Pitch);
                for (UINT x = 0; x < textureWidth_; ++x) {
                    // White text on black makes any colour byte the glyph's coverage; its top four
                    // bits become alpha. 0x80 turns into 0x8FFF, white at alpha 8, so modulation
                    // yields the text colour, while values below 0x10 become fully transparent.
                    const auto alpha =
                        static_cast<std::uint16_t>((source[y * textureWidth_ + x] & 0xFF) >> 4);
                    row[x] =
                        alpha == 0 ? std::uint16_t{0} : static_cast<std::uint16_t>((alpha << 12) | 0x0FFF);
                }
            }
            texture_->UnlockRect(0);
        }
    }
    if (oldBitmap != nullptr) {
        // The original objects go back into the DC first, because the bitmap and font cannot be
        // deleted while selected.
        SelectObject(dc, oldBitmap);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
    if (FAILED(hr)) {
        ReleaseAndClear(texture_);
    }
    return hr;
}

// Between Begin and End the calls are recorded, not applied. Restore runs this twice to get two
// blocks covering the same states; a state that DrawString changes has to be listed here, or its
// capture will not put it back.
HRESULT TextureFont::RecordStateBlock(bool blending, IDirect3DStateBlock9** block)
{
    IDirect3DDevice9* d = device_;
    d->BeginStateBlock();
    d->SetTexture(0, texture_);
    d->SetRenderState(D3DRS_ZENABLE, (flags_ & kFontDepthTest) != 0 ? TRUE : FALSE);
    if (blending) {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    } else {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Rejects empty texels: alpha 0 fails, while the smallest nonzero 4-bit alpha expands to 17
    // and passes with an opaque text colour.
    d->SetRenderState(D3DRS_ALPHAREF, 0x08);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_CLIPPING, TRUE);
    d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    return d->EndStateBlock(block);
}

HRESULT TextureFont::Restore()
{
    if (device_ == nullptr || texture_ == nullptr) {
        return E_FAIL;
    }
    Invalidate();
    HRESULT hr = device_->CreateVertexBuffer(kVertexBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                             D3DPOOL_DEFAULT, &vertices_, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    bool blending = false;
    IDirect3D9* direct3d = nullptr;
    IDirect3DSurface9* target = nullptr;
    D3DCAPS9 caps{};
    D3DDISPLAYMODE mode{};
    D3DSURFACE_DESC desc{};
    // Asks whether the current render target's format supports blending. If a query fails,
    // blending stays off and the alpha test alone cuts out the glyphs.
    if (SUCCEEDED(device_->GetDirect3D(&direct3d)) && SUCCEEDED(device_->GetDeviceCaps(&caps)) &&
        SUCCEEDED(device_->GetDisplayMode(0, &mode)) && SUCCEEDED(device_->GetRenderTarget(0, &target)) &&
        SUCCEEDED(target->GetDesc(&desc))) {
        blending = SUCCEEDED(direct3d->CheckDeviceFormat(
            caps.AdapterOrdinal, caps.DeviceType, mode.Format,
            D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_SURFACE, desc.Format));
    }
    ReleaseAndClear(target);
    ReleaseAndClear(direct3d);
    hr = RecordStateBlock(blending, &savedState_);
    if (SUCCEEDED(hr)) {
        hr = RecordStateBlock(blending, &drawingState_);
    }
    if (FAILED(hr)) {
        // All or nothing: DrawString tests only savedState_, which is enough because a failure of
        // either block clears both.
        Invalidate();
    }
    return hr;
}

// The vertex buffer is in the default pool, and a device reset fails while such resources or state
// blocks are still held.
void TextureFont::Invalidate()
{
    ReleaseAndClear(vertices_);
    ReleaseAndClear(savedState_);
    ReleaseAndClear(drawingState_);
}

void TextureFont::Forget()
{
    ReleaseAndClear(texture_);
    ReleaseAndClear(device_);
}

void TextureFont::Destroy()
{
    Invalidate();
    Forget();
}

HRESULT TextureFont::DrawString(float x, float y, D3DCOLOR colour, const char* text, DWORD flags)
{
    if (device_ == nullptr || vertices_ == nullptr || savedState_ == nullptr || text == nullptr) {
        return E_FAIL;
    }
    // Capture has to come before Apply, otherwise the block would save the font's own states as
    // the caller's.
    savedState_->Capture();
    drawingState_->Apply();
    device_->SetFVF(kFontFvf);
    device_->SetPixelShader(nullptr);
    device_->SetStreamSource(0, vertices_, 0, sizeof(FontVertex));
    if ((flags & kDrawFiltered) != 0) {
        // Overrides the recorded point sampling; both sampler states are in the saved block, so
        // they are undone at the end.
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    const float texW = static_cast<float>(textureWidth_);
    const float texH = static_cast<float>(textureHeight_);
    const float spacing = static_cast<float>(spacing_);
    const std::array<float, 4>& space = rects_[0];
    const float lineHeight = (space[3] - space[1]) * texH;
    if ((flags & (kDrawCentreX | kDrawCentreY)) != 0) {
        D3DVIEWPORT9 viewport{};
        device_->GetViewport(&viewport);
        if ((flags & kDrawCentreX) != 0) {
            // Measures up to the first line feed only; later lines start at the same left edge.
            // The padding is taken off each cell, so a cell of 18 with spacing 5 counts as 8 at
            // scale 1.
            float lineWidth = 0.0f;
            for (const char* p = text; *p != '\0' && *p != '\n'; ++p) {
                const auto c = static_cast<unsigned char>(*p);
                if (Printable(c)) {
                    const std::array<float, 4>& r = rects_[c - 32u];
                    lineWidth += (r[2] - r[0]) * texW / textScale_ - 2.0f * spacing;
                }
            }
            x = (static_cast<float>(viewport.Width) - lineWidth) / 2.0f;
        }
        if ((flags & kDrawCentreY) != 0) {
            y = (static_cast<float>(viewport.Height) - lineHeight) / 2.0f;
        }
    }
    // Each quad begins with its left padding, so the pen moves back to put the glyph itself at x:
    // for x = 100 and spacing 5 the quad starts at 95.
    x -= spacing;
    const float lineStart = x;

    void* memory = nullptr;
    // Discard hands out fresh memory, so the device can still be reading an earlier batch while
    // this one is written.
    HRESULT hr = vertices_->Lock(0, 0, &memory, D3DLOCK_DISCARD);
    if (FAILED(hr)) {
        savedState_->Apply();
        return hr;
    }
    auto* v = static_cast<FontVertex*>(memory);
    UINT triangles = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // Unsigned, so that bytes above 127 are skipped by Printable and never become a negative
        // index.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            x = lineStart;
            y += lineHeight;
            continue;
        }
        if (!Printable(c)) {
            continue;
        }
        const std::array<float, 4>& r = rects_[c - 32u];
        const float w = (r[2] - r[0]) * texW / textScale_;
        const float h = (r[3] - r[1]) * texH / textScale_;
        if (c != ' ') {
            // Direct3D 9 has pixel centres at whole coordinates, so the half-pixel shift lines
            // texels up with pixels and keeps the text sharp. Both triangles run clockwise, as the
            // recorded cull mode requires.
            const float left = x - 0.5f;
            const float top = y - 0.5f;
            const float right = x + w - 0.5f;
            const float bottom = y + h - 0.5f;
            *v++ = FontVertex{left, bottom, 0.9f, 1.0f, colour, r[0], r[3]};
            *v++ = FontVertex{left, top, 0.9f, 1.0f, colour, r[0], r[1]};
            *v++ = FontVertex{right, bottom, 0.9f, 1.0f, colour, r[2], r[3]};
            *v++ = FontVertex{right, top, 0.9f, 1.0f, colour, r[2], r[1]};
            *v++ = FontVertex{right, bottom, 0.9f, 1.0f, colour, r[2], r[3]};
            *v++ = FontVertex{left, top, 0.9f, 1.0f, colour, r[0], r[1]};
            triangles += 2;
            // Reached after 50 visible characters. The buffer has to be unlocked before it is
            // drawn, then the writing starts again at its beginning.
            if (triangles == kTrianglesPerBatch) {
                vertices_->Unlock();
                device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
                triangles = 0;
                if (FAILED(vertices_->Lock(0, 0, &memory, D3DLOCK_DISCARD))) {
                    savedState_->Apply();
                    return E_FAIL;
                }
                v = static_cast<FontVertex*>(memory);
            }
        }
        // Neighbouring quads overlap by the padding, leaving the glyph's own width as the advance.
        // Spaces get here too, moving the pen without a quad.
        x += w - 2.0f * spacing;
    }
    vertices_->Unlock();
    if (triangles > 0) {
        device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    }
    savedState_->Apply();
    return S_OK;
}
