// The plain body: one colour for all screens, moving round the hues once a minute.
#include "app/PlainSaver.h"

#include "res/StringTable.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kCycleSeconds = 60.0f;

// Turns a time in the cycle into a colour level from 40 to 160. The offset is a fraction of a
// whole cycle, so equal offsets move together. With offset 0, phase 0 gives 100, phase 15 the peak
// of 160 and phase 45 the low of 40.
DWORD Channel(float phase, float offset)
{
    const float wave =
        0.5f + 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * (phase / kCycleSeconds + offset));
    return static_cast<DWORD>(std::lround(40.0f + 120.0f * wave));
}

} // namespace

PlainSaver::PlainSaver()
{
    if (const char* name = FindResourceString(1)) {
        SetWindowTitle(name);
    }
    // DrawFrame clears with D3DCLEAR_ZBUFFER, and Direct3D fails that clear when no depth buffer
    // is attached.
    useDepthBuffer_ = true;
}

LRESULT PlainSaver::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            UserIsBack();
        }
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return 0;
    default:
        break;
    }
    return SaverHost::HandleWindowMessage(window, message, wParam, lParam);
}

HRESULT PlainSaver::AdvanceFrame()
{
    // Wrapping keeps the phase below 60, so the float does not lose precision in a long run: 59.9
    // plus 0.2 goes on at 0.1.
    phase_ = std::fmod(phase_ + ElapsedTime(), kCycleSeconds);
    return S_OK;
}

HRESULT PlainSaver::DrawFrame()
{
    IDirect3DDevice9* device = CurrentDevice();
    // Red is cut to a third, 13 to 53, which keeps the colour between green and blue.
    const D3DCOLOR colour =
        D3DCOLOR_XRGB(Channel(phase_, 0.0f) / 3, Channel(phase_, 0.33f), Channel(phase_, 0.66f));
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    if (SUCCEEDED(device->BeginScene())) {
        TextureFont* font = fonts_[static_cast<std::size_t>(unit_)].get();
        if (ShowFrameRate() && font != nullptr) {
            font->DrawString(2.0f, 0.0f, D3DCOLOR_ARGB(255, 255, 255, 0), FrameText());
        }
        device->EndScene();
    }
    return S_OK;
}

void PlainSaver::OnScreenSelected(int unit)
{
    unit_ = unit;
}

HRESULT PlainSaver::CreateDeviceResources()
{
    // Each screen has its own font slot, so OnScreenSelected must have set unit_ before this and
    // the other resource methods run.
    auto& font = fonts_[static_cast<std::size_t>(unit_)];
    font = std::make_unique<TextureFont>("Arial", 12, kFontBold);
    return font->Prepare(CurrentDevice());
}

HRESULT PlainSaver::RestoreDeviceResources()
{
    TextureFont* font = fonts_[static_cast<std::size_t>(unit_)].get();
    return font != nullptr ? font->Restore() : E_FAIL;
}

HRESULT PlainSaver::ReleaseDeviceResources()
{
    if (TextureFont* font = fonts_[static_cast<std::size_t>(unit_)].get()) {
        // The font object stays for RestoreDeviceResources to use again; only
        // DestroyDeviceResources drops it.
        font->Invalidate();
    }
    return S_OK;
}

HRESULT PlainSaver::DestroyDeviceResources()
{
    fonts_[static_cast<std::size_t>(unit_)].reset();
    return S_OK;
}
