// Devices on real windows under an X server: one adapter per display with its desktop mode and modes,
// a windowed device on the 800 x 600 test window that clears, draws and presents, full-screen devices on
// the saver's pop-up window, the lost cycle of a window that is hidden and shown again, and a window inside
// another program's window that went with it.
#include "GfxTestSupport.h"
#include "platform/Messages.h"
#include "platform/Monitors.h"
#include "platform/Painter.h"
#include "platform/Window.h"
#include "platform/x11/XTestInput.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

LRESULT PassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class OnScreenDeviceTest : public ::testing::Test {
protected:
    // The class is registered once for the suite, and the windows of the tests are created by its
    // name.
    static void SetUpTestSuite()
    {
        WNDCLASS wc;
        wc.lpfnWndProc = PassProc;
        wc.lpszClassName = "OnScreenDeviceTest";
        RegisterClass(&wc);
    }

    void SetUp() override
    {
        AQ_REQUIRE_X_SERVER();
        direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, direct3d_);
        // The tests go on to use adapter 0 without a further check, so an empty adapter list stops
        // them here.
        ASSERT_GT(direct3d_->GetAdapterCount(), 0u);
        D3DCAPS9 caps{};
        // Adapter 0 decides the device type for the fixture: HAL if it has caps for it, otherwise
        // the software type. The same tests thus run on either kind of machine.
        type_ =
            SUCCEEDED(direct3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps)) ? D3DDEVTYPE_HAL : D3DDEVTYPE_SW;
    }

    void TearDown() override
    {
        // A test can stop at any ASSERT, so each object is checked before it is let go. The device
        // goes first, while the window it presents to and the Direct3D object still exist.
        if (device_ != nullptr) {
            device_->Release();
        }
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
        if (direct3d_ != nullptr) {
            direct3d_->Release();
        }
    }

    // The windowed test mode's window: captioned, with an 800 x 600 client area.
    void MakeTestWindow()
    {
        // The wanted client area is 840 - 40 by 640 - 40, that is 800 x 600. AdjustWindowRect
        // grows the rectangle by the caption and borders, and the grown size is what
        // CreateWindowEx takes.
        RECT r{40, 40, 840, 640};
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
        AdjustWindowRect(&r, style, FALSE);
        window_ = CreateWindowEx(0, "OnScreenDeviceTest", "Korvessa", style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window_);
        Pump();
    }

    static void Pump()
    {
        // Window changes come back from the X server with a delay, so one empty queue does not
        // mean that all is done. Twenty rounds with a 5 ms sleep give late messages at least 100
        // ms to arrive.
        for (int i = 0; i < 20; ++i) {
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessage(&m);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static D3DPRESENT_PARAMETERS Windowed(HWND window, UINT interval = D3DPRESENT_INTERVAL_ONE)
    {
        // The back buffer width and height stay zero, which asks the device to use the window's
        // client size.
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.hDeviceWindow = window;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D16;
        p.PresentationInterval = interval;
        return p;
    }

    HRESULT Create(D3DPRESENT_PARAMETERS* p)
    {
        // Software vertex processing is asked for because it suits both device types. The call may
        // write the final sizes into p. It also overwrites device_, so an earlier device must be
        // released before this is called again.
        return direct3d_->CreateDevice(0, type_, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, p, &device_);
    }

    // Clears the back buffer to background and draws a screen-space quad of colour over (x0, y0)-(x1, y1).
    void DrawFrame(DWORD background, float x0, float y0, float x1, float y1, DWORD colour)
    {
        ASSERT_EQ(D3D_OK,
                  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0));
        ASSERT_EQ(D3D_OK, device_->BeginScene());
        // The vertex format and lighting state are set for each frame, so the helper works right
        // after a creation or a Reset without any preparation by the test.
        device_->SetFVF(kRhwFvf);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        // The half-pixel shift makes the far edges exclusive: x from 100 to 300 fills columns 100
        // to 299.
        const RhwVertex quad[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 0, 0},
                                   {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 1, 0},
                                   {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 1, 1},
                                   {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 0, 1}};
        ASSERT_EQ(D3D_OK, device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices,
                                                          D3DFMT_INDEX16, quad, sizeof quad[0]));
        // The scene is closed here, so the caller can read back or present at once. A failed
        // ASSERT in this helper leaves only the helper, and the test itself carries on.
        ASSERT_EQ(D3D_OK, device_->EndScene());
    }

    // The test creates device_ and window_ as it needs them, and TearDown releases whatever is not
    // null. Code that releases one early must therefore set it to null.
    IDirect3D9* direct3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    HWND window_ = nullptr;
    D3DDEVTYPE type_ = D3DDEVTYPE_HAL;
};

