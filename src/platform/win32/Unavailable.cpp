// The part of the layer that the Windows build does not have yet: the dialogs. It reports its absence
// through the failure its callers already handle: a dialog cannot be shown (DialogBox answers -1, the file
// and colour choosers are cancelled).
#include "platform/DialogBackend.h"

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
