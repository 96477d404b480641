// The small GDI over 32-bit images: window contexts paint into the window's kept image and present it,
// memory contexts paint into the selected DIB section.
#include "platform/Painter.h"

#include "platform/Fonts.h"
#include "platform/core/WindowSystem.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Draws GDI-style fills, text and copies into 32-bit images held in memory. Objects and contexts
// live on the heap with their addresses as handles, and two sets record which addresses are live,
// so a handle is looked up before it is followed. A drawing call finds its pixels through
// TargetOf, which picks the window's canvas or the selected bitmap, and then goes through Fill,
// DrawLine or BitBlt. Window drawing is passed to the backend when the context is released, bitmap
// drawing stays in the bitmap. Selection counts tie objects to contexts: an object must be
// deselected before it can be deleted.
enum class ObjectKind { Brush, Font, Bitmap };

// One structure serves the three kinds of object, and kind tells which fields count: colour and
// nullBrush for brushes, font for fonts, the pixels and their size for bitmaps.
struct GdiObject {
    ObjectKind kind = ObjectKind::Brush;
    // Stock objects are shared by the whole process, and DeleteObject refuses them.
    bool stock = false;
    bool nullBrush = false;
    COLORREF colour = 0;
    std::shared_ptr<Font> font;
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    // Whether pixels begins with the top row on screen; TargetOf turns this into the sign of the
    // stride.
    bool topDown = true;
    // How many context slots hold this object. SelectObject and DeleteDC keep the count, and
    // DeleteObject refuses while it is above zero.
    int selections = 0;
};

// A window context has window set and a memory context has it null. The three object pointers are
// borrowed, and null means nothing has been selected yet.
struct DeviceContext {
    HWND window = nullptr;
    GdiObject* bitmap = nullptr;
    GdiObject* font = nullptr;
    GdiObject* brush = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
    int backMode = OPAQUE;
    UINT align = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    // Rectangles that drawing must leave alone, in target coordinates. They pile up through
    // ExcludeClipRect and last as long as the context.
    std::vector<RECT> excluded;
};

// The live objects. A function-local static exists from its first use, so the order of static
// initialisation in other files does not matter.
std::set<GdiObject*>& Objects()
{
    static std::set<GdiObject*> objects;
    return objects;
}

std::set<DeviceContext*>& Contexts()
{
    static std::set<DeviceContext*> contexts;
    return contexts;
}

GdiObject* AsObject(HGDIOBJ h)
{
    auto* o = reinterpret_cast<GdiObject*>(h);
    // The address is compared with the live set and not dereferenced first, so null, a deleted
    // handle or a system colour number gives null here.
    return Objects().count(o) != 0 ? o : nullptr;
}

DeviceContext* AsContext(HDC h)
{
    auto* dc = reinterpret_cast<DeviceContext*>(h);
    return Contexts().count(dc) != 0 ? dc : nullptr;
}

// Takes ownership on the heap and registers the address; DeleteObject is the counterpart. Stock
// objects made this way stay for the life of the process.
GdiObject* NewObject(GdiObject object)
{
    auto* o = new GdiObject(std::move(object));
    Objects().insert(o);
    return o;
}

GdiObject* StockBrush(COLORREF colour, bool null = false)
{
    GdiObject o;
    o.stock = true;
    o.colour = colour;
    o.nullBrush = null;
    return NewObject(std::move(o));
}

// The font of a context that has none selected, created once on first use. The negative height
// asks for a character height of 11 pixels, as in GDI, rather than a cell height. If Font::Create
// gives nothing, the object still exists with an empty font, which is why callers test FontOf for
// null.
GdiObject* DefaultFont()
{
    static GdiObject* font = [] {
        GdiObject o;
        o.kind = ObjectKind::Font;
        o.stock = true;
        FontRequest request;
        request.face = "Tahoma";
        request.height = -11;
        o.font = Font::Create(request);
        return NewObject(std::move(o));
    }();
    return font;
}

// A fixed palette: window background and button face have their own colours, and any other index
// comes out black.
COLORREF SystemColour(int index)
{
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(212, 208, 200);
    default:
        return RGB(0, 0, 0);
    }
}

