// Media playback as the music player calls it: one filter graph per file, made with CoCreateInstance and
// reached through its interfaces (graph builder, media control, video window, media events, basic audio).
// A graph renders one file, runs and stops it, reports the end of the stream and errors as events that are
// polled without waiting, sets the volume in hundredths of a decibel, and shows a file's video in a child
// window over the owner window's client area. Backends: GStreamer (gst/, aq_media) and a fake for tests
// (fakemedia/, aq_media_fake); link one of them.
//
// Every call is made on the thread that owns the owner window. Objects are reference counted: each
// interface pointer handed out counts once and is given back with Release; the graph goes away with its
// last reference. Paths are UTF-8, as everywhere in the platform layer, and go through the file layer.
#pragma once

#include "platform/Unknown.h"
#include "platform/WinTypes.h"

using REFCLSID = const GUID&;
using OAHWND = LONG_PTR;
using OAEVENT = LONG_PTR;

inline constexpr LONG OATRUE = -1;
inline constexpr LONG OAFALSE = 0;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;

inline constexpr GUID CLSID_FilterGraph = {
    0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_IGraphBuilder = {
    0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaControl = {
    0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IVideoWindow = {
    0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaEventEx = {
    0x56A868C0, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IBasicAudio = {
    0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

// Event codes of IMediaEventEx::GetEvent.
inline constexpr LONG EC_COMPLETE = 0x01;   // the file has played to its end; param1 S_OK
inline constexpr LONG EC_ERRORABORT = 0x03; // playing stopped on an error; param1 its HRESULT

inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
inline constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);
inline constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0x8004022Fu);
inline constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = static_cast<HRESULT>(0x80040256u);


class IGraphBuilder : public IUnknown {
public:
    // Builds what plays `file` and makes it ready to run, reading as far as needed to know that it can be
    // played: S_OK, or VFW_E_NOT_FOUND (no such file), VFW_E_UNSUPPORTED_STREAM (no decoder for a stream),
    // VFW_E_INVALID_FILE_FORMAT (not a media file), VFW_E_NO_AUDIO_HARDWARE (the audio output cannot be
    // opened), VFW_E_CANNOT_RENDER (any other failure). A graph plays one file: a second call gives
    // E_UNEXPECTED. `playList` must be null.
    virtual HRESULT RenderFile(const char* file, const char* playList) = 0;

protected:
    ~IGraphBuilder() = default;
};

class IMediaControl : public IUnknown {
public:
    // Starts or continues playing; S_OK, or E_UNEXPECTED with nothing rendered.
    virtual HRESULT Run() = 0;
    // Stops where it is (a later Run goes on from there).
    virtual HRESULT Stop() = 0;

protected:
    ~IMediaControl() = default;
};

class IVideoWindow : public IUnknown {
public:
    // Every call fails with E_NOINTERFACE when the rendered file has no video stream (or nothing is
    // rendered).
    // The window that the video window's input goes to.
    virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
    // Makes the video window a child of `owner` (0: no owner, the video window goes away). E_FAIL when the
    // owner has no native window to hold it; the video is then not shown.
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT put_WindowStyle(LONG style) = 0;
    // In the owner's client coordinates.
    virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT put_Visible(LONG visible) = 0;
    virtual HRESULT SetWindowForeground(LONG focus) = 0;

protected:
    ~IVideoWindow() = default;
};

class IMediaEventEx : public IUnknown {
public:
    // The next event, if one is waiting within timeoutMs (0: do not wait): S_OK, or E_ABORT when none is.
    virtual HRESULT GetEvent(LONG* eventCode, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) = 0;
    virtual HRESULT FreeEventParams(LONG eventCode, LONG_PTR param1, LONG_PTR param2) = 0;
    // Posts `message` (wParam 0, lParam `instanceData`) to `window` when an event becomes waiting; a null
    // window stops the notices.
    virtual HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instanceData) = 0;

protected:
    ~IMediaEventEx() = default;
};

class IBasicAudio : public IUnknown {
public:
    // Hundredths of a decibel, -10000 (silence) .. 0 (full volume); a graph starts at 0. Both give E_NOTIMPL
    // while no file with sound is rendered; put_Volume gives E_INVALIDARG outside the range.
    virtual HRESULT put_Volume(LONG volume) = 0;
    virtual HRESULT get_Volume(LONG* volume) = 0;

protected:
    ~IBasicAudio() = default;
};

// Makes a new, empty filter graph: CLSID_FilterGraph with any of the interfaces above. No outer object;
// no COM set-up is needed first. REGDB_E_CLASSNOTREG for another class, CLASS_E_NOAGGREGATION with an
// outer object, E_NOINTERFACE for another interface.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Where the sound of graphs made from now on goes: the system's audio output, or dropped at the pace it
// would play (for headless runs and tests, where no audio device exists).
enum class MediaAudioOutput { System, Discard };
void SetMediaAudioOutput(MediaAudioOutput output);

// Called once for every block of sound that reaches the audio output of any graph (on a thread of the
// backend); null stops the calls. For measurements.
using MediaAudioBufferObserver = void (*)();
void SetMediaAudioBufferObserver(MediaAudioBufferObserver observer);