TEST_F(OnScreenDeviceTest, EveryDisplayIsAnAdapterWithItsDesktopModeAndModes)
{
    UINT displays = 0;
    // Walks the displays until the enumeration ends and expects adapter i to describe display i.
    // After the loop, displays holds their number.
    for (;; ++displays) {
        DISPLAY_DEVICE dd;
        dd.cb = sizeof dd;
        if (!EnumDisplayDevices(nullptr, displays, &dd, 0)) {
            break;
        }
        DEVMODE current;
        current.dmSize = sizeof current;
        ASSERT_TRUE(EnumDisplaySettings(dd.DeviceName, ENUM_CURRENT_SETTINGS, &current));
        // Checked before the index is used on the Direct3D object, so a missing adapter stops the
        // test here and not in a later call.
        ASSERT_LT(displays, direct3d_->GetAdapterCount());
        D3DDISPLAYMODE desktop{};
        ASSERT_EQ(D3D_OK, direct3d_->GetAdapterDisplayMode(displays, &desktop));
        EXPECT_EQ(current.dmPelsWidth, desktop.Width);
        EXPECT_EQ(current.dmPelsHeight, desktop.Height);
        EXPECT_EQ(D3DFMT_X8R8G8B8, desktop.Format); // the 24-bit screen
        // The display's rectangle on the virtual desktop, from its position and size. A 1024 x 768
        // display placed at x = 1024 gives left 1024 and right 2048.
        const RECT r{current.dmPosition.x, current.dmPosition.y,
                     current.dmPosition.x + static_cast<LONG>(current.dmPelsWidth),
                     current.dmPosition.y + static_cast<LONG>(current.dmPelsHeight)};
        // With DEFAULTTONULL a rectangle that touches no monitor gives null and not the nearest
        // one, so a wrong position cannot match by luck.
        EXPECT_EQ(MonitorFromRect(&r, MONITOR_DEFAULTTONULL), direct3d_->GetAdapterMonitor(displays));

        // The desktop mode is one of the listed full-screen modes.
        const UINT count = direct3d_->GetAdapterModeCount(displays, D3DFMT_X8R8G8B8);
        ASSERT_GT(count, 0u);
        bool listed = false;
        for (UINT m = 0; m < count; ++m) {
            D3DDISPLAYMODE mode{};
            ASSERT_EQ(D3D_OK, direct3d_->EnumAdapterModes(displays, D3DFMT_X8R8G8B8, m, &mode));
            // Only the size is compared. The refresh rate may differ from the desktop's.
            listed = listed || (mode.Width == desktop.Width && mode.Height == desktop.Height);
        }
        EXPECT_TRUE(listed);

        D3DADAPTER_IDENTIFIER9 id{};
        ASSERT_EQ(D3D_OK, direct3d_->GetAdapterIdentifier(displays, 0, &id));
        EXPECT_NE('\0', id.Description[0]);
        EXPECT_EQ(D3D_OK, direct3d_->CheckDeviceType(displays, type_, desktop.Format, desktop.Format, TRUE));
    }
    // The loop has shown that there is an adapter for each display. Equality here also rules out
    // extra adapters.
    EXPECT_EQ(displays, direct3d_->GetAdapterCount());
}

