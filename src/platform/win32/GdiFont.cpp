// Fonts through GDI: the face by name (the system's font mapper picks a replacement for a missing one, and
// font linking supplies the characters a face lacks), measured with GetTextExtentPoint32 and rendered
// anti-aliased into a DIB whose coverage is blended into the caller's image.
#include "platform/Fonts.h"

#include <algorithm>

#include "platform/win32/Win32Gui.h"

namespace {

class GdiFont final : public Font {
public:
    GdiFont(std::uintptr_t font, const win32::FontMetrics& metrics) : font_(font), metrics_(metrics) {}
    ~GdiFont() override { win32::DeleteGdiFont(font_); }
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    int Ascent() const override { return metrics_.ascent; }
    int Descent() const override { return metrics_.descent; }
    // GDI chooses among the installed fonts itself; the face's family stands for its file.
    const std::string& FilePath() const override { return metrics_.family; }
    const std::string& FamilyName() const override { return metrics_.family; }

    SIZE Measure(std::string_view text) const override
    {
        if (text.empty()) {
            return SIZE{0, Height()};
        }
        int width = 0;
        int height = 0;
        win32::MeasureText(font_, std::string(text), width, height);
        return SIZE{width, Height()};
    }

    void Draw(std::string_view text, int x, int y, COLORREF colour, std::uint32_t* pixels, int width,
              int height, std::ptrdiff_t stride, const RECT& clip) const override
    {
        if (text.empty() || pixels == nullptr) {
            return;
        }
        int w = 0;
        int h = 0;
        const std::vector<std::uint8_t> coverage = win32::RenderCoverage(font_, std::string(text), w, h);
        const int left = std::max({0, static_cast<int>(clip.left), x});
        const int top = std::max({0, static_cast<int>(clip.top), y});
        const int right = std::min({width, static_cast<int>(clip.right), x + w});
        const int bottom = std::min({height, static_cast<int>(clip.bottom), y + h});
        const std::uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
        for (int py = top; py < bottom; ++py) {
            std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(py) * stride;
            for (int px = left; px < right; ++px) {
                const std::uint32_t a =
                    coverage[static_cast<std::size_t>(py - y) * static_cast<std::size_t>(w) +
                             static_cast<std::size_t>(px - x)];
                if (a == 0) {
                    continue;
                }
                const std::uint32_t d = row[px];
                const auto mix = [a](std::uint32_t from, std::uint32_t to) {
                    return (from * (255 - a) + to * a + 127) / 255;
                };
                row[px] =
                    (mix((d >> 16) & 0xFF, r) << 16) | (mix((d >> 8) & 0xFF, g) << 8) | mix(d & 0xFF, b);
            }
        }
    }

private:
    std::uintptr_t font_;
    win32::FontMetrics metrics_;
};

} // namespace

std::shared_ptr<Font> Font::Create(const FontRequest& request)
{
    // CreateFont's own rule for the height (negative: the em height, positive: the cell, 0: a default).
    const int height = request.height == 0 ? 16 : request.height;
    win32::FontMetrics metrics;
    const std::uintptr_t font =
        win32::CreateGdiFont(request.face, height, request.weight, request.italic, metrics);
    if (font == 0) {
        return nullptr;
    }
    return std::make_shared<GdiFont>(font, metrics);
}
