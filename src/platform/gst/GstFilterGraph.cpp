// The GStreamer filter graph. RenderFile prerolls the playbin (paused, with the video thrown away), so a
// file that cannot be played fails there as DirectShow's rendering would; a file with video gets its real
// video sink only when it is given an owner window.
#include "platform/gst/GstFilterGraph.h"

// Our Windows-style types first: GLib defines TRUE and FALSE as macros.
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/gst/GstMedia.h"

#include <gst/audio/streamvolume.h>
#include <gst/gst.h>
#include <gst/video/videooverlay.h>

#include <string>

namespace {

// Bounds the wait for PAUSED in RenderFile. Running out of time is not a failure there:
// gst_element_get_state then answers ASYNC, and RenderFile goes on to count the streams found so
// far.
constexpr GstClockTime kPrerollTimeout = 10 * GST_SECOND;
constexpr GstClockTime kErrorWait = GST_SECOND;
constexpr guint kPlayFlagText = 0x4; // playbin's GST_PLAY_FLAG_TEXT: no subtitles are shown

// Tries the sinks in order of preference and hands back the first that reaches READY, the state in
// which a sink opens its display. The sink comes back in READY with its floating reference, which
// the playbin later takes over; null means neither sink works here.
GstElement* MakeVideoSink()
{
    for (const char* name : {"xvimagesink", "ximagesink"}) {
        GstElement* sink = gst_element_factory_make(name, nullptr);
        if (sink == nullptr) {
            continue;
        }
        // xvimagesink needs the XVideo extension, which many X servers (Xvfb among them) lack.
        if (gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
            return sink;
        }
        // GStreamer wants an element back in NULL before its last reference goes, even after a
        // failed state change.
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
    }
    return nullptr;
}

// Runs on whichever thread posts the message, often a streaming thread, so it touches nothing but
// the atomics in Notice and leaves the work to the window's own thread.
GstBusSyncReply PostNotice(GstBus*, GstMessage* message, gpointer data)
{
    const auto* notice = static_cast<const GstFilterGraph::Notice*>(data);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
        if (HWND window = notice->window.load()) {
            PostMessage(window, notice->message.load(), 0, notice->data.load());
        }
    }
    // Passing the message on keeps it in the bus queue, where GetEvent pops it once the window has
    // been told. Dropping it here would leave the notice with no event behind it.
    return GST_BUS_PASS;
}

} // namespace

GstFilterGraph::~GstFilterGraph()
{
    // Stopping joins the streaming threads, so none is still in the bus handler when it goes.
    if (playbin_ != nullptr) {
        gst_element_set_state(playbin_, GST_STATE_NULL);
    }
    if (bus_ != nullptr) {
        // The handler's data pointer is notice_, a member of this object, so the bus must forget
        // it before the object is gone, in case another reference keeps the bus alive.
        gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
        gst_object_unref(bus_);
    }
    if (playbin_ != nullptr) {
        gst_object_unref(playbin_);
    }
}

// Takes one file per graph. playbin_ stays set after a failed preroll, so a second call answers
// E_UNEXPECTED; hasAudio_ and hasVideo_ stay false then, which makes Run, Stop and the volume and
// window calls refuse.
HRESULT GstFilterGraph::RenderFile(const char* file, const char* playList)
{
    if (file == nullptr || playList != nullptr) {
        return E_POINTER;
    }
    if (playbin_ != nullptr) {
        return E_UNEXPECTED;
    }
    const std::string path = ResolvePath(file, PathAccess::Read);
    if (!FileExists(path.c_str())) {
        return VFW_E_NOT_FOUND;
    }
    // The playbin takes a URI, not a path; the conversion also escapes characters such as spaces.
    // The string is ours to g_free.
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    if (uri == nullptr) {
        return VFW_E_NOT_FOUND;
    }
    playbin_ = gst_element_factory_make("playbin", nullptr);
    audioSink_ = MakeGstAudioSink();
    GstElement* discardVideo = gst_element_factory_make("fakesink", nullptr);
    if (playbin_ == nullptr || audioSink_ == nullptr || discardVideo == nullptr) {
        g_free(uri);
        return VFW_E_CANNOT_RENDER;
    }
    // A new element carries a floating reference. Sinking it makes this object the owner, which
    // the unref in the destructor balances.
    gst_object_ref_sink(playbin_);
    // The current flags are read first so that only the text bit is cleared: video 0x1, audio 0x2
    // and text 0x4 together make 0x7, which becomes 0x3.
    guint flags = 0;
    g_object_get(playbin_, "flags", &flags, nullptr);
    g_object_set(playbin_, "uri", uri, "audio-sink", audioSink_, "video-sink", discardVideo, "flags",
                 flags & ~kPlayFlagText, nullptr);
    g_free(uri);
    bus_ = gst_element_get_bus(playbin_);
    // The handler goes in before the first state change, so an error raised during the preroll
    // already passes through it.
    gst_bus_set_sync_handler(bus_, &PostNotice, &notice_, nullptr);

    // Pausing usually completes asynchronously, so the real outcome comes from the get_state call
    // below, which blocks the caller until the preroll ends or the timeout passes.
    gst_element_set_state(playbin_, GST_STATE_PAUSED);
    if (gst_element_get_state(playbin_, nullptr, nullptr, kPrerollTimeout) == GST_STATE_CHANGE_FAILURE) {
        // The failed state change can be reported before the error behind it reaches the bus from the
        // streaming thread: it is waited for a moment.
        GstMessage* error = gst_bus_timed_pop_filtered(bus_, kErrorWait, GST_MESSAGE_ERROR);
        const HRESULT hr = ErrorResult(error);
        if (error != nullptr) {
            gst_message_unref(error);
        }
        gst_element_set_state(playbin_, GST_STATE_NULL);
        return hr;
    }
    // The stream counts are known only once the preroll has looked into the file, so they cannot
    // be read earlier.
    gint audioStreams = 0;
    gint videoStreams = 0;
    g_object_get(playbin_, "n-audio", &audioStreams, "n-video", &videoStreams, nullptr);
    hasAudio_ = audioStreams > 0;
    hasVideo_ = videoStreams > 0;
    if (!hasAudio_ && !hasVideo_) {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        return VFW_E_INVALID_FILE_FORMAT;
    }
    return S_OK;
}

