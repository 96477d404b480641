// Fonts and the small GDI rendering into memory: face lookup, measuring, white-on-black text into a
// top-down DIB, word-wrapped centred DrawText, and a painted window presented through the fake backend.
#include "platform/Painter.h"
#include "platform/Fonts.h"
#include "platform/Window.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

namespace {

// A negative height asks for an em of that many pixels, without the extra room above and below
// that belongs to the cell.
TEST(Fonts, ArialBoldResolvesToAMetricCompatibleBoldFace)
{
    FontRequest request;
    request.face = "Arial";
    request.weight = 700;
    request.height = -16;
    auto font = Font::Create(request);
    ASSERT_NE(font, nullptr);
    // Only the word in the path is checked, because the font that takes Arial's place depends on
    // what the machine has installed.
    EXPECT_NE(font->FilePath().find("Bold"), std::string::npos) << font->FilePath();
    const SIZE x = font->Measure("x");
    const SIZE xx = font->Measure("xx");
    EXPECT_GT(x.cx, 0);
    // Twice the width exactly: advances add up without rounding or kerning between the letters.
    EXPECT_EQ(xx.cx, 2 * x.cx);
    EXPECT_EQ(x.cy, font->Height());
    EXPECT_GT(font->Height(), 16);          // the cell is taller than the em
    EXPECT_GT(font->Measure("内存").cx, 0); // fallback face for Chinese
}

TEST(Painter, ExtTextOutPaintsWhiteTextOnBlackIntoATopDownDib)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 64;
    // A negative height makes the bitmap top-down: row 0 is the top one, so pixel x, y is found at
    // y * 64 + x.
    info.bmiHeader.biHeight = -32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // Converts 12 points to pixels: at 96 dots per inch 12 * 96 / 72 = 16, passed as -16 to mean
    // the em height.
    HFONT font = CreateFont(-MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, FALSE, FALSE,
                            FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
    ASSERT_NE(font, nullptr);
    // The previous objects are kept so they can be selected back: a GDI object should not be
    // deleted while a device context still uses it.
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, 0);
    SetTextAlign(dc, TA_TOP);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32(dc, "W", 1, &size));
    ASSERT_TRUE(ExtTextOut(dc, 2, 0, ETO_OPAQUE, nullptr, "W", 1, nullptr));
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    int lit = 0;
    int outside = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t p = pixels[y * 64 + x];
            // white with coverage: all three channels equal
            EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
            // Only pixels more than half covered count, so a faint smoothed edge beyond the
            // measured box does no harm.
            if ((p & 0xFF) > 0x80) {
                (x >= 2 && x < 2 + size.cx && y < size.cy) ? ++lit : ++outside;
            }
        }
    }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(outside, 0);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(dc);
}

TEST(Painter, DrawTextWrapsCentresAndMeasures)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 300;
    info.bmiHeader.biHeight = -150;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
    const RECT box{0, 0, 300, 150};
    // DT_CALCRECT draws nothing and writes the measured size into the rectangle, so each call
    // works on its own copy of the box.
    RECT one = box;
    const int oneLine = DrawText(dc, "Short", -1, &one, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    RECT many = box;
    const char* chinese =
        "此视频适配器支持硬件 3D "
        "渲染功能，但是此屏保需要的功能因为硬件不可用。将使用软件着色代替，屏保能够显示于此显示器上。";
    const int tall = DrawText(dc, chinese, -1, &many, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    EXPECT_GT(oneLine, 0);
    // The text has few spaces, so it can only fit a width of 300 if lines also break between
    // characters.
    EXPECT_GE(tall, 3 * oneLine); // wrapped between Chinese characters
    EXPECT_LE(many.right, 300);
    EXPECT_EQ(many.bottom, tall);
    RECT wordy = RECT{0, 0, 20, 150};
    // At a width of 20 "aa bb" breaks at the space and "\n" forces another break, which makes
    // three lines: aa, bb, cc.
    EXPECT_EQ(DrawText(dc, "aa bb\ncc", -1, &wordy, DT_CALCRECT | DT_WORDBREAK), 3 * oneLine);

    // Centred: the ink of a short line sits symmetrically in the box.
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT drawBox = box;
    DrawText(dc, "IIII", -1, &drawBox, DT_WORDBREAK | DT_CENTER);
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    // The start values lie outside the box on the wrong sides. If no ink is found they stay 300
    // and -1, and the ASSERT_LT below fails.
    int minX = 300;
    int maxX = -1;
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 300; ++x) {
            if ((pixels[y * 300 + x] & 0xFF) < 0x80) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    ASSERT_LT(minX, maxX);
    // The middle of a box 300 wide is 150. The tolerance allows for the blank margins of the outer
    // letters and for rounding.
    EXPECT_NEAR((minX + maxX) / 2.0, 150.0, 3.0);
    // The context goes first, because the bitmap is still selected into it.
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// Paints the box first, takes it out of the clip region, and then blackens the whole client area.
// The order matters: without the exclusion, or with it placed after the last fill, the box would
// end up black.
LRESULT PaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const RECT box{10, 10, 110, 60};
    // Win32 lets a system colour index plus one stand for a brush. The one is added so that index
    // 0 does not become a null handle.
    FillRect(dc, &box, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ExcludeClipRect(dc, box.left, box.top, box.right, box.bottom);
    RECT all;
    GetClientRect(hwnd, &all);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Closes the painting begun by BeginPaint, which also marked the area valid; otherwise the
    // pump in the test would receive WM_PAINT again and again.
    EndPaint(hwnd, &ps);
    return 0;
}

TEST(Painter, PaintedWindowIsPresentedWithExclusionsKept)
{
    InstallWindowBackend(std::make_unique<FakeWindowBackend>());
    WNDCLASS wc;
    wc.lpfnWndProc = PaintProc;
    wc.lpszClassName = "PaintTest";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(WS_EX_TOPMOST, "PaintTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&m);
    }
    const auto& native = FakeWindows().windows.at(FakeWindowBackend::NativeIdOf(w));
    // The lookup below uses a fixed row length of 200, so the width has to be confirmed before a
    // pixel is read.
    ASSERT_EQ(native.presentedWidth, 200);
    const auto at = [&](int x, int y) { return native.presented[static_cast<std::size_t>(y * 200 + x)]; };
    EXPECT_EQ(at(0, 0), 0u);          // black outside
    EXPECT_EQ(at(10, 10), 0u);        // the frame
    // This point lies inside the frame, in the part of the box that the clip exclusion protected.
    EXPECT_EQ(at(50, 30), 0xFFFFFFu); // the box's window colour survived the black fill
    EXPECT_EQ(at(150, 80), 0u);
    DestroyWindow(w);
}

} // namespace
