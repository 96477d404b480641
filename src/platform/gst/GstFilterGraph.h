// A filter graph on GStreamer: one playbin for one file, its bus read for the end of the stream and for
// errors, the stream volume in decibels, and the video sink drawing into a child window of the owner.
#pragma once

#include <atomic>
#include <memory>

#include "platform/MediaGraphBase.h"
#include "platform/gst/VideoChildWindow.h"

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

class GstFilterGraph final : public MediaGraphBase {
public:
    GstFilterGraph() = default;

    HRESULT RenderFile(const char* file, const char* playList) override;

    HRESULT Run() override;
    HRESULT Stop() override;

    HRESULT put_MessageDrain(OAHWND drain) override;
    HRESULT put_Owner(OAHWND owner) override;
    HRESULT put_WindowStyle(LONG style) override;
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT put_Visible(LONG visible) override;
    HRESULT SetWindowForeground(LONG focus) override;

    HRESULT GetEvent(LONG* eventCode, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) override;
    HRESULT FreeEventParams(LONG eventCode, LONG_PTR param1, LONG_PTR param2) override;
    HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instanceData) override;

    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;

    // Where SetNotifyWindow's notices go; read by the bus's handler on the backend's threads.
    struct Notice {
        std::atomic<HWND> window{nullptr};
        std::atomic<UINT> message{0};
        std::atomic<LPARAM> data{0};
    };

private:
    ~GstFilterGraph() override;

    HRESULT ErrorResult(GstMessage* error) const;
    HRESULT UseVideoWindow();

    GstElement* playbin_ = nullptr;
    GstElement* audioSink_ = nullptr; // owned by the playbin
    GstBus* bus_ = nullptr;
    bool hasAudio_ = false;
    bool hasVideo_ = false;
    LONG volume_ = 0;
    std::unique_ptr<VideoChildWindow> videoWindow_;
    Notice notice_;
};
