// The system side of the media backend: DirectShow through MinGW-w64's headers (see SystemDShow.h).
#include "SystemDShow.h"

#include <windows.h>

#include <dshow.h>
#include <qedit.h>

#include <atomic>
#include <new>

#include "platform/win32/Win32Api.h"

namespace {

// qedit's classes; MinGW-w64's <qedit.h> declares their interfaces but not their class ids.
const CLSID kSampleGrabber = {0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const CLSID kNullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// Clearing the pointer along with the reference makes a second call on the same variable harmless,
// and a null one is skipped, so a half-built Graph can go through it.
template <typename T> void ReleaseAndClear(T*& object)
{
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Counts the sound blocks that reach the null renderer for the layer's observer.
class BlockCounter final : public ISampleGrabberCB {
public:
    // The observer is called without a check, so it must not be null; RenderAudioDiscarded makes a
    // counter only when it has one.
    explicit BlockCounter(void (*observer)()) : observer_(observer) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_ISampleGrabberCB) {
            *object = static_cast<ISampleGrabberCB*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because the members are gone once delete this has run.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    STDMETHODIMP SampleCB(double, IMediaSample*) override
    {
        // Only the arrival matters: the sample is neither read nor kept, and the observer runs
        // inside the graph's delivery, so a slow one holds up the stream.
        observer_();
        return S_OK;
    }
    // Needed to complete the interface; SetCallback below asks for method 0, which is SampleCB.
    STDMETHODIMP BufferCB(double, BYTE*, long) override { return S_OK; }

private:
    // Private, so the counter can be destroyed only through its last Release.
    ~BlockCounter() = default;

    void (*observer_)();
    std::atomic<ULONG> references_{1};
};

// Returns the filter's first pin of the given direction, or null if it has none or cannot list its
// pins. The caller owns the returned reference.
IPin* FindPin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins))) {
        return nullptr;
    }
    IPin* found = nullptr;
    // Next hands out a counted pin each time: the match keeps that reference for the caller and
    // ends the loop, while every other pin is released at once, including one whose direction
    // cannot be read.
    for (IPin* pin = nullptr; found == nullptr && pins->Next(1, &pin, nullptr) == S_OK;) {
        PIN_DIRECTION its;
        if (SUCCEEDED(pin->QueryDirection(&its)) && its == direction) {
            found = pin;
        } else {
            pin->Release();
        }
    }
    pins->Release();
    return found;
}

// Creates a filter and puts it into the graph. The graph takes a reference of its own, so the one
// returned here is the caller's to release; on failure nothing is left over and the result is
// null.
IBaseFilter* AddFilter(IGraphBuilder* builder, const CLSID& classId, const wchar_t* name)
{
    IBaseFilter* filter = nullptr;
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&filter)))) {
        return nullptr;
    }
    if (FAILED(builder->AddFilter(filter, name))) {
        filter->Release();
        return nullptr;
    }
    return filter;
}

} // namespace

namespace dshowsys {

// The five pointers are interfaces of one filter graph object, each holding its own reference.
// After a successful CreateGraph none is null, which is why the forwarding functions below use
// them unchecked.
struct Graph {
    bool comEntered = false;
    IGraphBuilder* builder = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IBasicAudio* audio = nullptr;
    IVideoWindow* video = nullptr;
};

Result CreateGraph(Graph** graph)
{
    *graph = nullptr;
    auto* made = new (std::nothrow) Graph;
    if (made == nullptr) {
        return E_OUTOFMEMORY;
    }
    // S_FALSE (entered before) counts too: every successful entry is left once.
    made->comEntered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // If the thread already belongs to another kind of apartment, the entry above fails and
    // comEntered stays false, but creation still goes ahead in the apartment that is there.
    HRESULT result = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                      reinterpret_cast<void**>(&made->builder));
    // Each step runs only if the one before it succeeded, so result ends up holding the first
    // failure and the later pointers stay null.
    if (SUCCEEDED(result)) {
        result = made->builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&made->control));
    }
    if (SUCCEEDED(result)) {
        result = made->builder->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&made->events));
    }
    if (SUCCEEDED(result)) {
        result = made->builder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&made->audio));
    }
    if (SUCCEEDED(result)) {
        result = made->builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&made->video));
    }
    if (FAILED(result)) {
        // Release copes with the partly filled Graph, since it tests each pointer, and it also
        // undoes the COM entry.
        Release(made);
        return result;
    }
    *graph = made;
    return S_OK;
}

// Must run on the thread that called CreateGraph, because the COM entry it undoes belongs to that
// thread. The graph must not be null.
void Release(Graph* graph)
{
    // Streaming ends before any interface goes, so the graph is no longer delivering while it is
    // taken apart.
    if (graph->control != nullptr) {
        graph->control->Stop();
    }
    // Detaches the notice window, so that the graph posts nothing more to a window that may soon
    // be destroyed.
    if (graph->events != nullptr) {
        graph->events->SetNotifyWindow(0, 0, 0);
    }
    ReleaseAndClear(graph->video);
    ReleaseAndClear(graph->audio);
    ReleaseAndClear(graph->events);
    ReleaseAndClear(graph->control);
    ReleaseAndClear(graph->builder);
    // COM is left only after the last interface has been released; the other way round, the
    // releases could call into unloaded libraries.
    if (graph->comEntered) {
        CoUninitialize();
    }
    delete graph;
}

Result RenderFile(Graph* graph, const std::string& path)
{
    const std::wstring wide = win32::Widen(path);
    return graph->builder->RenderFile(wide.c_str(), nullptr);
}