// The image a context draws on.
struct Target {
    // Null means there is nothing to draw on, which the drawing code treats as a no-op and not as
    // an error.
    std::uint32_t* top = nullptr; // the first row on screen
    // Distance to the next row down in pixels, not bytes; negative for a bottom-up bitmap.
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
};

// Worked out anew for each drawing call, because the window may have been resized or destroyed
// since the context was made. The result points into a vector, so it must not be kept across
// anything that could resize the canvas.
Target TargetOf(DeviceContext& dc)
{
    Target t;
    if (dc.window != nullptr) {
        WindowRecord* w = FindWindowRecord(dc.window);
        if (w == nullptr) {
            return t;
        }
        if (!ActiveWindowBackend().ShowsPainting(w->nativeId)) {
            // Swapping with an empty vector gives the memory back, where clear() would keep the
            // capacity.
            std::vector<std::uint32_t>().swap(w->canvas); // painted before the device came
            return t;
        }
        t.width = w->client.right - w->client.left;
        t.height = w->client.bottom - w->client.top;
        const std::size_t size =
            static_cast<std::size_t>(std::max(0, t.width)) * static_cast<std::size_t>(std::max(0, t.height));
        // A change in pixel count clears the canvas to black; otherwise the earlier drawing is
        // kept, so contexts opened one after another add to the same picture.
        if (w->canvas.size() != size) {
            w->canvas.assign(size, 0);
        }
        t.top = w->canvas.data();
        t.stride = t.width;
        return t;
    }
    if (dc.bitmap != nullptr && !dc.bitmap->pixels.empty()) {
        t.width = dc.bitmap->width;
        t.height = dc.bitmap->height;
        if (dc.bitmap->topDown) {
            t.top = dc.bitmap->pixels.data();
            t.stride = t.width;
        } else {
            // Row 0 on screen is the last one stored. For a 4 x 3 bitmap top is pixels + 8 and the
            // stride -4, so row 2 lands on pixels + 0.
            t.top = dc.bitmap->pixels.data() + static_cast<std::ptrdiff_t>(t.height - 1) * t.width;
            t.stride = -t.width;
        }
    }
    return t;
}

bool Excluded(const DeviceContext& dc, int x, int y)
{
    for (const RECT& r : dc.excluded) {
        // Right and bottom edges lie outside the rectangle, as elsewhere in GDI.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return true;
        }
    }
    return false;
}

// The rectangle comes by value and is clipped to the target here, so callers may pass coordinates
// outside the image. An empty or inverted rectangle runs neither loop.
void Fill(DeviceContext& dc, RECT r, COLORREF colour)
{
    const Target t = TargetOf(dc);
    if (t.top == nullptr) {
        return;
    }
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, t.width);
    r.bottom = std::min<LONG>(r.bottom, t.height);
    // A COLORREF holds red in its low byte, while the image wants it in bits 16 to 23: RGB(255, 0,
    // 0) is 0x000000FF and becomes 0x00FF0000.
    const std::uint32_t pixel = (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
                                (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
    for (LONG y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = t.top + static_cast<std::ptrdiff_t>(y) * t.stride;
        for (LONG x = r.left; x < r.right; ++x) {
            if (dc.excluded.empty() || !Excluded(dc, x, y)) {
                row[x] = pixel;
            }
        }
    }
}

// Resolves both forms of brush handle. False means there is no colour to paint with: an unknown
// handle, an object of another kind, or the null brush.
bool BrushColour(HBRUSH brush, COLORREF* colour)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Small numbers are system colour indexes plus one, as GetSysColorBrush makes them, and must
    // be sorted out before the handle is taken for an address.
    if (value > 0 && value <= 31) {
        *colour = SystemColour(static_cast<int>(value) - 1);
        return true;
    }
    GdiObject* o = AsObject(brush);
    if (o == nullptr || o->kind != ObjectKind::Brush || o->nullBrush) {
        return false;
    }
    *colour = o->colour;
    return true;
}

Font* FontOf(DeviceContext& dc)
{
    GdiObject* f = dc.font != nullptr ? dc.font : DefaultFont();
    return f->font.get();
}

