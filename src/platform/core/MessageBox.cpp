// MessageBox over the installed presenter.
#include "platform/MessageBox.h"

#include "platform/PlatformDefaults.h"
#include "platform/System.h"

#include <cstdio>

namespace {

// Routes a message box to one of three places and answers IDOK in each case. With boxes disabled
// the text goes to stderr; otherwise an installed owned handler gets the first chance when there
// is an owner window, and the active presenter shows what remains. The presenter, handler and
// switch are process-wide state without locking.
std::unique_ptr<MessageBoxPresenter>& Slot()
{
    static std::unique_ptr<MessageBoxPresenter> presenter;
    return presenter;
}

MessageBoxIcon IconOf(UINT type)
{
    // The icon is one value in bits 4 to 7, not separate flags, so the button bits are masked off
    // before comparing.
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return MessageBoxIcon::Error;
    case MB_ICONWARNING:
        return MessageBoxIcon::Warning;
    case MB_ICONINFORMATION:
        return MessageBoxIcon::Information;
    case MB_ICONQUESTION:
        return MessageBoxIcon::Question;
    default:
        return MessageBoxIcon::None;
    }
}

bool g_boxesEnabled = true;

OwnedMessageBoxHandler& OwnedHandler()
{
    static OwnedMessageBoxHandler handler = nullptr;
    return handler;
}

} // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const std::string body = text != nullptr ? text : "";
    const std::string title = caption != nullptr ? caption : "";
    if (!g_boxesEnabled) {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), body.c_str());
        return IDOK;
    }
    // A handler that returns false declines the box, which then falls through to the presenter.
    if (owner != nullptr && OwnedHandler() != nullptr && OwnedHandler()(owner, body, title, IconOf(type))) {
        return IDOK;
    }
    // A named object, so it lives until Show has returned.
    const QuitSignalsEndProcess quitEndsTheWait;
    ActiveMessageBoxPresenter().Show(body, title, IconOf(type));
    return IDOK;
}

void EnableMessageBoxes(bool enabled)
{
    g_boxesEnabled = enabled;
}

void InstallOwnedMessageBoxHandler(OwnedMessageBoxHandler handler)
{
    OwnedHandler() = handler;
}

void InstallMessageBoxPresenter(std::unique_ptr<MessageBoxPresenter> presenter)
{
    Slot() = std::move(presenter);
}

MessageBoxPresenter& ActiveMessageBoxPresenter()
{
    auto& slot = Slot();
    // Also true after a null presenter was installed, which brings the default back on the next
    // use.
    if (!slot) {
        slot = CreateDefaultMessageBoxPresenter();
    }
    return *slot;
}
