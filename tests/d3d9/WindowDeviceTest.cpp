// Direct3D 9 devices on the window system's own windows (Wine's user32 and d3d9 on the test machine): the
// device draws into the system window behind the layer's window, reports the layer's handles back, and
// names the layer's monitor for its adapter.
#include "gfx/GfxTestSupport.h"
#include "platform/Messages.h"
#include "platform/Monitors.h"
#include "platform/Window.h"

namespace {

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class WindowDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASS wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "WindowDeviceTest";
        RegisterClass(&wc);
    }

    void SetUp() override
    {
        window_ = CreateWindowEx(0, "WindowDeviceTest", "device", WS_POPUP | WS_VISIBLE, 20, 30, 200, 150,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window_);
        direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, direct3d_);
    }

    void TearDown() override
    {
        if (direct3d_ != nullptr) {
            direct3d_->Release();
        }
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
    }

    HWND window_ = nullptr;
    IDirect3D9* direct3d_ = nullptr;
};

TEST_F(WindowDeviceTest, DrawsIntoTheLayersWindowAndReportsItsHandles)
{
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window_;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(D3D_OK, direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_,
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &p,
                                              &device));
    // The back buffer takes the window's client size; the window handed back is ours, not the system's.
    EXPECT_EQ(200u, p.BackBufferWidth);
    EXPECT_EQ(150u, p.BackBufferHeight);
    EXPECT_EQ(window_, p.hDeviceWindow);
    D3DDEVICE_CREATION_PARAMETERS creation{};
    ASSERT_EQ(D3D_OK, device->GetCreationParameters(&creation));
    EXPECT_EQ(window_, creation.hFocusWindow);
    EXPECT_EQ(static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE),
              creation.BehaviorFlags);

    // Made without the pure flag, the device answers what it was set to.
    ASSERT_EQ(D3D_OK, device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW));
    DWORD cull = 0;
    ASSERT_EQ(D3D_OK, device->GetRenderState(D3DRS_CULLMODE, &cull));
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CW), cull);

    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF20A040, 1.0f, 0));
    std::vector<DWORD> pixels;
    UINT width = 0;
    UINT height = 0;
    ASSERT_EQ(D3D_OK, ReadBackBuffer(device, pixels, &width, &height));
    ASSERT_EQ(200u * 150u, pixels.size());
    EXPECT_TRUE(SameColour(pixels[75 * 200 + 100], 0xFF20A040));
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));

    // After a Reset to another size the handle is still ours.
    D3DPRESENT_PARAMETERS smaller = p;
    smaller.BackBufferWidth = 100;
    smaller.BackBufferHeight = 50;
    ASSERT_EQ(D3D_OK, device->Reset(&smaller));
    EXPECT_EQ(window_, smaller.hDeviceWindow);
    EXPECT_EQ(D3DFMT_X8R8G8B8, smaller.BackBufferFormat);
    device->Release();
}

TEST_F(WindowDeviceTest, AdapterMonitorIsTheLayersMonitorOfItsDisplay)
{
    const HMONITOR monitor = direct3d_->GetAdapterMonitor(0);
    ASSERT_NE(nullptr, monitor);
    EXPECT_EQ(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), monitor);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetMonitorInfo(monitor, &info));
}

} // namespace
