// SaverHost: the error display that replaces the animation once something failed: a box with the error
// text bouncing around every monitor (filling the window in the preview).
#include "host/SaverHost.h"

#include "platform/Clock.h"
#include "platform/Painter.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves a box with the error text over each monitor and paints it. ErrorFrameStep advances the
// position kept in the monitor entry and invalidates what changed; PaintErrorBox later draws the
// box from that same entry and blackens the rest. ErrorBounds supplies the area in the window's
// client coordinates. TruncatedBox turns the float position into whole pixels for both, so the
// area invalidated matches the area painted.
RECT TruncatedBox(const SaverMonitor& m)
{
    return RECT{static_cast<LONG>(m.errorX), static_cast<LONG>(m.errorY),
                static_cast<LONG>(m.errorX + m.errorWidth), static_cast<LONG>(m.errorY + m.errorHeight)};
}

} // namespace

// In full screen the monitor rectangle is in screen coordinates: for a window at the corner of a
// monitor spanning 1024 to 2048, left and right become 0 and 1024. With a single window,
// renderRect_ is used as it stands.
RECT SaverHost::ErrorBounds(const SaverMonitor& monitor) const
{
    if (mode_ != SaverMode::FullScreen || rootWindow_ != 0) {
        return renderRect_;
    }
    POINT topLeft{monitor.rect.left, monitor.rect.top};
    POINT bottomRight{monitor.rect.right, monitor.rect.bottom};
    ScreenToClient(monitor.window, &topLeft);
    ScreenToClient(monitor.window, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void SaverHost::ErrorFrameStep()
{
    if (errorSet_ && unitCount_ > 0) {
        ReleaseAllDevices();
    }
    const DWORD nowMs = timeGetTime();
    if (!errorClockStarted_) {
        errorClockStarted_ = true;
        lastErrorStepMs_ = nowMs;
    }
    const float dt = static_cast<float>(nowMs - lastErrorStepMs_) * 0.001f;
    lastErrorStepMs_ = nowMs;
    if (errorText_[0] == '\0') {
        LookupErrorText(errorCode_, errorText_.data(), kErrorTextSize);
    }
    for (int i = 0; i < monitorCount_; ++i) {
        SaverMonitor& m = monitors_[static_cast<std::size_t>(i)];
        if (m.window == nullptr) {
            continue;
        }
        const RECT bounds = ErrorBounds(m);
        if (m.errorWidth == 0.0f) {
            if (mode_ == SaverMode::Preview) {
                m.errorX = 0.0f;
                m.errorY = 0.0f;
                m.errorWidth = static_cast<float>(bounds.right - bounds.left);
                m.errorHeight = static_cast<float>(bounds.bottom - bounds.top);
                m.errorSpeedX = 0.0f;
                m.errorSpeedY = 0.0f;
                InvalidateRect(m.window, nullptr, FALSE);
                UpdateWindow(m.window);
            } else {
                // The box is 300 x 150, or the window's size where the window (a daemon's window, say) is
                // smaller: a larger box would show only a part of its text, and where it lies would not be
                // kept in the window by the bounce alone.
                m.errorWidth = std::min(300.0f, static_cast<float>(bounds.right - bounds.left));
                m.errorHeight = std::min(150.0f, static_cast<float>(bounds.bottom - bounds.top));
                m.errorX =
                    static_cast<float>((bounds.left + bounds.right - static_cast<LONG>(m.errorWidth)) / 2);
                m.errorY =
                    static_cast<float>((bounds.top + bounds.bottom - static_cast<LONG>(m.errorHeight)) / 2);
                m.errorSpeedX = static_cast<float>(bounds.right - bounds.left) * 0.1f;
                m.errorSpeedY = static_cast<float>(bounds.bottom - bounds.top) * 0.05f;
                // Drawn at once: a box as large as its window has no room to move, and a box is otherwise
                // only drawn when it moved.
                InvalidateRect(m.window, nullptr, FALSE);
                UpdateWindow(m.window);
            }
            continue;
        }
        if (mode_ == SaverMode::Preview) {
            continue;
        }
        const RECT before = TruncatedBox(m);
        if ((m.errorSpeedX > 0.0f &&
             m.errorX + m.errorWidth + m.errorSpeedX * dt > static_cast<float>(bounds.right)) ||
            (m.errorSpeedX < 0.0f && m.errorX + m.errorSpeedX * dt < static_cast<float>(bounds.left))) {
            m.errorSpeedX = -m.errorSpeedX;
        }
        if ((m.errorSpeedY > 0.0f &&
             m.errorY + m.errorHeight + m.errorSpeedY * dt > static_cast<float>(bounds.bottom)) ||
            (m.errorSpeedY < 0.0f && m.errorY + m.errorSpeedY * dt < static_cast<float>(bounds.top))) {
            m.errorSpeedY = -m.errorSpeedY;
        }
        // A step after a long stall (a busy machine) would carry the box past the edge: it stops there, and
        // the reversed speed brings it back.
        m.errorX = std::clamp(
            m.errorX + m.errorSpeedX * dt, static_cast<float>(bounds.left),
            std::max(static_cast<float>(bounds.left), static_cast<float>(bounds.right) - m.errorWidth));
        m.errorY = std::clamp(
            m.errorY + m.errorSpeedY * dt, static_cast<float>(bounds.top),
            std::max(static_cast<float>(bounds.top), static_cast<float>(bounds.bottom) - m.errorHeight));
        const RECT after = TruncatedBox(m);
        if (after.left != before.left || after.top != before.top) {
            InvalidateRect(m.window, &before, FALSE);
            InvalidateRect(m.window, &after, FALSE);
            UpdateWindow(m.window);
        }
    }
}

void SaverHost::PaintErrorBox(HWND window, HDC dc)
{
    // The monitor of the window: the one it was made for, else the one the system places it on.
    SaverMonitor* monitor = nullptr;
    for (int i = 0; i < monitorCount_ && monitor == nullptr; ++i) {
        if (monitors_[static_cast<std::size_t>(i)].window == window) {
            monitor = &monitors_[static_cast<std::size_t>(i)];
        }
    }
    const HMONITOR handle = monitorApi_.monitorFromWindow != nullptr
                                ? monitorApi_.monitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                                : nullptr;
    for (int i = 0; i < monitorCount_ && monitor == nullptr; ++i) {
        if (monitors_[static_cast<std::size_t>(i)].monitor == handle) {
            monitor = &monitors_[static_cast<std::size_t>(i)];
        }
    }
    if (monitor == nullptr) {
        return;
    }
    RECT box = TruncatedBox(*monitor);
    FillRect(dc, &box, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT measured = box;
    // DT_CALCRECT draws nothing but changes its rectangle, hence the copy. Text 32 high in a box
    // from 309 to 459 then starts at 368.
    DrawText(dc, errorText_.data(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    const LONG textHeight = measured.bottom - measured.top;
    RECT text = box;
    text.top = (box.bottom + box.top - textHeight) / 2;
    DrawText(dc, errorText_.data(), -1, &text, DT_WORDBREAK | DT_CENTER);
    // With the finished box cut out of the clip region, the black fill below cannot paint over it,
    // which avoids flicker.
    ExcludeClipRect(dc, box.left, box.top, box.right, box.bottom);
    RECT rest;
    if (mode_ == SaverMode::FullScreen && rootWindow_ == 0) {
        rest = ErrorBounds(*monitor);
    } else {
        GetClientRect(window, &rest);
    }
    FillRect(dc, &rest, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}
