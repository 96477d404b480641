// A small GDI: device contexts over a window (BeginPaint/GetDC: a 32-bit image of the client area that
// EndPaint/ReleaseDC presents on the window) or over a 32-bit DIB section; brushes, fonts, filling and
// framing rectangles, clipping out rectangles, and text (ExtTextOut, GetTextExtentPoint32, word-wrapped and
// centred DrawText with DT_CALCRECT). It paints windows that have no 3-D device (the error box) and renders
// the texture font's alphabet into memory.
#pragma once

#include "platform/WinTypes.h"

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int MM_TEXT = 1;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int BITSPIXEL = 12;

inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr DWORD DEFAULT_CHARSET = 1;
inline constexpr DWORD OUT_DEFAULT_PRECIS = 0;
inline constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
inline constexpr DWORD ANTIALIASED_QUALITY = 4;
inline constexpr DWORD VARIABLE_PITCH = 2;

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
    DWORD biSize = sizeof(BITMAPINFOHEADER);
    LONG biWidth = 0;
    LONG biHeight = 0; // negative: top-down rows
    WORD biPlanes = 1;
    WORD biBitCount = 32;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

inline constexpr DWORD SRCCOPY = 0x00CC0020;

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 32;
    LPVOID bmBits = nullptr;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3] = {};
    HANDLE dshSection = nullptr;
    DWORD dsOffset = 0;
};

// Painting a window: BeginPaint gives a context whose image is the window's client area (kept between
// paints) and validates the update region; EndPaint presents the image on the window.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// A memory context (its image is the bitmap selected into it). The argument is ignored.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// A 32-bit (biBitCount 32, BI_RGB) bitmap whose pixels (0x00RRGGBB, zeroed) are at *bits, owned by the
// bitmap until DeleteObject. Null for other formats or sizes.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

HGDIOBJ GetStockObject(int object);
HBRUSH GetSysColorBrush(int index);
DWORD GetSysColor(int index);
HBRUSH CreateSolidBrush(COLORREF colour);
// GDI's CreateFont, through Font::Create (height in pixels as there, weight, italic, face name).
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face);
// Returns the object of the same kind that was selected before (null for a wrong handle).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Describes a bitmap: size BITMAP fills its size and pixels, size DIBSECTION also the header, whose biHeight
// is negative for top-down rows. Returns the bytes written; 0 for another object or a smaller size.
int GetObject(HGDIOBJ object, int size, LPVOID out);
// Stock objects are never deleted; a selected object must be deselected first (FALSE otherwise).
BOOL DeleteObject(HGDIOBJ object);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
UINT SetTextAlign(HDC dc, UINT align);
int SetMapMode(HDC dc, int mode);
// LOGPIXELSX/Y: 96; BITSPIXEL: 32.
int GetDeviceCaps(HDC dc, int index);

// A brush may also be a system colour index + 1, as window classes give it.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Copies width x height pixels from (sx, sy) of the source context to (x, y) of the destination, clipped to
// both images and the destination's excluded rectangles. Only SRCCOPY; FALSE for another operation.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// Later drawing leaves the rectangle untouched.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);

BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
// Lays the text out in the rectangle: lines end at line feeds and, with DT_WORDBREAK, where the next word
// (or Chinese character) would not fit; DT_CENTER / DT_RIGHT align each line; DT_SINGLELINE with
// DT_VCENTER / DT_BOTTOM place the line vertically. '&' marks a mnemonic unless DT_NOPREFIX ("&&" is one
// '&'). DT_CALCRECT draws nothing and sets rect's right and bottom to the extent of the laid-out text.
// count -1: up to the terminator. Returns the height of the text.
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
