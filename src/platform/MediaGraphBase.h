// The object behind every filter graph of the media backends: one object with all the graph's interfaces,
// its reference count and QueryInterface. Internal to the platform layer.
#pragma once

#include <atomic>

#include "platform/Media.h"

class MediaGraphBase : public IGraphBuilder,
                       public IMediaControl,
                       public IVideoWindow,
                       public IMediaEventEx,
                       public IBasicAudio {
public:
    MediaGraphBase() = default;
    MediaGraphBase(const MediaGraphBase&) = delete;
    MediaGraphBase& operator=(const MediaGraphBase&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IGraphBuilder) {
            *object = static_cast<IGraphBuilder*>(this);
        } else if (iid == IID_IMediaControl) {
            *object = static_cast<IMediaControl*>(this);
        } else if (iid == IID_IVideoWindow) {
            *object = static_cast<IVideoWindow*>(this);
        } else if (iid == IID_IMediaEventEx) {
            *object = static_cast<IMediaEventEx*>(this);
        } else if (iid == IID_IBasicAudio) {
            *object = static_cast<IBasicAudio*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    virtual ~MediaGraphBase() = default;

private:
    std::atomic<ULONG> references_{1};
};

// CoCreateInstance's checks, shared by the backends: makes a graph with `make` and hands out the asked
// interface (the new graph's first reference).
template <typename Make>
HRESULT CreateMediaGraph(REFCLSID classId, IUnknown* outer, REFIID iid, void** object, Make make)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!(classId == CLSID_FilterGraph)) {
        return REGDB_E_CLASSNOTREG;
    }
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    MediaGraphBase* graph = make();
    if (graph == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = graph->QueryInterface(iid, object);
    graph->Release();
    return hr;
}
