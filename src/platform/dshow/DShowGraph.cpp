// The media layer's filter graph on the system's DirectShow. The system renders, plays and reports; this
// layer keeps what its contract adds: one file per graph, paths through the file layer, the contract's
// RenderFile results, the layer's windows mapped to the system's, and the discarded audio output of headless
// runs (a null renderer at the graph clock's pace, with the volume kept here since nothing plays it).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "SystemDShow.h"
#include "platform/Files.h"
#include "platform/MediaGraphBase.h"
#include "platform/dshow/DShowWindowLink.h"
#include "platform/win32/Win32Api.h"

namespace {

std::atomic<MediaAudioOutput> g_output{MediaAudioOutput::System};
std::atomic<MediaAudioBufferObserver> g_observer{nullptr};
MediaSystemWindowOf g_systemWindowOf = nullptr;

// The observer as it is when a block arrives, so that one set later (or cleared) is the one called.
void ObserveBlock()
{
    if (MediaAudioBufferObserver observer = g_observer.load()) {
        observer();
    }
}

// RenderFile's failures as the contract names them; the system has more.
HRESULT RenderFailure(HRESULT result)
{
    constexpr HRESULT kUnknownFileType = static_cast<HRESULT>(0x80040240u);
    constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);
    switch (result) {
    case VFW_E_NOT_FOUND:
    case VFW_E_UNSUPPORTED_STREAM:
    case VFW_E_INVALID_FILE_FORMAT:
    case VFW_E_NO_AUDIO_HARDWARE:
        return result;
    case kUnknownFileType:
        return VFW_E_INVALID_FILE_FORMAT;
    case kFileNotFound:
        return VFW_E_NOT_FOUND;
    default:
        return VFW_E_CANNOT_RENDER;
    }
}

void* SystemWindowOf(OAHWND window)
{
    return g_systemWindowOf != nullptr ? g_systemWindowOf(reinterpret_cast<HWND>(window)) : nullptr;
}

class DShowGraph final : public MediaGraphBase {
public:
    explicit DShowGraph(dshowsys::Graph* system) : system_(system) {}

    HRESULT RenderFile(const char* file, const char* playList) override
    {
        if (file == nullptr || playList != nullptr) {
            return E_POINTER;
        }
        if (rendered_) {
            return E_UNEXPECTED;
        }
        if (!FileExists(file)) {
            return VFW_E_NOT_FOUND;
        }
        const std::string path = ResolvePath(file, PathAccess::Read);
        // Only a disk file reaches the system: a device name (CON reads the console) or a pipe would be
        // waited on, and the file layer takes such names for files.
        void* probe = nullptr;
        std::uint64_t bytes = 0;
        int why = 0;
        if (win32::OpenDiskFileForReading(path, probe, bytes, why) != win32::OpenResult::Opened) {
            return VFW_E_NOT_FOUND;
        }
        win32::CloseHandleOf(probe);
        HRESULT result = E_FAIL;
        if (discard_) {
            result = dshowsys::RenderAudioDiscarded(system_, path, &ObserveBlock);
        } else {
            result = dshowsys::RenderFile(system_, path);
            if (FAILED(result) && AudioRendersWithoutOutput(path)) {
                result = VFW_E_NO_AUDIO_HARDWARE; // the file is good; the system's audio output is not
            }
        }
        if (FAILED(result)) {
            return RenderFailure(result);
        }
        rendered_ = true;
        long volume = 0;
        hasAudio_ = discard_ || dshowsys::GetVolume(system_, &volume) != E_NOTIMPL;
        return S_OK;
    }

    HRESULT Run() override
    {
        if (!rendered_) {
            return E_UNEXPECTED;
        }
        // S_FALSE (still starting) is a start all the same.
        return SUCCEEDED(dshowsys::Run(system_)) ? S_OK : E_FAIL;
    }
    HRESULT Stop() override
    {
        if (!rendered_) {
            return E_UNEXPECTED;
        }
        return SUCCEEDED(dshowsys::Stop(system_)) ? S_OK : E_FAIL;
    }