TEST_F(OnScreenDeviceTest, WindowedDeviceDrawsIntoTheWindowAndPresents)
{
    MakeTestWindow();
    D3DPRESENT_PARAMETERS p = Windowed(window_);
    ASSERT_EQ(D3D_OK, Create(&p));
    // A zero size is the window's client area.
    EXPECT_EQ(800u, p.BackBufferWidth);
    EXPECT_EQ(600u, p.BackBufferHeight);

    // The quad sits in the top left: a flipped or shifted back buffer would show it elsewhere.
    DrawFrame(0xFF3366CC, 100, 50, 300, 150, 0xFFFF0000);
    std::vector<DWORD> pixels;
    UINT width = 0;
    UINT height = 0;
    ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, pixels, &width, &height));
    ASSERT_EQ(800u, width);
    ASSERT_EQ(600u, height);
    auto at = [&](UINT x, UINT y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    EXPECT_EQ(0xFFFF0000u, at(100, 50));
    EXPECT_EQ(0xFFFF0000u, at(299, 149));
    EXPECT_EQ(0xFF3366CCu, at(99, 50));
    EXPECT_EQ(0xFF3366CCu, at(100, 150));
    EXPECT_EQ(0xFF3366CCu, at(0, 0));
    EXPECT_EQ(0xFF3366CCu, at(799, 599));
    EXPECT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3D_OK, device_->TestCooperativeLevel());

    // A quad from corner to corner of the window (its edges through the outermost pixel centres, as the
    // scene's planes lie) covers every pixel of the window's own framebuffer, the top row too.
    DrawFrame(0xFF3366CC, 0.5f, 0.5f, 800.5f, 600.5f, 0xFF00FF00);
    ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, pixels, &width, &height));
    int uncovered = 0;
    for (const DWORD p : pixels) {
        uncovered += p != 0xFF00FF00u ? 1 : 0;
    }
    EXPECT_EQ(uncovered, 0) << "top left " << std::hex << at(0, 0) << ", bottom right " << at(799, 599);
}

// Painting a window a device draws into (its WM_PAINT, say) leaves the presented frame on the screen and
// holds no picture of the window's own beside the device's.
TEST_F(OnScreenDeviceTest, PaintingADevicesWindowLeavesItsFrameShown)
{
    MakeTestWindow();
    D3DPRESENT_PARAMETERS p = Windowed(window_);
    ASSERT_EQ(D3D_OK, Create(&p));
    DrawFrame(0xFF3366CC, 100, 50, 300, 150, 0xFFFF0000);
    ASSERT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
    HDC dc = GetDC(window_);
    ASSERT_NE(nullptr, dc);
    RECT all{0, 0, 800, 600};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // What the painter holds of the window: a copy of it into a white bitmap stays white.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, bitmap);
    std::fill_n(static_cast<std::uint32_t*>(bits), 16, 0x00FFFFFFu);
    HDC memory = CreateCompatibleDC(dc);
    SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 4, 4, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(0x00FFFFFFu, static_cast<std::uint32_t*>(bits)[5])
        << "the painter keeps no image of the window";
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(window_, dc);
    Pump();
    std::vector<DWORD> shown;
    UINT width = 0;
    UINT height = 0;
    ASSERT_EQ(D3D_OK, ReadPresentedFrame(device_, shown, &width, &height));
    ASSERT_EQ(800u * 600u, shown.size());
    EXPECT_EQ(0xFF3366CCu, shown[10] | 0xFF000000u);
    EXPECT_EQ(0xFFFF0000u, shown[100 * 800 + 200] | 0xFF000000u);
}