// The failure result for an error message of the preroll.
HRESULT GstFilterGraph::ErrorResult(GstMessage* error) const
{
    // No error arrived within kErrorWait, so the general failure is all that can be reported.
    if (error == nullptr) {
        return VFW_E_CANNOT_RENDER;
    }
    GError* detail = nullptr;
    gst_message_parse_error(error, &detail, nullptr);
    HRESULT hr = VFW_E_CANNOT_RENDER;
    if (detail != nullptr) {
        // The audio sink may be a bin whose inner element raises the error, hence the ancestor
        // check. This test comes first because a missing device can also be a NOT_FOUND resource
        // error, which would otherwise be reported as a missing file.
        const bool fromAudioOutput =
            GST_MESSAGE_SRC(error) == GST_OBJECT(audioSink_) ||
            gst_object_has_as_ancestor(GST_MESSAGE_SRC(error), GST_OBJECT(audioSink_));
        if (fromAudioOutput && detail->domain == GST_RESOURCE_ERROR) {
            hr = VFW_E_NO_AUDIO_HARDWARE;
        } else if (detail->domain == GST_RESOURCE_ERROR && (detail->code == GST_RESOURCE_ERROR_NOT_FOUND ||
                                                            detail->code == GST_RESOURCE_ERROR_OPEN_READ)) {
            hr = VFW_E_NOT_FOUND;
        } else if ((detail->domain == GST_STREAM_ERROR && detail->code == GST_STREAM_ERROR_CODEC_NOT_FOUND) ||
                   (detail->domain == GST_CORE_ERROR && detail->code == GST_CORE_ERROR_MISSING_PLUGIN)) {
            hr = VFW_E_UNSUPPORTED_STREAM;
        } else if (detail->domain == GST_STREAM_ERROR &&
                   (detail->code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
                    detail->code == GST_STREAM_ERROR_WRONG_TYPE || detail->code == GST_STREAM_ERROR_DEMUX)) {
            hr = VFW_E_INVALID_FILE_FORMAT;
        }
        g_error_free(detail);
    }
    return hr;
}

HRESULT GstFilterGraph::Run()
{
    if (playbin_ == nullptr || (!hasAudio_ && !hasVideo_)) {
        return E_UNEXPECTED;
    }
    // A state change still under way (ASYNC) counts as success; an error that comes later reaches
    // the caller through GetEvent.
    return gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ? E_FAIL : S_OK;
}

// Pauses instead of tearing down, so the position is kept and the next Run goes on from there.
HRESULT GstFilterGraph::Stop()
{
    if (playbin_ == nullptr || (!hasAudio_ && !hasVideo_)) {
        return E_UNEXPECTED;
    }
    return gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ? E_FAIL : S_OK;
}

// Keeps no drain window; the answer only tells whether the file has video.
HRESULT GstFilterGraph::put_MessageDrain(OAHWND)
{
    return hasVideo_ ? S_OK : E_NOINTERFACE;
}

HRESULT GstFilterGraph::put_Owner(OAHWND owner)
{
    if (!hasVideo_) {
        return E_NOINTERFACE;
    }
    if (videoWindow_) {
        // The sink must stop drawing before its window goes.
        gst_element_set_state(playbin_, GST_STATE_NULL);
        videoWindow_.reset();
    }
    if (owner == 0) {
        return S_OK;
    }
    auto window = std::make_unique<VideoChildWindow>(reinterpret_cast<HWND>(owner));
    if (!window->Valid()) {
        return E_FAIL;
    }
    // The window is stored before the call because UseVideoWindow reads its id from videoWindow_.
    videoWindow_ = std::move(window);
    return UseVideoWindow();
}

