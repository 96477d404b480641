// The fake dialog backend for tests: dialogs are built and driven by the real core, their controls' states
// are there to read (Dialog::Control), and a test acts as the user through scripts that run while a dialog
// is open (Dialog::Click, Select, Scroll, PressEnter, PressEscape, PressClose). The open-file dialog and the
// colour chooser answer from queues and record what they were asked. aq_dialogs_fake installs it.
#pragma once

#include "platform/DialogBackend.h"
#include "platform/dialogcore/Dialog.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class FakeDialogBackend final : public DialogBackend {
public:
    using Script = std::function<void(Dialog&)>;

    std::unique_ptr<DialogView> CreateView(Dialog& dialog) override;
    // Runs the next script queued for the dialog's template. When the dialog is still open afterwards (or
    // no script was queued) the fake presses its close box; a dialog that does not end even then ends with
    // -1 and is recorded as abandoned.
    void RunModal(Dialog& dialog) override;
    // The next queued answer: a list of paths is picked, nullopt (or an empty queue) cancels.
    bool ChooseFiles(const FileRequest& request, std::vector<std::string>& picked) override;
    bool ChooseColour(ColourRequest& request, COLORREF& chosen) override;

    // The user's part the next time dialog `templateId` opens (several run in the order queued).
    void WhenOpened(WORD templateId, Script script);

    struct Opened {
        WORD templateId = 0;
        HWND parent = nullptr;
        INT_PTR result = 0;
        bool abandoned = false;
    };
    std::vector<Opened> opened; // every dialog that ran, in the order they closed

    std::deque<std::optional<std::vector<std::string>>> fileAnswers;
    std::vector<FileRequest> fileRequests;
    std::deque<std::optional<COLORREF>> colourAnswers;
    std::vector<ColourRequest> colourRequests;
    bool failViews = false; // no dialog can be shown (as without a display)

    void BeginWork() override { ++workDepth; }
    void ServeWork() override
    {
        if (workDepth > 0) {
            ++workServed;
            if (whileWorking) {
                whileWorking();
            }
        }
    }
    void EndWork() override { --workDepth; }
    int workDepth = 0;  // DialogWorks alive
    int workServed = 0; // Serve calls while one lived
    // Run on each of those Serve calls: where a test holds or interrupts a long task at a known step.
    std::function<void()> whileWorking;

private:
    std::map<WORD, std::deque<Script>> scripts_;
    std::uintptr_t nextNativeParent_ = 0x7D000000;
};

// The fake installed by aq_dialogs_fake (installed anew where a test replaced it).
FakeDialogBackend& FakeDialogs();
