// The fake filter graphs and their records.
#include "platform/fakemedia/FakeMedia.h"

#include <deque>
#include <map>
#include <utility>

#include "platform/Files.h"
#include "platform/MediaGraphBase.h"

namespace fake_media {
namespace {

// Imitates media graphs by keeping state in records instead of playing anything. CoCreateInstance
// supplies a FakeGraph, whose constructor enters it in two lists: shared records, which outlive
// the graph, and plain pointers to live graphs. RenderFile looks up the file's description and
// decides which later calls succeed. EndStream queues an event on the newest live graph, and
// GetEvent hands it out. The lists have no lock.
std::map<std::string, FileKind>& Descriptions()
{
    static std::map<std::string, FileKind> descriptions;
    return descriptions;
}

std::vector<std::shared_ptr<GraphRecord>>& Records()
{
    static std::vector<std::shared_ptr<GraphRecord>> records;
    return records;
}

class FakeGraph;
// Non-owning pointers in order of creation; the destructor removes its own entry, so none of them
// dangles.
std::vector<FakeGraph*>& LiveGraphs()
{
    static std::vector<FakeGraph*> live;
    return live;
}

class FakeGraph final : public MediaGraphBase {
public:
    FakeGraph() : record_(std::make_shared<GraphRecord>())
    {
        Records().push_back(record_);
        LiveGraphs().push_back(this);
    }

    HRESULT RenderFile(const char* file, const char*) override
    {
        if (file == nullptr) {
            return E_POINTER;
        }
        // A graph takes one file. The name is stored before the outcome is known, so a second call
        // is refused even after the first one failed.
        if (!record_->file.empty()) {
            return E_UNEXPECTED;
        }
        record_->file = file;
        const auto described = Descriptions().find(file);
        // The description is copied, so a later DescribeFile or Reset does not change a graph that
        // has already rendered. The path must match the described one exactly.
        if (described != Descriptions().end()) {
            kind_ = described->second;
        }
        // A missing file wins over the description: VFW_E_NOT_FOUND is returned even if the test
        // described the path as renderable.
        record_->rendered = !FileExists(file) ? VFW_E_NOT_FOUND : kind_.render;
        rendered_ = SUCCEEDED(record_->rendered);
        return record_->rendered;
    }

    HRESULT Run() override { return SetRunning(true); }
    HRESULT Stop() override { return SetRunning(false); }

    HRESULT put_MessageDrain(OAHWND) override { return Video(); }
    HRESULT put_Owner(OAHWND owner) override
    {
        const HRESULT hr = Video();
        if (SUCCEEDED(hr)) {
            record_->owner = owner;
        }
        return hr;
    }
    HRESULT put_WindowStyle(LONG) override { return Video(); }
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override
    {
        const HRESULT hr = Video();
        if (SUCCEEDED(hr)) {
            // Turns position and size into edges: 10, 20, 320, 240 is stored as left 10, top 20,
            // right 330, bottom 260.
            record_->videoPosition = RECT{left, top, left + width, top + height};
        }
        return hr;
    }
    HRESULT put_Visible(LONG visible) override
    {
        const HRESULT hr = Video();
        if (SUCCEEDED(hr)) {
            // Any value other than OAFALSE counts as visible, which covers OATRUE, whose value is
            // -1.
            record_->videoVisible = visible != OAFALSE;
        }
        return hr;
    }
    HRESULT SetWindowForeground(LONG) override { return Video(); }

    HRESULT GetEvent(LONG* eventCode, LONG_PTR* param1, LONG_PTR* param2, LONG) override
    {
        if (eventCode == nullptr || param1 == nullptr || param2 == nullptr) {
            return E_POINTER;
        }
        // An empty queue answers at once, because the timeout argument is ignored.
        if (events_.empty()) {
            return E_ABORT;
        }
        *eventCode = events_.front().first;
        *param1 = events_.front().second;
        *param2 = 0;
        events_.pop_front();
        return S_OK;
    }
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
    HRESULT SetNotifyWindow(OAHWND window, LONG, LONG_PTR) override
    {
        record_->notifyWindow = window;
        return S_OK;
    }

    HRESULT put_Volume(LONG volume) override
    {
        // Volume works only after a successful render of a file with sound.
        if (!rendered_ || !kind_.hasAudio) {
            return E_NOTIMPL;
        }
        // DirectShow volume runs from -10000, silence, to 0, full volume, in hundredths of a
        // decibel.
        if (volume < -10000 || volume > 0) {
            return E_INVALIDARG;
        }
        record_->volume = volume;
        return S_OK;
    }
    HRESULT get_Volume(LONG* volume) override
    {
        if (volume == nullptr) {
            return E_POINTER;
        }
        if (!rendered_ || !kind_.hasAudio) {
            return E_NOTIMPL;
        }
        *volume = record_->volume;
        return S_OK;
    }

    // The result code travels as the first event parameter, so a failure's HRESULT reaches the
    // caller of GetEvent. Running is not cleared here; that takes Stop or the destructor.
    void End(HRESULT error) { events_.emplace_back(error == S_OK ? EC_COMPLETE : EC_ERRORABORT, error); }

private:
    ~FakeGraph() override
    {
        // The record is shared with Records, so a test can still read these final values after the
        // graph is gone.
        record_->released = true;
        record_->running = false;
        std::erase(LiveGraphs(), this);
    }

    HRESULT SetRunning(bool running)
    {
        if (!rendered_) {
            return E_UNEXPECTED;
        }
        record_->running = running;
        return S_OK;
    }
    // Shared gate for the video window calls: they answer E_NOINTERFACE until a file with video
    // has rendered.
    HRESULT Video() const { return rendered_ && kind_.hasVideo ? S_OK : E_NOINTERFACE; }

    std::shared_ptr<GraphRecord> record_;
    FileKind kind_;
    bool rendered_ = false;
    std::deque<std::pair<LONG, LONG_PTR>> events_;
};

} // namespace

void DescribeFile(const std::string& path, FileKind kind)
{
    Descriptions()[path] = kind;
}

const std::vector<std::shared_ptr<GraphRecord>>& Graphs()
{
    return Records();
}

bool EndStream(HRESULT error)
{
    if (LiveGraphs().empty()) {
        return false;
    }
    LiveGraphs().back()->End(error);
    return true;
}

void Reset()
{
    // Graphs still alive stay in LiveGraphs and keep their own records, so EndStream can still
    // reach them although Graphs no longer lists them.
    Descriptions().clear();
    Records().clear();
}

} // namespace fake_media

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    // The lambda is the factory through which CreateMediaGraph obtains a new graph.
    return CreateMediaGraph(classId, outer, iid, object, [] { return new fake_media::FakeGraph(); });
}

void SetMediaAudioOutput(MediaAudioOutput) {}

void SetMediaAudioBufferObserver(MediaAudioBufferObserver) {}