// Draws one line with its cell's top-left at (x, y), honouring the exclusions by drawing through a copy
// of the excluded pixels.
void DrawLine(DeviceContext& dc, std::string_view text, int x, int y, const RECT* clip)
{
    Font* font = FontOf(dc);
    const Target t = TargetOf(dc);
    // TargetOf comes back empty for a window that is gone or a context without a bitmap, so the
    // text is dropped silently.
    if (font == nullptr || t.top == nullptr) {
        return;
    }
    const SIZE extent = font->Measure(text);
    // Glyphs are limited to the target and, when clip is given, to the overlap of the two.
    RECT bounds{0, 0, t.width, t.height};
    if (clip != nullptr) {
        bounds.left = std::max(bounds.left, clip->left);
        bounds.top = std::max(bounds.top, clip->top);
        bounds.right = std::min(bounds.right, clip->right);
        bounds.bottom = std::min(bounds.bottom, clip->bottom);
    }
    // The cell background goes down before the glyphs, cut to the same bounds, and Fill itself
    // respects the exclusions.
    if (dc.backMode == OPAQUE) {
        RECT cell{x, y, x + extent.cx, y + extent.cy};
        cell.left = std::max(cell.left, bounds.left);
        cell.top = std::max(cell.top, bounds.top);
        cell.right = std::min(cell.right, bounds.right);
        cell.bottom = std::min(cell.bottom, bounds.bottom);
        Fill(dc, cell, dc.backColour);
    }
    // The font draws without knowing the exclusions, so the pixels under them are noted first and
    // put back afterwards.
    std::vector<std::pair<std::size_t, std::uint32_t>> saved;
    if (!dc.excluded.empty()) {
        for (int py = std::max<int>(y, 0); py < std::min<int>(y + extent.cy, t.height); ++py) {
            // The scan goes one cell height beyond the measured width, to catch glyph pixels that
            // overhang the end of the line.
            for (int px = std::max<int>(x, 0); px < std::min<int>(x + extent.cx + extent.cy, t.width); ++px) {
                if (Excluded(dc, px, py)) {
                    // With a negative stride this offset is negative; it wraps in the unsigned
                    // type and the cast back on use restores it.
                    const std::size_t at = static_cast<std::size_t>(py * t.stride + px);
                    saved.emplace_back(at, t.top[static_cast<std::ptrdiff_t>(at)]);
                }
            }
        }
    }
    font->Draw(text, x, y, dc.textColour, t.top, t.width, t.height, t.stride, bounds);
    for (const auto& [at, pixel] : saved) {
        t.top[static_cast<std::ptrdiff_t>(at)] = pixel;
    }
}

// Bytes in the UTF-8 sequence that starts with lead. A continuation or invalid byte counts as 1,
// so a scan over malformed text still moves forward.
std::size_t CharLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
}

// Characters of the wide scripts (CJK and their punctuation) may be broken between.
bool BreaksAround(std::string_view text, std::size_t at)
{
    // Lead bytes from 0xE2 up cover U+2000 and beyond, including four-byte characters. Two-byte
    // scripts such as Greek and Cyrillic stay below that and wrap at spaces.
    return static_cast<unsigned char>(text[at]) >= 0xE2 &&
           CharLength(static_cast<unsigned char>(text[at])) >= 3;
}

