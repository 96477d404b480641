// Fonts on fontconfig and FreeType. Each Font owns its FreeType faces (the matched one and fallbacks for
// characters it lacks), sized once at creation.
#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Finds font files through fontconfig, then measures and draws UTF-8 text with FreeType.
// Font::Create matches a file, opens its face and passes it to FreeTypeFont, which derives the
// pixel size and cell metrics once. Measure and Draw decode one character at a time and ask
// FaceFor for a face, which may open a fallback and remember it. One process-wide mutex guards the
// shared FreeType library and the fonts' mutable caches. The private helpers expect it to be held
// already and must not lock it themselves, since it is not recursive.
std::mutex& LibraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

FT_Library Library()
{
    // Initialised once on first use. A failure is kept as null and not tried again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
    }();
    return library;
}

struct Match {
    std::string file;
    int index = 0;
    std::string family;
};

// fontconfig's best face for the request; with `character` only faces that have it.
bool FindFace(const FontRequest& request, char32_t character, Match& out)
{
    if (FcInit() == FcFalse) {
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(request.weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only scalable faces are wanted, because SizeFace sets an arbitrary size that a bitmap font
    // might not offer.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcCharSet* charset = nullptr;
    if (character != 0) {
        charset = FcCharSetCreate();
        FcCharSetAddChar(charset, character);
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    }
    // Both substitutions must precede FcFontMatch: they apply the configured aliases and fill in
    // the defaults that matching relies on.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    if (match != nullptr) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // The strings belong to match, so they are copied before it is destroyed below.
            out.file = reinterpret_cast<const char*>(file);
            out.index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
            out.family = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
                             ? reinterpret_cast<const char*>(family)
                             : std::string();
            ok = true;
        }
        // The character set in the pattern is only a preference, and fontconfig returns its
        // nearest font even if that lacks the character. The result is therefore checked, and
        // false means no usable fallback, although out may already be filled.
        if (character != 0) {
            FcCharSet* has = nullptr;
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) != FcResultMatch ||
                FcCharSetHasChar(has, character) == FcFalse) {
                ok = false;
            }
        }
        FcPatternDestroy(match);
    }
    // The pattern holds its own reference to the set, so this releases only the one made here.
    if (charset != nullptr) {
        FcCharSetDestroy(charset);
    }
    FcPatternDestroy(pattern);
    return ok;
}

// Decodes one UTF-8 character; invalid bytes come out as U+FFFD one at a time.
char32_t NextChar(std::string_view text, std::size_t& i)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length: 0xC3 shifted right by 5 is 6, so two bytes; 0xE2
    // shifted by 4 is 14, so three. A stray continuation byte gives 0.
    int length = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask strips the length bits, leaving 0x1F for two bytes, 0x0F for three and 0x07 for
    // four. For C3 A9 this yields 3, and the loop makes it 3 * 64 + 0x29 = 0xE9.
    char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh as
        // a possible start of its own.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    return c;
}

// Owns the face passed in and the fallbacks it opens later. Its size and metrics are fixed in the
// constructor, and its const methods still change the caches and the faces' glyph slots.
class FreeTypeFont final : public Font {
public:
    FreeTypeFont(FontRequest request, FT_Face face, Match match)
        : request_(std::move(request)), match_(std::move(match))
    {
        faces_.push_back(face);
        const FT_Face f = face;
        const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        // GDI's cell: the Windows ascent and descent of the OS/2 table, else the face's own.
        double ascentUnits = os2 != nullptr && os2->usWinAscent > 0 ? os2->usWinAscent : f->ascender;
        // FreeType's descender is negative below the baseline, hence the sign change. The test is
        // the same as for the ascent, so both values come from one table.
        double descentUnits = os2 != nullptr && os2->usWinAscent > 0 ? os2->usWinDescent : -f->descender;
        const double em = f->units_per_EM > 0 ? f->units_per_EM : 1000;
        // Without usable metrics the em is split 80 to 20, which also keeps the division below
        // away from zero.
        if (ascentUnits + descentUnits <= 0) {
            ascentUnits = em * 0.8;
            descentUnits = em * 0.2;
        }
        double emPixels = 0;
        // A negative height is the em size in pixels; a positive one is the whole cell, with 0
        // taken as 16. For an em of 2048, ascent 1854 and descent 434, a cell of 16 gives 16 *
        // 2048 / 2288, about 14.32 pixels, which rounds to ascent 13 and descent 3.
        if (request_.height < 0) {
            emPixels = -request_.height;
        } else {
            const int cell = request_.height == 0 ? 16 : request_.height;
            emPixels = cell * em / (ascentUnits + descentUnits);
        }
        emPixels_ = std::max(1.0, emPixels);
        ascent_ = static_cast<int>(std::lround(ascentUnits * emPixels_ / em));
        descent_ = static_cast<int>(std::lround(descentUnits * emPixels_ / em));
        // Must come after emPixels_ is set, since SizeFace reads it.
        SizeFace(face);
    }