// Builds source, grabber and null renderer by hand and joins their pins. The graph is only
// prepared here; sound flows once Run is called.
Result RenderAudioDiscarded(Graph* graph, const std::string& path, void (*observer)())
{
    const std::wstring wide = win32::Widen(path);
    IBaseFilter* source = nullptr;
    HRESULT result = graph->builder->AddSourceFilter(wide.c_str(), L"source", &source);
    if (FAILED(result)) {
        return result;
    }
    // Either filter may come back null; the pin lookups below skip a missing one, and the combined
    // test then turns it into a failure.
    IBaseFilter* grabber = AddFilter(graph->builder, kSampleGrabber, L"audio");
    IBaseFilter* sink = AddFilter(graph->builder, kNullRenderer, L"discard");
    ISampleGrabber* grab = nullptr;
    IPin* sourceOut = FindPin(source, PINDIR_OUTPUT);
    IPin* grabberIn = grabber != nullptr ? FindPin(grabber, PINDIR_INPUT) : nullptr;
    IPin* grabberOut = grabber != nullptr ? FindPin(grabber, PINDIR_OUTPUT) : nullptr;
    IPin* sinkIn = sink != nullptr ? FindPin(sink, PINDIR_INPUT) : nullptr;
    // Stands as the answer when any filter, pin or interface is missing. For example, without the
    // grabber both its pins are null, the test fails and this code is returned.
    result = VFW_E_CANNOT_RENDER;
    if (sourceOut != nullptr && grabberIn != nullptr && grabberOut != nullptr && sinkIn != nullptr &&
        SUCCEEDED(grabber->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(&grab)))) {
        // Only decoded PCM audio is taken, so the graph's intelligent connect puts the file's parser and
        // decoder between the source and the grabber, and nothing but sound reaches the null renderer.
        AM_MEDIA_TYPE type{};
        type.majortype = MEDIATYPE_Audio;
        type.subtype = MEDIASUBTYPE_PCM;
        grab->SetMediaType(&type);
        if (observer != nullptr) {
            auto* counter = new (std::nothrow) BlockCounter(observer);
            // Running out of memory here costs only the notices: the sound is still rendered,
            // without an observer.
            if (counter != nullptr) {
                grab->SetCallback(counter, 0);
                // Gives up the reference the counter was born with. The grabber's own keeps it
                // alive, so it goes when the grabber lets go of it.
                counter->Release();
            }
        }
        // The accepted type has to be set before this call, as it steers which filters are put in
        // between. The grabber passes on what it receives, so its input is joined before its
        // output.
        result = graph->builder->Connect(sourceOut, grabberIn);
        if (SUCCEEDED(result)) {
            result = graph->builder->Connect(grabberOut, sinkIn);
        }
    }
    // Reached on success and failure alike. These are only the local references; filters added to
    // the graph stay in it until the graph itself is released.
    for (IUnknown* object :
         {static_cast<IUnknown*>(sinkIn), static_cast<IUnknown*>(grabberOut),
          static_cast<IUnknown*>(grabberIn), static_cast<IUnknown*>(sourceOut), static_cast<IUnknown*>(grab),
          static_cast<IUnknown*>(sink), static_cast<IUnknown*>(grabber), static_cast<IUnknown*>(source)}) {
        if (object != nullptr) {
            object->Release();
        }
    }
    return result;
}

Result Run(Graph* graph)
{
    return graph->control->Run();
}
Result Stop(Graph* graph)
{
    return graph->control->Stop();
}

// Waits up to timeoutMs for an event. The outputs are written even on failure, so the result must
// be checked before they are used.
Result GetEvent(Graph* graph, long* code, std::intptr_t* param1, std::intptr_t* param2, long timeoutMs)
{
    LONG c = 0;
    LONG_PTR p1 = 0;
    LONG_PTR p2 = 0;
    const HRESULT result = graph->events->GetEvent(&c, &p1, &p2, timeoutMs);
    *code = c;
    *param1 = p1;
    *param2 = p2;
    return result;
}

// Every event fetched successfully needs this call with the same three values, since its
// parameters may own strings or interfaces.
Result FreeEventParams(Graph* graph, long code, std::intptr_t param1, std::intptr_t param2)
{
    return graph->events->FreeEventParams(code, param1, param2);
}

// A null window turns the notices off. The message carries no event itself; the receiver collects
// them with GetEvent.
Result SetNotifyWindow(Graph* graph, void* window, long message, std::intptr_t data)
{
    return graph->events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), message, data);
}

// Volume is in hundredths of a decibel, from -10000 (silence) to 0 (full), so -600 means 6 dB
// quieter.
Result PutVolume(Graph* graph, long volume)
{
    return graph->audio->put_Volume(volume);
}
Result GetVolume(Graph* graph, long* volume)
{
    LONG value = 0;
    const HRESULT result = graph->audio->get_Volume(&value);
    *volume = value;
    return result;
}

Result PutMessageDrain(Graph* graph, void* window)
{
    return graph->video->put_MessageDrain(reinterpret_cast<OAHWND>(window));
}
Result PutOwner(Graph* graph, void* window)
{
    return graph->video->put_Owner(reinterpret_cast<OAHWND>(window));
}
Result PutWindowStyle(Graph* graph, long style)
{
    return graph->video->put_WindowStyle(style);
}
Result SetWindowPosition(Graph* graph, long left, long top, long width, long height)
{
    return graph->video->SetWindowPosition(left, top, width, height);
}
// Takes an automation boolean, where true is -1 and not 1.
Result PutVisible(Graph* graph, long visible)
{
    return graph->video->put_Visible(visible);
}
Result SetWindowForeground(Graph* graph, long focus)
{
    return graph->video->SetWindowForeground(focus);
}

} // namespace dshowsys