// Removes the mnemonic markers without drawing an underline: "&File" becomes "File", "A && B"
// becomes "A & B", and a single & at the end disappears.
std::string StripPrefixes(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out.push_back('&');
                ++i;
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Splits text into the lines DrawText places. singleLine overrides both newlines and wrapping;
// without wordBreak, newlines alone divide the text. Lines broken by wrapping lose their trailing
// spaces, the others keep them.
std::vector<std::string> LayoutLines(Font& font, std::string_view text, int width, bool wordBreak,
                                     bool singleLine)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Running up to and including the size gives empty text one empty line, and text that ends in
    // a newline a last empty line, so both still count towards the height.
    while (start <= text.size()) {
        std::size_t end = singleLine ? std::string_view::npos : text.find('\n', start);
        std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Accepts CR LF as well as LF line ends.
        if (!paragraph.empty() && paragraph.back() == '\r') {
            paragraph.remove_suffix(1);
        }
        if (!wordBreak || singleLine) {
            lines.emplace_back(paragraph);
        } else {
            // Greedy filling: break after spaces or around wide characters; a word wider than the box stays
            // whole.
            std::string line;
            std::size_t i = 0;
            while (i < paragraph.size()) {
                std::size_t j = i;
                if (BreaksAround(paragraph, i)) {
                    j = i + CharLength(static_cast<unsigned char>(paragraph[i]));
                } else {
                    // A word also ends where a wide character starts, so mixed text can break
                    // between the two.
                    while (j < paragraph.size() && paragraph[j] != ' ' && !BreaksAround(paragraph, j)) {
                        j += CharLength(static_cast<unsigned char>(paragraph[j]));
                    }
                    // Spaces stay with the word before them, so a wrapped line does not begin with
                    // the gap.
                    while (j < paragraph.size() && paragraph[j] == ' ') {
                        ++j;
                    }
                }
                // A sequence cut short at the end of the paragraph would otherwise carry j past
                // it.
                j = std::min(j, paragraph.size());
                const std::string_view piece = paragraph.substr(i, j - i);
                std::string candidate = line + std::string(piece);
                std::string trimmed = candidate;
                // The width is tested without trailing spaces, so a word that just fits is not
                // pushed down by the space after it.
                while (!trimmed.empty() && trimmed.back() == ' ') {
                    trimmed.pop_back();
                }
                // With room for "one two", the pieces "one " and "two " are joined; adding "three"
                // is too wide, so "one two" is stored and "three" starts the next line.
                if (!line.empty() && font.Measure(trimmed).cx > width) {
                    while (!line.empty() && line.back() == ' ') {
                        line.pop_back();
                    }
                    lines.push_back(line);
                    line = std::string(piece);
                } else {
                    line = candidate;
                }
                i = j;
            }
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
            // Reached for an empty paragraph too, which keeps blank lines in wrapped text.
            lines.push_back(line);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    WindowRecord* w = FindWindowRecord(window);
    if (w == nullptr || paint == nullptr) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    // The pending update must be read before ValidateRect clears it. With nothing pending, the
    // whole client area is reported, moved to the origin.
    paint->rcPaint = w->needsPaint
                         ? w->update
                         : RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    ValidateRect(window, nullptr);
    paint->hdc = GetDC(window);
    return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr) {
        return FALSE;
    }
    // Releasing the context is what presents the painting, so a BeginPaint without its EndPaint
    // shows nothing and leaves the context allocated.
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window)
{
    // Checked here because a context with a null window would be taken for a memory context.
    if (FindWindowRecord(window) == nullptr) {
        return nullptr;
    }
    auto* dc = new DeviceContext;
    dc->window = window;
    Contexts().insert(dc);
    return reinterpret_cast<HDC>(dc);
}

// Presents the canvas and destroys the context. The window must be the one the context was made
// for; a memory context goes to DeleteDC instead.
int ReleaseDC(HWND window, HDC hdc)
{
    DeviceContext* dc = AsContext(hdc);
    if (dc == nullptr || dc->window != window) {
        return 0;
    }
    // If the window has been destroyed in the meantime, presenting is skipped but the context is
    // still freed.
    if (WindowRecord* w = FindWindowRecord(window)) {
        const Target t = TargetOf(*dc);
        if (t.top != nullptr) {
            // No stride is passed: a window's canvas is packed and top-down, so its width says
            // enough.
            ActiveWindowBackend().PresentPixels(w->nativeId, t.top, t.width, t.height);
        }
    }
    DeleteDC(hdc);
    return 1;
}

HDC CreateCompatibleDC(HDC /*dc*/)
{
    // Starts without a bitmap, so drawing has no effect until SelectObject gives it one.
    auto* dc = new DeviceContext;
    Contexts().insert(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc)
{
    DeviceContext* dc = AsContext(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    // The context lets go of what it had selected, so those objects can be deleted afterwards; the
    // objects themselves are not freed.
    for (GdiObject* o : {dc->bitmap, dc->font, dc->brush}) {
        if (o != nullptr) {
            --o->selections;
        }
    }
    Contexts().erase(dc);
    delete dc;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT /*usage*/, void** bits, HANDLE /*section*/,
                         DWORD /*offset*/)
{
    // Accepts uncompressed 32-bit images up to 16384 pixels a side. The bounds are tested before
    // the height is negated, and even the largest image has 268,435,456 pixels, which fits an int.
    if (info == nullptr || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB ||
        info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0 || info->bmiHeader.biWidth > 16384 ||
        info->bmiHeader.biHeight > 16384 || info->bmiHeader.biHeight < -16384) {
        return nullptr;
    }
    GdiObject o;
    o.kind = ObjectKind::Bitmap;
    o.width = info->bmiHeader.biWidth;
    o.height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    // In a DIB header a negative height means the first stored row is the top one.
    o.topDown = info->bmiHeader.biHeight < 0;
    o.pixels.assign(static_cast<std::size_t>(o.width) * static_cast<std::size_t>(o.height), 0);
    GdiObject* created = NewObject(std::move(o));
    // The pointer is taken after the object has moved to its final place. The vector is not
    // resized later, so the caller can read and write through it until DeleteObject.
    if (bits != nullptr) {
        *bits = created->pixels.data();
    }
    return reinterpret_cast<HBITMAP>(created);
}

HGDIOBJ GetStockObject(int object)
{
    // Each brush is created on the first call and reused, so repeated requests return the same
    // handle.
    static GdiObject* white = StockBrush(RGB(255, 255, 255));
    static GdiObject* light = StockBrush(RGB(192, 192, 192));
    static GdiObject* gray = StockBrush(RGB(128, 128, 128));
    static GdiObject* dark = StockBrush(RGB(64, 64, 64));
    static GdiObject* black = StockBrush(RGB(0, 0, 0));
    static GdiObject* none = StockBrush(0, true);
    switch (object) {
    case WHITE_BRUSH:
        return reinterpret_cast<HGDIOBJ>(white);
    case LTGRAY_BRUSH:
        return reinterpret_cast<HGDIOBJ>(light);
    case GRAY_BRUSH:
        return reinterpret_cast<HGDIOBJ>(gray);
    case DKGRAY_BRUSH:
        return reinterpret_cast<HGDIOBJ>(dark);
    case BLACK_BRUSH:
        return reinterpret_cast<HGDIOBJ>(black);
    case NULL_BRUSH:
        return reinterpret_cast<HGDIOBJ>(none);
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        return reinterpret_cast<HGDIOBJ>(DefaultFont());
    default:
        return nullptr;
    }
}

HBRUSH GetSysColorBrush(int index)
{
    // The offset keeps colour index 0 from looking like a null handle. COLOR_BTNFACE, index 15,
    // becomes 16, and BrushColour subtracts the one again. There is no object behind it, so
    // SelectObject and DeleteObject refuse such a handle.
    return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1));
}

DWORD GetSysColor(int index)
{
    return SystemColour(index);
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    // The defaults already describe a brush, so the colour is enough.
    GdiObject o;
    o.colour = colour;
    return reinterpret_cast<HBRUSH>(NewObject(std::move(o)));
}

HFONT CreateFont(int height, int /*width*/, int /*escapement*/, int /*orientation*/, int weight, DWORD italic,
                 DWORD /*underline*/, DWORD /*strikeOut*/, DWORD /*charSet*/, DWORD /*outPrecision*/,
                 DWORD /*clipPrecision*/, DWORD /*quality*/, DWORD /*pitchAndFamily*/, LPCSTR face)
{
    FontRequest request;
    request.face = face != nullptr && *face != '\0' ? face : "Arial";
    request.height = height;
    // Zero is GDI's "don't care" weight and is treated as normal.
    request.weight = weight <= 0 ? FW_NORMAL : weight;
    request.italic = italic != 0;
    std::shared_ptr<Font> font = Font::Create(request);
    if (!font) {
        return nullptr;
    }
    GdiObject o;
    o.kind = ObjectKind::Font;
    o.font = std::move(font);
    return reinterpret_cast<HFONT>(NewObject(std::move(o)));
}

// The object's kind decides which slot it goes into. The return value is the earlier occupant, or
// a stock object if the slot was empty, so a caller can keep it and select it again to restore the
// context.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    DeviceContext* dc = AsContext(hdc);
    GdiObject* o = AsObject(object);
    if (dc == nullptr || o == nullptr) {
        return nullptr;
    }
    GdiObject** slot = o->kind == ObjectKind::Bitmap ? &dc->bitmap
                       : o->kind == ObjectKind::Font ? &dc->font
                                                     : &dc->brush;
    GdiObject* previous = *slot;
    // Released before the new one is counted, so selecting the same object twice leaves its count
    // unchanged.
    if (previous != nullptr) {
        --previous->selections;
    }
    *slot = o;
    ++o->selections;
    // An empty slot stands for the default font, so that is what the caller gets to restore.
    if (previous == nullptr && o->kind == ObjectKind::Font) {
        previous = DefaultFont();
    }
    if (previous == nullptr && o->kind == ObjectKind::Brush) {
        previous = AsObject(GetStockObject(WHITE_BRUSH));
    }
    if (previous == nullptr && o->kind == ObjectKind::Bitmap) {
        // A memory context starts with a 1 x 1 stock bitmap; handing it back deselects the bitmap.
        static GdiObject* stockBitmap = [] {
            GdiObject b;
            b.kind = ObjectKind::Bitmap;
            b.stock = true;
            return NewObject(std::move(b));
        }();
        // It holds no pixels, so a context with it selected has no target and ignores drawing.
        previous = stockBitmap;
    }
    return reinterpret_cast<HGDIOBJ>(previous);
}

