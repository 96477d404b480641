// The fake dialog backend.
#include "platform/fakedialog/FakeDialogs.h"

#include "platform/fake/FakePlatform.h"

namespace {

// Plays the user's part for dialogs, file choices and colour choices from queues that a test fills
// beforehand. RunModal takes a script by template id, runs it on the dialog, makes sure the dialog
// has ended and then records the outcome. The view ignores change notices and only invents native
// parents, which it registers with the fake window backend so that foreign child windows can be
// created under them.
class FakeView final : public DialogView {
public:
    explicit FakeView(std::uintptr_t& nextParent) : nextParent_(nextParent) {}
    void ControlChanged(const ControlState& /*control*/) override {}
    void BackgroundChanged() override {}
    void FrameChanged() override {}
    void DeviceWindowMade(HWND /*window*/) override {}
    std::uintptr_t NativeParentFor(const ControlState& control, int* width, int* height) override
    {
        *width = control.rect.right - control.rect.left;
        *height = control.rect.bottom - control.rect.top;
        // The counter belongs to the backend and is shared by its views, so ids do not repeat
        // between dialogs.
        const std::uintptr_t id = ++nextParent_;
        FakeWindows().foreignWindows[id] = SIZE{*width, *height};
        return id;
    }

private:
    std::uintptr_t& nextParent_;
};

} // namespace

std::unique_ptr<DialogView> FakeDialogBackend::CreateView(Dialog& /*dialog*/)
{
    if (failViews) {
        return nullptr;
    }
    return std::make_unique<FakeView>(nextNativeParent_);
}

void FakeDialogBackend::RunModal(Dialog& dialog)
{
    const WORD id = dialog.Source().id;
    auto& queue = scripts_[id];
    if (!queue.empty()) {
        // The script leaves the queue before it runs, so if it opens the same template again, the
        // nested dialog gets the next script instead of this one.
        Script script = std::move(queue.front());
        queue.pop_front();
        script(dialog);
    }
    if (!dialog.Ended()) {
        dialog.PressClose();
    }
    Opened record;
    record.templateId = id;
    record.parent = dialog.Parent();
    if (!dialog.Ended()) {
        dialog.End(-1);
        record.abandoned = true;
    }
    record.result = dialog.Result();
    // Recorded after the script returns, so a dialog opened inside it is listed before its parent.
    opened.push_back(record);
}

bool FakeDialogBackend::ChooseFiles(const FileRequest& request, std::vector<std::string>& picked)
{
    fileRequests.push_back(request);
    if (fileAnswers.empty()) {
        return false;
    }
    // An answer is used up even when it is a cancel, and picked is then left unchanged.
    std::optional<std::vector<std::string>> answer = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    if (!answer) {
        return false;
    }
    picked = std::move(*answer);
    return true;
}

bool FakeDialogBackend::ChooseColour(ColourRequest& request, COLORREF& chosen)
{
    colourRequests.push_back(request);
    if (colourAnswers.empty()) {
        return false;
    }
    std::optional<COLORREF> answer = colourAnswers.front();
    colourAnswers.pop_front();
    if (!answer) {
        return false;
    }
    chosen = *answer;
    return true;
}

void FakeDialogBackend::WhenOpened(WORD templateId, Script script)
{
    scripts_[templateId].push_back(std::move(script));
}

std::unique_ptr<DialogBackend> CreateDefaultDialogBackend()
{
    return std::make_unique<FakeDialogBackend>();
}

FakeDialogBackend& FakeDialogs()
{
    if (auto* fake = dynamic_cast<FakeDialogBackend*>(&ActiveDialogBackend())) {
        return *fake;
    }
    InstallDialogBackend(std::make_unique<FakeDialogBackend>());
    return static_cast<FakeDialogBackend&>(ActiveDialogBackend());
}