// Replaces the discarding video sink by one that draws into the child window; the playbin starts again
// from the beginning when it next runs.
HRESULT GstFilterGraph::UseVideoWindow()
{
    // The sink is made before the playbin is touched, so when none works only the new child window
    // is dropped.
    GstElement* sink = MakeVideoSink();
    if (sink == nullptr) {
        videoWindow_.reset();
        return E_FAIL;
    }
    gst_element_set_state(sink, GST_STATE_NULL);
    // The handle must be set before the sink starts, or the sink opens a top-level window of its
    // own.
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), videoWindow_->Id());
    // A playbin takes a new video sink reliably only while it is down. It is left in NULL; Run
    // brings it up again.
    gst_element_set_state(playbin_, GST_STATE_NULL);
    g_object_set(playbin_, "video-sink", sink, nullptr);
    return S_OK;
}

HRESULT GstFilterGraph::put_WindowStyle(LONG)
{
    return hasVideo_ ? S_OK : E_NOINTERFACE;
}

HRESULT GstFilterGraph::SetWindowPosition(LONG left, LONG top, LONG width, LONG height)
{
    if (!hasVideo_) {
        return E_NOINTERFACE;
    }
    // Without a child window the position is dropped, not remembered. The child starts hidden at 1
    // x 1, so put_Owner has to come before this call and put_Visible.
    if (videoWindow_) {
        videoWindow_->SetPosition(left, top, width, height);
    }
    return S_OK;
}

HRESULT GstFilterGraph::put_Visible(LONG visible)
{
    if (!hasVideo_) {
        return E_NOINTERFACE;
    }
    if (videoWindow_) {
        videoWindow_->SetVisible(visible != OAFALSE);
    }
    return S_OK;
}

HRESULT GstFilterGraph::SetWindowForeground(LONG focus)
{
    if (!hasVideo_) {
        return E_NOINTERFACE;
    }
    if (videoWindow_ && focus != OAFALSE) {
        videoWindow_->Raise();
    }
    return S_OK;
}

// Takes one end-of-stream or error message off the bus. A timeout of zero or less polls and
// returns at once, a positive one waits that many milliseconds; E_ABORT means no event came.
HRESULT GstFilterGraph::GetEvent(LONG* eventCode, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs)
{
    if (eventCode == nullptr || param1 == nullptr || param2 == nullptr) {
        return E_POINTER;
    }
    if (bus_ == nullptr) {
        return E_ABORT;
    }
    const auto kinds = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    GstMessage* message =
        timeoutMs <= 0
            ? gst_bus_pop_filtered(bus_, kinds)
            : gst_bus_timed_pop_filtered(bus_, static_cast<GstClockTime>(timeoutMs) * GST_MSECOND, kinds);
    if (message == nullptr) {
        return E_ABORT;
    }
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        *eventCode = EC_COMPLETE;
        *param1 = S_OK;
    } else {
        *eventCode = EC_ERRORABORT;
        *param1 = ErrorResult(message);
    }
    *param2 = 0;
    // A popped message belongs to the caller, so it is released after ErrorResult has read it.
    gst_message_unref(message);
    return S_OK;
}

// GetEvent hands out plain numbers, so there is nothing to free.
HRESULT GstFilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR)
{
    return S_OK;
}

HRESULT GstFilterGraph::SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instanceData)
{
    notice_.message = static_cast<UINT>(message);
    notice_.data = instanceData;
    // The window is stored last: a bus handler that sees the new window also sees the message and
    // data that belong to it.
    notice_.window = reinterpret_cast<HWND>(window);
    return S_OK;
}

HRESULT GstFilterGraph::put_Volume(LONG volume)
{
    if (!hasAudio_) {
        return E_NOTIMPL;
    }
    // The scale is hundredths of a decibel, from 0 (full volume) down to -10000. A volume of -600
    // is passed on as -6.0 dB.
    if (volume < -10000 || volume > 0) {
        return E_INVALIDARG;
    }
    // Kept as given so that get_Volume returns the same number without converting back from the
    // stream's volume.
    volume_ = volume;
    gst_stream_volume_set_volume(GST_STREAM_VOLUME(playbin_), GST_STREAM_VOLUME_FORMAT_DB, volume / 100.0);
    return S_OK;
}

HRESULT GstFilterGraph::get_Volume(LONG* volume)
{
    if (volume == nullptr) {
        return E_POINTER;
    }
    if (!hasAudio_) {
        return E_NOTIMPL;
    }
    *volume = volume_;
    return S_OK;
}