    HRESULT put_MessageDrain(OAHWND drain) override
    {
        if (!rendered_) {
            return E_NOINTERFACE;
        }
        return dshowsys::PutMessageDrain(system_, drain != 0 ? SystemWindowOf(drain) : nullptr);
    }
    HRESULT put_Owner(OAHWND owner) override
    {
        if (!rendered_) {
            return E_NOINTERFACE;
        }
        void* window = nullptr;
        if (owner != 0) {
            window = SystemWindowOf(owner);
            if (window == nullptr) {
                // Without a native window to hold it the video is not shown; the sound goes on.
                const HRESULT result = dshowsys::PutVisible(system_, OAFALSE);
                return result == E_NOINTERFACE ? result : E_FAIL;
            }
        }
        return dshowsys::PutOwner(system_, window);
    }
    HRESULT put_WindowStyle(LONG style) override
    {
        return rendered_ ? dshowsys::PutWindowStyle(system_, style) : E_NOINTERFACE;
    }
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override
    {
        return rendered_ ? dshowsys::SetWindowPosition(system_, left, top, width, height) : E_NOINTERFACE;
    }
    HRESULT put_Visible(LONG visible) override
    {
        return rendered_ ? dshowsys::PutVisible(system_, visible) : E_NOINTERFACE;
    }
    HRESULT SetWindowForeground(LONG focus) override
    {
        return rendered_ ? dshowsys::SetWindowForeground(system_, focus) : E_NOINTERFACE;
    }

    HRESULT GetEvent(LONG* eventCode, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) override
    {
        if (eventCode == nullptr || param1 == nullptr || param2 == nullptr) {
            return E_POINTER;
        }
        long code = 0;
        std::intptr_t first = 0;
        std::intptr_t second = 0;
        // Wine's graphs can answer E_ABORT long before the time is up; the wait is kept here.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        HRESULT result = dshowsys::GetEvent(system_, &code, &first, &second, timeoutMs);
        while (result == E_ABORT && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            result = dshowsys::GetEvent(system_, &code, &first, &second, 0);
        }
        *eventCode = code;
        *param1 = first;
        *param2 = second;
        return result;
    }
    HRESULT FreeEventParams(LONG eventCode, LONG_PTR param1, LONG_PTR param2) override
    {
        return dshowsys::FreeEventParams(system_, eventCode, param1, param2);
    }
    HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instanceData) override
    {
        return dshowsys::SetNotifyWindow(system_, window != 0 ? SystemWindowOf(window) : nullptr, message,
                                         instanceData);
    }

    HRESULT put_Volume(LONG volume) override
    {
        if (!hasAudio_) {
            return E_NOTIMPL;
        }
        if (volume < -10000 || volume > 0) {
            return E_INVALIDARG;
        }
        if (!discard_) {
            const HRESULT result = dshowsys::PutVolume(system_, volume);
            if (FAILED(result)) {
                return result;
            }
        }
        volume_ = volume;
        return S_OK;
    }
    HRESULT get_Volume(LONG* volume) override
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

private:
    ~DShowGraph() override { dshowsys::Release(system_); }

    static bool AudioRendersWithoutOutput(const std::string& path)
    {
        dshowsys::Graph* scratch = nullptr;
        if (FAILED(dshowsys::CreateGraph(&scratch))) {
            return false;
        }
        const bool rendered = SUCCEEDED(dshowsys::RenderAudioDiscarded(scratch, path, nullptr));
        dshowsys::Release(scratch);
        return rendered;
    }

    dshowsys::Graph* system_;
    bool discard_ = g_output.load() == MediaAudioOutput::Discard;
    bool rendered_ = false;
    bool hasAudio_ = false;
    LONG volume_ = 0;
};

} // namespace

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD /*context*/, REFIID iid, void** object)
{
    dshowsys::Graph* system = nullptr;
    HRESULT made = S_OK;
    const HRESULT result = CreateMediaGraph(classId, outer, iid, object, [&]() -> MediaGraphBase* {
        made = dshowsys::CreateGraph(&system);
        if (FAILED(made)) {
            return nullptr;
        }
        auto* graph = new (std::nothrow) DShowGraph(system);
        if (graph == nullptr) {
            dshowsys::Release(system);
        }
        return graph;
    });
    return FAILED(made) ? made : result;
}

void RegisterMediaWindowLink(MediaSystemWindowOf systemWindowOf)
{
    g_systemWindowOf = systemWindowOf;
}

void SetMediaAudioOutput(MediaAudioOutput output)
{
    g_output = output;
}

void SetMediaAudioBufferObserver(MediaAudioBufferObserver observer)
{
    g_observer = observer;
}
