// The GStreamer backend's process-wide part: GStreamer's start, the audio output chosen by
// SetMediaAudioOutput, and the audio buffer observer.
#pragma once

typedef struct _GstElement GstElement;

// A new audio sink for a playbin (a floating reference): the system's output, or a sink that drops the
// sound in real time; either one reports its buffers to the observer. Null when GStreamer lacks it.
GstElement* MakeGstAudioSink();