    ~FreeTypeFont() override
    {
        // Closing a face changes the shared library's state, so it needs the same lock as loading
        // glyphs.
        std::lock_guard lock(LibraryMutex());
        for (FT_Face f : faces_) {
            FT_Done_Face(f);
        }
    }

    int Ascent() const override { return ascent_; }
    int Descent() const override { return descent_; }
    const std::string& FilePath() const override { return match_.file; }
    const std::string& FamilyName() const override { return match_.family; }

    SIZE Measure(std::string_view text) const override
    {
        std::lock_guard lock(LibraryMutex());
        long width = 0;
        for (std::size_t i = 0; i < text.size();) {
            const char32_t c = NextChar(text, i);
            // Each advance is rounded to whole pixels before it is added, as the pen in Draw is
            // moved.
            width += AdvanceOf(c);
        }
        return SIZE{static_cast<LONG>(width), static_cast<LONG>(Height())};
    }

    void Draw(std::string_view text, int x, int y, COLORREF colour, std::uint32_t* pixels, int width,
              int height, std::ptrdiff_t stride, const RECT& clip) const override
    {
        if (pixels == nullptr) {
            return;
        }
        // Intersects the clip with the image, so the tests in the loops below also keep writes
        // inside the buffer.
        const int left = std::max<int>(0, clip.left);
        const int top = std::max<int>(0, clip.top);
        const int right = std::min<int>(width, clip.right);
        const int bottom = std::min<int>(height, clip.bottom);
        const std::uint32_t cr = GetRValue(colour);
        const std::uint32_t cg = GetGValue(colour);
        const std::uint32_t cb = GetBValue(colour);
        std::lock_guard lock(LibraryMutex());
        int penX = x;
        // The caller's y is the top of the cell, whereas glyphs are placed relative to the
        // baseline.
        const int baseline = y + ascent_;
        for (std::size_t i = 0; i < text.size();) {
            const char32_t c = NextChar(text, i);
            FT_Face face = FaceFor(c);
            if (face == nullptr || FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
                // A character that cannot be rendered draws nothing but still moves the pen if its
                // advance can be loaded.
                penX += AdvanceOf(c);
                continue;
            }
            // The slot belongs to the face and is overwritten by its next load, so this glyph is
            // blended completely before the next character is handled.
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            const int gx = penX + g->bitmap_left;
            // The bitmap's top is counted upwards from the baseline: with baseline 20 and top 12,
            // the first row lands on y 8.
            const int gy = baseline - g->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                const int py = gy + static_cast<int>(row);
                if (py < top || py >= bottom) {
                    continue;
                }
                // FreeType's pitch counts bytes, while stride counts 32-bit pixels.
                const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
                std::uint32_t* dst = pixels + static_cast<std::ptrdiff_t>(py) * stride;
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int px = gx + static_cast<int>(col);
                    if (px < left || px >= right) {
                        continue;
                    }
                    // Coverage from 0 to 255. A monochrome bitmap packs eight pixels per byte,
                    // highest bit first: column 10 is bit 5 of byte 1, scaled to 0 or 255.
                    const std::uint32_t a = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                                ? ((src[col >> 3] >> (7 - (col & 7))) & 1) * 255
                                                : src[col];
                    if (a == 0) {
                        continue;
                    }
                    const std::uint32_t old = dst[px];
                    // Weighted mean of old and new: an old 200 under a text value of 0 at coverage
                    // 128 gives 200 * 127 / 255 = 99. The pixel is written with its top byte zero.
                    const std::uint32_t r = (((old >> 16) & 0xFF) * (255 - a) + cr * a) / 255;
                    const std::uint32_t gg = (((old >> 8) & 0xFF) * (255 - a) + cg * a) / 255;
                    const std::uint32_t b = ((old & 0xFF) * (255 - a) + cb * a) / 255;
                    dst[px] = (r << 16) | (gg << 8) | b;
                }
            }
            // Advances are in 64ths of a pixel, and adding 32 rounds to the nearest: 500 becomes
            // 532 >> 6 = 8.
            penX += static_cast<int>((g->advance.x + 32) >> 6);
        }
    }