TEST_F(OnScreenDeviceTest, PresentationIntervalsOfTheCapsAreTakenOthersRefused)
{
    MakeTestWindow();
    struct Case {
        UINT interval;
        HRESULT created;
    };
    // The last two entries must fail: an interval of two, and two intervals combined in one value,
    // although either of them is accepted alone.
    const Case cases[] = {{D3DPRESENT_INTERVAL_DEFAULT, D3D_OK},
                          {D3DPRESENT_INTERVAL_ONE, D3D_OK},
                          {D3DPRESENT_INTERVAL_IMMEDIATE, D3D_OK},
                          {D3DPRESENT_INTERVAL_TWO, D3DERR_INVALIDCALL},
                          {D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE, D3DERR_INVALIDCALL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        D3DPRESENT_PARAMETERS p = Windowed(window_, c.interval);
        ASSERT_EQ(c.created, Create(&p));
        // A refused creation leaves no device, so there is nothing to draw with or release for
        // this case.
        if (device_ == nullptr) {
            continue;
        }
        for (int frame = 0; frame < 3; ++frame) {
            DrawFrame(0xFF000000, 0, 0, 8, 8, 0xFFFFFFFF);
            EXPECT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
        }
        // Reset takes the same rule.
        D3DPRESENT_PARAMETERS other = Windowed(window_, D3DPRESENT_INTERVAL_TWO);
        // A refused Reset is the last thing done with this device. It is released next, and the
        // following case starts with a new one on the same window.
        EXPECT_EQ(D3DERR_INVALIDCALL, device_->Reset(&other));
        device_->Release();
        // Without this the next refused case could be taken for a created device, and TearDown
        // would release the old one a second time.
        device_ = nullptr;
    }
}

TEST_F(OnScreenDeviceTest, HiddenWindowLosesTheDeviceUntilShownAndReset)
{
    MakeTestWindow();
    D3DPRESENT_PARAMETERS p = Windowed(window_);
    ASSERT_EQ(D3D_OK, Create(&p));
    ASSERT_EQ(D3D_OK, device_->TestCooperativeLevel());

    ShowWindow(window_, SW_HIDE);
    // The device learns of the hidden window only once the messages have been handled, so the
    // checks wait for Pump.
    Pump();
    EXPECT_EQ(D3DERR_DEVICELOST, device_->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICELOST, device_->TestCooperativeLevel()); // for as long as it stays hidden
    EXPECT_EQ(D3DERR_DEVICELOST, device_->Present(nullptr, nullptr, nullptr, nullptr));
    // Reset is no way out while the window is hidden: it reports the device as lost too. The same
    // parameters are used again after the window is shown.
    D3DPRESENT_PARAMETERS again = Windowed(window_);
    EXPECT_EQ(D3DERR_DEVICELOST, device_->Reset(&again));

    ShowWindow(window_, SW_SHOW);
    Pump();
    // Showing the window moves the state from lost to ready for a Reset, but does not bring the
    // device back by itself. Present keeps failing until Reset has succeeded.
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device_->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICELOST, device_->Present(nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(D3D_OK, device_->Reset(&again));
    // The size was left at zero, so Reset has filled in the client area again, as creation does.
    EXPECT_EQ(800u, again.BackBufferWidth);
    EXPECT_EQ(D3D_OK, device_->TestCooperativeLevel());

    // Drawing and reading back show that the device really works after the Reset, beyond the
    // status it reports.
    DrawFrame(0xFF102030, 10, 10, 20, 20, 0xFF00FF00);
    std::vector<DWORD> pixels;
    UINT width = 0;
    ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, pixels, &width, nullptr));
    // (15, 15) lies inside the quad, which covers 10 to 19 both ways, and (30, 30) lies on the
    // background.
    EXPECT_EQ(0xFF00FF00u, pixels[15 * width + 15]);
    EXPECT_EQ(0xFF102030u, pixels[30 * width + 30]);
    EXPECT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(OnScreenDeviceTest, FullScreenDeviceOnTheSaverWindowCoversTheDisplay)
{
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(D3D_OK, direct3d_->GetAdapterDisplayMode(0, &desktop));
    MONITORINFO info;
    info.cbSize = sizeof info;
    // The monitor's full rectangle, and not its work area, gives the window its place, so the
    // pop-up covers the display completely.
    ASSERT_TRUE(GetMonitorInfo(direct3d_->GetAdapterMonitor(0), &info));
    const RECT& r = info.rcMonitor;
    window_ = CreateWindowEx(WS_EX_TOPMOST, "OnScreenDeviceTest", "Korvessa", WS_POPUP | WS_VISIBLE, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window_);
    Pump();
    // Unlike in the windowed tests the size is given here, since a full-screen request is matched
    // against the adapter's modes. The desktop size is known to be one of them.
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = desktop.Width;
    p.BackBufferHeight = desktop.Height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window_;
    p.Windowed = FALSE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    ASSERT_EQ(D3D_OK, Create(&p));
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(D3D_OK, device_->GetDisplayMode(0, &mode));
    EXPECT_EQ(desktop.Width, mode.Width);
    EXPECT_EQ(desktop.Height, mode.Height);

    // A white square of 10 x 10 in the bottom right corner, on black. On a 1024 x 768 display it
    // runs from (1014, 758) to the corner.
    DrawFrame(0xFF000000, desktop.Width - 10.0f, desktop.Height - 10.0f, static_cast<float>(desktop.Width),
              static_cast<float>(desktop.Height), 0xFFFFFFFF);
    std::vector<DWORD> pixels;
    UINT width = 0;
    UINT height = 0;
    ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, pixels, &width, &height));
    ASSERT_EQ(desktop.Width, width);
    ASSERT_EQ(desktop.Height, height);
    // The last pixel of the frame is white and the first one black, so the frame reaches the far
    // corner and is not flipped.
    EXPECT_EQ(0xFFFFFFFFu, pixels.back());
    EXPECT_EQ(0xFF000000u, pixels.front());
    EXPECT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));

    // A size the display has no mode for is refused by the Direct3D object before any window changes.
    device_->Release();
    // Clearing the pointer keeps TearDown from releasing the device twice, and lets the last check
    // show that the refused call created nothing.
    device_ = nullptr;
    p.BackBufferWidth = 1234;
    p.BackBufferHeight = 567;
    EXPECT_EQ(D3DERR_NOTAVAILABLE, Create(&p));
    EXPECT_EQ(nullptr, device_);
}