// Describes bitmaps only and gives 0 for brushes and fonts. The size passed in selects the answer:
// room for a DIBSECTION gets the full form, less gets the plain BITMAP.
int GetObject(HGDIOBJ object, int size, LPVOID out)
{
    GdiObject* o = AsObject(object);
    if (o == nullptr || o->kind != ObjectKind::Bitmap || out == nullptr ||
        size < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    BITMAP bm;
    bm.bmWidth = o->width;
    bm.bmHeight = o->height;
    // Four bytes per pixel, so rows need no padding to meet the DIB rule of 4-byte alignment.
    bm.bmWidthBytes = o->width * 4;
    bm.bmBits = o->pixels.data();
    if (size < static_cast<int>(sizeof(DIBSECTION))) {
        *static_cast<BITMAP*>(out) = bm;
        return static_cast<int>(sizeof(BITMAP));
    }
    DIBSECTION ds;
    ds.dsBm = bm;
    ds.dsBmih.biWidth = o->width;
    // Gives back the sign the bitmap was created with, so the caller can tell the row order.
    ds.dsBmih.biHeight = o->topDown ? -o->height : o->height;
    ds.dsBmih.biSizeImage = static_cast<DWORD>(o->pixels.size() * 4);
    *static_cast<DIBSECTION*>(out) = ds;
    return static_cast<int>(sizeof(DIBSECTION));
}

BOOL DeleteObject(HGDIOBJ object)
{
    GdiObject* o = AsObject(object);
    // While a context still has the object selected, its slot would be left pointing at freed
    // memory, so the caller has to select something else first.
    if (o == nullptr || o->stock || o->selections > 0) {
        return FALSE;
    }
    Objects().erase(o);
    delete o;
    return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour)
{
    DeviceContext* dc = AsContext(hdc);
    if (dc == nullptr) {
        // The value of CLR_INVALID, which cannot be mistaken for an RGB colour because its top
        // byte is set.
        return 0xFFFFFFFFu;
    }
    const COLORREF old = dc->textColour;
    dc->textColour = colour;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour)
{
    DeviceContext* dc = AsContext(hdc);
    if (dc == nullptr) {
        return 0xFFFFFFFFu;
    }
    const COLORREF old = dc->backColour;
    dc->backColour = colour;
    return old;
}

int SetBkMode(HDC hdc, int mode)
{
    DeviceContext* dc = AsContext(hdc);
    // Zero reports failure and is neither of the two modes, so callers can tell it from an old
    // mode.
    if (dc == nullptr || (mode != OPAQUE && mode != TRANSPARENT)) {
        return 0;
    }
    const int old = dc->backMode;
    dc->backMode = mode;
    return old;
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    DeviceContext* dc = AsContext(hdc);
    if (dc == nullptr) {
        return 0xFFFFFFFFu;
    }
    const UINT old = dc->align;
    dc->align = align;
    return old;
}

int SetMapMode(HDC hdc, int mode)
{
    DeviceContext* dc = AsContext(hdc);
    // One unit is one pixel throughout the drawing code, so no other mapping mode is accepted.
    if (dc == nullptr || mode != MM_TEXT) {
        return 0;
    }
    const int old = dc->mapMode;
    dc->mapMode = mode;
    return old;
}

int GetDeviceCaps(HDC /*dc*/, int index)
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        // Fixed at 96 dots per inch, whatever the monitor, so font heights derived from it are the
        // same everywhere.
        return 96;
    case BITSPIXEL:
        return 32;
    default:
        return 0;
    }
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = AsContext(hdc);
    COLORREF colour = 0;
    // A null brush ends here as well and returns 0, with nothing painted.
    if (dc == nullptr || rect == nullptr || !BrushColour(brush, &colour)) {
        return 0;
    }
    Fill(*dc, *rect, colour);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = AsContext(hdc);
    COLORREF colour = 0;
    if (dc == nullptr || rect == nullptr || !BrushColour(brush, &colour)) {
        return 0;
    }
    const RECT& r = *rect;
    // An empty rectangle has no edge to draw, and the strips below would otherwise fall outside
    // it.
    if (r.right <= r.left || r.bottom <= r.top) {
        return 1;
    }
    // Four strips one pixel thick, inside the rectangle. Since right and bottom are exclusive, a
    // frame from 0 to 10 has its last edge at 9. The corners are painted twice, in the same
    // colour.
    Fill(*dc, RECT{r.left, r.top, r.right, r.top + 1}, colour);
    Fill(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    Fill(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
    Fill(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
    return 1;
}

BOOL BitBlt(HDC destHdc, int x, int y, int width, int height, HDC sourceHdc, int sx, int sy, DWORD rop)
{
    DeviceContext* dest = AsContext(destHdc);
    DeviceContext* source = AsContext(sourceHdc);
    if (dest == nullptr || source == nullptr || rop != SRCCOPY) {
        return FALSE;
    }
    const Target to = TargetOf(*dest);
    const Target from = TargetOf(*source);
    // A missing image on either side counts as success with nothing copied, as with the other
    // drawing calls.
    if (to.top == nullptr || from.top == nullptr) {
        return TRUE;
    }
    for (int row = 0; row < height; ++row) {
        const int ty = y + row;
        const int fy = sy + row;
        // Rows and columns are tested against both images, so a copy that hangs over an edge still
        // transfers the part they share.
        if (ty < 0 || ty >= to.height || fy < 0 || fy >= from.height) {
            continue;
        }
        std::uint32_t* out = to.top + static_cast<std::ptrdiff_t>(ty) * to.stride;
        const std::uint32_t* in = from.top + static_cast<std::ptrdiff_t>(fy) * from.stride;
        for (int col = 0; col < width; ++col) {
            const int tx = x + col;
            const int fx = sx + col;
            if (tx >= 0 && tx < to.width && fx >= 0 && fx < from.width &&
                (dest->excluded.empty() || !Excluded(*dest, tx, ty))) {
                // Clears the top byte, so copied pixels have the same 0x00RRGGBB form that Fill
                // writes, whatever the source held there.
                out[tx] = in[fx] & 0x00FFFFFFu;
            }
        }
    }
    return TRUE;
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = AsContext(hdc);
    if (dc == nullptr) {
        return 0;
    }
    // Empty rectangles are not stored, as they would cover nothing and still switch on the
    // per-pixel test.
    if (right > left && bottom > top) {
        dc->excluded.push_back(RECT{left, top, right, bottom});
    }
    return 3; // COMPLEXREGION
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, SIZE* size)
{
    DeviceContext* dc = AsContext(hdc);
    // A null text is accepted when count is 0 and is then measured as an empty string.
    if (dc == nullptr || size == nullptr || (text == nullptr && count > 0) || count < 0) {
        return FALSE;
    }
    Font* font = FontOf(*dc);
    if (font == nullptr) {
        return FALSE;
    }
    *size = font->Measure(std::string_view(text != nullptr ? text : "", static_cast<std::size_t>(count)));
    return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* /*dx*/)
{
    DeviceContext* dc = AsContext(hdc);
    if (dc == nullptr || (text == nullptr && count > 0)) {
        return FALSE;
    }
    Font* font = FontOf(*dc);
    if (font == nullptr) {
        return FALSE;
    }
    const std::string_view line(text != nullptr ? text : "", count);
    const SIZE extent = font->Measure(line);
    // TA_CENTER is 6 and contains the TA_RIGHT bit, 2, so it is compared in full and tested first.
    // TA_BASELINE (24) and TA_BOTTOM (8) below overlap in the same way.
    if ((dc->align & TA_CENTER) == TA_CENTER) {
        x -= extent.cx / 2;
    } else if ((dc->align & TA_RIGHT) != 0) {
        x -= extent.cx;
    }
    if ((dc->align & TA_BASELINE) == TA_BASELINE) {
        y -= font->Ascent();
    } else if ((dc->align & TA_BOTTOM) != 0) {
        y -= extent.cy;
    }
    // The rectangle is filled before the text, which would otherwise be painted over.
    if ((options & ETO_OPAQUE) != 0 && rect != nullptr) {
        Fill(*dc, *rect, dc->backColour);
    }
    // ETO_OPAQUE without a rectangle makes the text cell opaque for this call alone, so the
    // context's own mode is put back afterwards.
    const int savedMode = dc->backMode;
    if ((options & ETO_OPAQUE) != 0 && rect == nullptr) {
        dc->backMode = OPAQUE;
    }
    DrawLine(*dc, line, x, y, (options & ETO_CLIPPED) != 0 ? rect : nullptr);
    dc->backMode = savedMode;
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    // A negative count would turn into a huge unsigned length, so it is refused before the cast.
    return count < 0 ? FALSE : ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format)
{
    DeviceContext* dc = AsContext(hdc);
    if (dc == nullptr || rect == nullptr || text == nullptr) {
        return 0;
    }
    Font* font = FontOf(*dc);
    if (font == nullptr) {
        return 0;
    }
    std::string_view raw =
        count < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(count));
    const std::string content = (format & DT_NOPREFIX) != 0 ? std::string(raw) : StripPrefixes(raw);
    const int boxWidth = rect->right - rect->left;
    const bool single = (format & DT_SINGLELINE) != 0;
    const std::vector<std::string> lines =
        LayoutLines(*font, content, boxWidth, (format & DT_WORDBREAK) != 0, single);
    const int lineHeight = font->Height();
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    // Measures without drawing: right and bottom are set from the widest line and the line count.
    // Wrapping has already used the width the rectangle came with.
    if ((format & DT_CALCRECT) != 0) {
        int widest = 0;
        for (const std::string& l : lines) {
            widest = std::max<int>(widest, font->Measure(l).cx);
        }
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    int y = rect->top;
    // Vertical placement applies to single-line text only. In a box from 10 to 50 with a line
    // height of 16, y is 10 + (40 - 16) / 2 = 22.
    if (single && (format & DT_VCENTER) != 0) {
        y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    } else if (single && (format & DT_BOTTOM) != 0) {
        y = rect->bottom - lineHeight;
    }
    // Text is cut to the caller's rectangle unless DT_NOCLIP is given; the target's own edges
    // still limit it in DrawLine.
    const RECT* clip = (format & DT_NOCLIP) != 0 ? nullptr : rect;
    for (const std::string& l : lines) {
        const int w = font->Measure(l).cx;
        int x = rect->left;
        if ((format & DT_CENTER) != 0) {
            // A line wider than the box gets a negative offset here and sticks out on both sides,
            // before any clipping.
            x = rect->left + (boxWidth - w) / 2;
        } else if ((format & DT_RIGHT) != 0) {
            x = rect->right - w;
        }
        DrawLine(*dc, l, x, y, clip);
        y += lineHeight;
    }
    return textHeight;
}