private:
    void SizeFace(FT_Face face) const
    {
        // At 72 dpi one point is one pixel, so the size in 64ths of a point is the pixel size
        // times 64; 14.32 becomes 916.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels_ * 64)), 72, 72);
    }

    // The face that draws `c`: the matched one when it has the character, else a fallback that has it.
    FT_Face FaceFor(char32_t c) const
    {
        // Glyph index 0 means that the face lacks the character. Control characters stay with the
        // matched face, so they start no fallback search.
        if (FT_Get_Char_Index(faces_[0], c) != 0 || c < 0x20) {
            return faces_[0];
        }
        auto it = fallbackFor_.find(c);
        if (it != fallbackFor_.end()) {
            return it->second;
        }
        FT_Face chosen = faces_[0];
        Match m;
        if (FindFace(request_, c, m)) {
            // Faces are keyed by file and index, so characters found in the same font share one
            // open face instead of opening it for each.
            auto known = std::find_if(fallbackFiles_.begin(), fallbackFiles_.end(), [&](const auto& entry) {
                return entry.first == m.file + "#" + std::to_string(m.index);
            });
            if (known != fallbackFiles_.end()) {
                chosen = known->second;
            } else {
                FT_Face extra = nullptr;
                if (FT_New_Face(Library(), m.file.c_str(), m.index, &extra) == 0) {
                    SizeFace(extra);
                    faces_.push_back(extra);
                    fallbackFiles_.emplace_back(m.file + "#" + std::to_string(m.index), extra);
                    chosen = extra;
                }
            }
        }
        // The matched face is stored too when no fallback was found or opened, so the costly
        // fontconfig search runs once per missing character.
        fallbackFor_.emplace(c, chosen);
        return chosen;
    }

    // Loads the glyph without rendering it; a failure counts as zero width.
    long AdvanceOf(char32_t c) const
    {
        FT_Face face = FaceFor(c);
        if (face == nullptr || FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) {
            return 0;
        }
        return static_cast<long>((face->glyph->advance.x + 32) >> 6);
    }

    FontRequest request_;
    Match match_;
    double emPixels_ = 16;
    int ascent_ = 0;
    int descent_ = 0;
    // Holds the owned faces, the matched one first. The two containers below only point into this
    // set and free nothing.
    mutable std::vector<FT_Face> faces_;
    mutable std::map<char32_t, FT_Face> fallbackFor_;
    mutable std::vector<std::pair<std::string, FT_Face>> fallbackFiles_;
};

} // namespace

std::shared_ptr<Font> Font::Create(const FontRequest& request)
{
    Match match;
    if (!FindFace(request, 0, match)) {
        return nullptr;
    }
    // Held until the font is built, because the constructor also calls FreeType and does not lock
    // for itself.
    std::lock_guard lock(LibraryMutex());
    if (Library() == nullptr) {
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), match.file.c_str(), match.index, &face) != 0) {
        return nullptr;
    }
    // The new font takes over the face and closes it in its destructor.
    return std::make_shared<FreeTypeFont>(request, face, std::move(match));
}
