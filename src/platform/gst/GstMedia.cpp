// CoCreateInstance on GStreamer, and the settings every new graph takes.
#include "platform/gst/GstMedia.h"

// Our Windows-style types first: GLib defines TRUE and FALSE as macros.
#include "platform/gst/GstFilterGraph.h"

#include <gst/gst.h>

#include <atomic>
#include <mutex>

namespace {

// Starts GStreamer, creates filter graphs and builds their audio sinks. Both settings are
// process-wide and atomic, since streaming threads load the observer for each buffer while another
// thread may change it. The output is read once per sink, so a change affects only sinks made
// later.
std::atomic<MediaAudioOutput> g_output{MediaAudioOutput::System};
std::atomic<MediaAudioBufferObserver> g_observer{nullptr};

GstPadProbeReturn ObserveBuffer(GstPad*, GstPadProbeInfo*, gpointer)
{
    if (MediaAudioBufferObserver observer = g_observer.load()) {
        observer();
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

GstElement* MakeGstAudioSink()
{
    GstElement* sink = nullptr;
    if (g_output == MediaAudioOutput::Discard) {
        sink = gst_element_factory_make("fakesink", nullptr);
        if (sink != nullptr) {
            // fakesink ignores the clock by default; syncing makes discarded sound last as long as
            // audible sound, so the stream does not end early.
            g_object_set(sink, "sync", TRUE, nullptr);
        }
    } else {
        sink = gst_element_factory_make("autoaudiosink", nullptr);
    }
    if (sink != nullptr) {
        if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &ObserveBuffer, nullptr, nullptr);
            gst_object_unref(pad);
        }
    }
    return sink;
}

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    // gst_init must precede other GStreamer calls, and first calls may come from several threads.
    static std::once_flag started;
    std::call_once(started, [] { gst_init(nullptr, nullptr); });
    return CreateMediaGraph(classId, outer, iid, object, [] { return new GstFilterGraph(); });
}

void SetMediaAudioOutput(MediaAudioOutput output)
{
    g_output = output;
}

void SetMediaAudioBufferObserver(MediaAudioBufferObserver observer)
{
    g_observer = observer;
}
