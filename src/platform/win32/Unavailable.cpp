// The parts of the layer that the Windows build does not have yet: media graphs and the dialogs. Each reports
// its absence through the failure its callers already handle: no media class is registered (no music), and
// a dialog cannot be shown (DialogBox answers -1, the file and colour choosers are cancelled).
#include "platform/DialogBackend.h"
#include "platform/Media.h"

HRESULT CoCreateInstance(REFCLSID /*classId*/, IUnknown* /*outer*/, DWORD /*context*/, REFIID /*iid*/,
                         void** object)
{
    if (object != nullptr) {
        *object = nullptr;
    }
    return REGDB_E_CLASSNOTREG;
}

void SetMediaAudioOutput(MediaAudioOutput /*output*/) {}

void SetMediaAudioBufferObserver(MediaAudioBufferObserver /*observer*/) {}

namespace {

class NoDialogBackend final : public DialogBackend {
public:
    std::unique_ptr<DialogView> CreateView(Dialog& /*dialog*/) override { return nullptr; }
    void RunModal(Dialog& /*dialog*/) override {}
    bool ChooseFiles(const FileRequest& /*request*/, std::vector<std::string>& /*picked*/) override
    {
        return false;
    }
    bool ChooseColour(ColourRequest& /*request*/, COLORREF& /*chosen*/) override { return false; }
};

} // namespace

std::unique_ptr<DialogBackend> CreateDefaultDialogBackend()
{
    return std::make_unique<NoDialogBackend>();
}
