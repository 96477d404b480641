// A font drawn from a texture: at preparation the printable ASCII characters of a system font are painted
// into an A4R4G4B4 texture and their rectangles recorded; drawing a string then emits two pre-transformed
// textured triangles per character, with no font work at draw time. One per device.
//
// Life: construct -> Prepare (texture) -> Restore (vertex buffer, state blocks) -> DrawString ...
// -> Invalidate (before a reset; Restore again after it) -> Forget, or Destroy for both.
#pragma once

#include "platform/D3D9.h"

#include <array>
#include <string>

inline constexpr DWORD kFontBold = 1;
inline constexpr DWORD kFontItalic = 2;
inline constexpr DWORD kFontDepthTest = 4;

inline constexpr DWORD kDrawCentreX = 1;
inline constexpr DWORD kDrawCentreY = 2;
inline constexpr DWORD kDrawFiltered = 8;

class TextureFont {
public:
    // face: at most 79 characters are kept; height in points; flags kFont*.
    TextureFont(const char* face, int height, DWORD flags = 0);
    ~TextureFont();
    TextureFont(const TextureFont&) = delete;
    TextureFont& operator=(const TextureFont&) = delete;

    // Paints the alphabet into a new texture for `device` (keeps a reference to it).
    HRESULT Prepare(IDirect3DDevice9* device);
    // Creates the vertex buffer and the two state blocks.
    HRESULT Restore();
    void Invalidate();
    // Releases the texture and the device.
    void Forget();
    void Destroy();

    // Draws one or more lines (line feeds start new ones) at (x, y) in pixels, in `colour`, with the flags
    // kDrawCentreX, kDrawCentreY and kDrawFiltered; inside a scene. Every state it changes is put back,
    // except the stream source, FVF and pixel shader. E_FAIL before Prepare and Restore.
    HRESULT DrawString(float x, float y, D3DCOLOR colour, const char* text, DWORD flags = 0);

    UINT TextureWidth() const { return textureWidth_; }
    UINT TextureHeight() const { return textureHeight_; }
    float TextScale() const { return textScale_; }
    int Spacing() const { return spacing_; }
    IDirect3DTexture9* Texture() const { return texture_; }
    // left, top, right, bottom in texture coordinates, for characters 32..127.
    const std::array<float, 4>& CharacterRect(char c) const
    {
        return rects_[static_cast<std::size_t>(c - 32)];
    }

private:
    HRESULT PaintAlphabet(HDC dc, bool paint);
    HFONT MakeFont(HDC dc) const;
    HRESULT RecordStateBlock(bool blending, IDirect3DStateBlock9** block);

    std::string face_;
    int height_;
    DWORD flags_;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DTexture9* texture_ = nullptr;
    IDirect3DVertexBuffer9* vertices_ = nullptr;
    UINT textureWidth_ = 0;
    UINT textureHeight_ = 0;
    float textScale_ = 1.0f;
    std::array<std::array<float, 4>, 96> rects_{};
    int spacing_ = 0;
    IDirect3DStateBlock9* savedState_ = nullptr;
    IDirect3DStateBlock9* drawingState_ = nullptr;
};
