// The message-box handler of loader messages, for the windowed modes.
#include "platform/MessageBox.h"
#include "scene/LoaderMessages.h"

void ShowLoaderMessageBox(const char* text, const char* caption)
{
    LogLoaderMessage(text, caption);
    MessageBox(nullptr, text, caption, MB_OK);
}