TEST_F(OnScreenDeviceTest, SmallerFullScreenBackBufferIsScaledOntoTheWholeWindow)
{
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(D3D_OK, direct3d_->GetAdapterDisplayMode(0, &desktop));
    MONITORINFO info;
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(direct3d_->GetAdapterMonitor(0), &info));
    const RECT& r = info.rcMonitor;
    window_ = CreateWindowEx(WS_EX_TOPMOST, "OnScreenDeviceTest", "Korvessa", WS_POPUP | WS_VISIBLE, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window_);
    Pump();
    // 640 x 360 is listed as a full-screen mode on any display from 1024 x 768 up; it is a render size, and
    // the display keeps its own mode.
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 640;
    p.BackBufferHeight = 360;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window_;
    p.Windowed = FALSE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(D3D_OK, Create(&p));
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(D3D_OK, device_->GetDisplayMode(0, &mode));
    EXPECT_EQ(640u, mode.Width);
    EXPECT_EQ(360u, mode.Height);
    // The device reports 640 x 360 as its mode, but the adapter must still report the desktop size
    // it had before.
    D3DDISPLAYMODE after{};
    ASSERT_EQ(D3D_OK, direct3d_->GetAdapterDisplayMode(0, &after));
    EXPECT_EQ(desktop.Width, after.Width);
    EXPECT_EQ(desktop.Height, after.Height);

    // Green with a red bottom-right quarter, in back-buffer pixels.
    DrawFrame(0xFF00FF00, 320, 180, 640, 360, 0xFFFF0000);
    std::vector<DWORD> back;
    UINT width = 0;
    UINT height = 0;
    ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, back, &width, &height));
    EXPECT_EQ(640u, width);
    EXPECT_EQ(360u, height);
    ASSERT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
    std::vector<DWORD> shown;
    // The back buffer read above is 640 x 360, whereas the presented frame has the size of the
    // display. The call overwrites width and height, so from here on they describe the shown
    // frame.
    ASSERT_EQ(D3D_OK, ReadPresentedFrame(device_, shown, &width, &height));
    ASSERT_EQ(desktop.Width, width);
    ASSERT_EQ(desktop.Height, height);
    // Captures by reference, so after the Reset below the same lambda reads the new frame with its
    // new size. Alpha is forced to opaque, which leaves only the colour channels to compare.
    const auto at = [&](UINT x, UINT y) {
        return shown[static_cast<std::size_t>(y) * width + x] | 0xFF000000u;
    };
    // The corners and the middle of each quarter: the frame stretched over the whole window.
    EXPECT_TRUE(SameColour(at(0, 0), 0xFF00FF00));
    EXPECT_TRUE(SameColour(at(width - 1, 0), 0xFF00FF00));
    EXPECT_TRUE(SameColour(at(0, height - 1), 0xFF00FF00));
    EXPECT_TRUE(SameColour(at(width - 1, height - 1), 0xFFFF0000));
    EXPECT_TRUE(SameColour(at(width / 4, height / 4), 0xFF00FF00));
    EXPECT_TRUE(SameColour(at(width * 3 / 4, height * 3 / 4), 0xFFFF0000));
    EXPECT_TRUE(SameColour(at(width * 3 / 4, height / 4), 0xFF00FF00));
    EXPECT_TRUE(SameColour(at(width / 4, height * 3 / 4), 0xFF00FF00));
    // Linear filtering: across the quarter's edge the window shows a blend.
    const DWORD edge = at(width / 2, height * 3 / 4);
    // On a 1024-wide display, column 512 has its centre at 512.5 * 640 / 1024 = 320.3 in the back
    // buffer, between the centres of green column 319 and red column 320. The blend is about 81%
    // red and 19% green, or 207 and 48, both above 0x20. Nearest-pixel scaling would leave one of
    // them at zero.
    EXPECT_GT((edge >> 16) & 0xFF, 0x20u) << std::hex << edge;
    EXPECT_GT((edge >> 8) & 0xFF, 0x20u) << std::hex << edge;

    // After a Reset to another size the next frame is scaled from that one.
    p.BackBufferWidth = 800;
    p.BackBufferHeight = 600;
    ASSERT_EQ(D3D_OK, device_->Reset(&p));
    // White covers the left 400 of 800 columns and blue the rest, so the halves meet in the middle
    // of the window whatever its size.
    DrawFrame(0xFF0000FF, 0, 0, 400, 600, 0xFFFFFFFF);
    ASSERT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(D3D_OK, ReadPresentedFrame(device_, shown, &width, &height));
    // Sampled at a quarter and three quarters of the width, well away from the blended edge.
    // Scaling still based on 640 x 360 would move that edge.
    EXPECT_TRUE(SameColour(at(width / 4, height / 2), 0xFFFFFFFF));
    EXPECT_TRUE(SameColour(at(width * 3 / 4, height / 2), 0xFF0000FF));
}

// The preview's window lives inside another program's window, which that program may close at any time,
// taking ours with it before the window system has noticed: a device asked for then fails.
TEST_F(OnScreenDeviceTest, ADeviceOnAWindowWhoseForeignParentWentFails)
{
    const std::uintptr_t parent = CreateTestParentWindow(100, 100, 160, 120);
    ASSERT_NE(parent, 0u);
    window_ = CreateWindowEx(0, "OnScreenDeviceTest", "Korvessa", WS_CHILD | WS_VISIBLE, 0, 0, 160, 120,
                             reinterpret_cast<HWND>(parent), nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    DestroyTestParentWindow(parent);
    D3DPRESENT_PARAMETERS p = Windowed(window_);
    EXPECT_EQ(Create(&p), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device_, nullptr);
}

} // namespace
