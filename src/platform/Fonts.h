// Fonts: a face found by name, weight and slant through fontconfig (a missing face such as "Arial" resolves
// to its metric-compatible replacement, e.g. Liberation Sans), sized in pixels, measured and rendered
// (anti-aliased) with FreeType into 32-bit images. Characters the face lacks are taken from a fallback face
// that has them (the Chinese texts of the program). Text is UTF-8.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct FontRequest {
    std::string face = "Arial";
    // As GDI's CreateFont: below 0 the character (em) height in pixels, above 0 the cell height (ascent +
    // descent), 0 a default of 16 pixels cell height.
    int height = 0;
    int weight = 400; // 100..900; 700 is bold
    bool italic = false;
};

class Font {
public:
    // Null when fontconfig finds no font file at all.
    static std::shared_ptr<Font> Create(const FontRequest& request);
    virtual ~Font() = default;

    virtual int Ascent() const = 0;  // pixels above the baseline
    virtual int Descent() const = 0; // pixels below it
    int Height() const { return Ascent() + Descent(); }
    // The font file and family fontconfig chose.
    virtual const std::string& FilePath() const = 0;
    virtual const std::string& FamilyName() const = 0;

    // The extent of a single line as GetTextExtentPoint32 gives it: the sum of the advances, and Height().
    virtual SIZE Measure(std::string_view text) const = 0;

    // Draws one line with the top of its cell at (x, y) into a 32-bit image of 0x00RRGGBB pixels: each pixel
    // is blended from what is there towards `colour` by the glyph's coverage. `stride` is the distance in
    // pixels from one row to the next (negative for a bottom-up image whose `pixels` points at the top
    // row). Nothing is drawn outside `clip` or the image.
    virtual void Draw(std::string_view text, int x, int y, COLORREF colour, std::uint32_t* pixels, int width,
                      int height, std::ptrdiff_t stride, const RECT& clip) const = 0;
};
