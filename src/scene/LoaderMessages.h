// How loaders report a content problem that the system shows as a message box (an unsupported file version,
// a missing scene file). A modal box in full screen would hide behind the saver where no one can close it,
// so the report goes through a replaceable handler: the default writes the text and caption to the
// application trace log only; the application installs a handler that also shows the box in the windowed
// modes. Tests install their own handler to capture what a loader reported.
#pragma once

#include <string>

// Called with the box's text and caption (UTF-8), while a loader runs; must not keep the pointers.
using LoaderMessageHandler = void (*)(const char* text, const char* caption);

// Reports one message through the current handler.
void ReportLoaderMessage(const std::string& text, const std::string& caption);

// Installs a handler (null restores the default) and returns the previous one.
LoaderMessageHandler SetLoaderMessageHandler(LoaderMessageHandler handler);

// The default handler: one line "<caption>: <text>" in the application trace log.
void LogLoaderMessage(const char* text, const char* caption);

// The handler for the windowed modes: logs the message as above, then shows it in a message box with an OK
// button and no owner window. It lives in its own file so that only programs that install it need a
// platform library with MessageBox (aq_platform, or aq_platform_fake in tests).
void ShowLoaderMessageBox(const char* text, const char* caption);
