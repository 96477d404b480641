// LoaderMessages: the replaceable report of loader message boxes.
#include "scene/LoaderMessages.h"

#include "log/TraceLog.h"

namespace {

// Passes each loader message to one replaceable handler, which starts as the log writer and is
// shared by the whole program.
LoaderMessageHandler g_handler = &LogLoaderMessage;

} // namespace

void ReportLoaderMessage(const std::string& text, const std::string& caption)
{
    g_handler(text.c_str(), caption.c_str());
}

LoaderMessageHandler SetLoaderMessageHandler(LoaderMessageHandler handler)
{
    const LoaderMessageHandler previous = g_handler;
    // Falling back here keeps the pointer callable at every report.
    g_handler = handler ? handler : &LogLoaderMessage;
    return previous;
}

void LogLoaderMessage(const char* text, const char* caption)
{
    g_screenSaverLog.Printf("%s: %s", caption, text);
}
