// ContentProblems: the replaceable report of content files that did not load whole.
#include "scene/ContentProblems.h"

#include "log/TraceLog.h"
#include "platform/Files.h"

namespace {

// Sends each report to one handler held for the whole program, at first this function, which
// writes it to a log.
void LogContentProblem(const char* text)
{
    g_filesLog.Printf("Content: %s", text);
}

ContentProblemHandler g_handler = &LogContentProblem;

} // namespace

void ReportContentProblem(const std::string& text)
{
    g_handler(text.c_str());
}

ContentProblemHandler SetContentProblemHandler(ContentProblemHandler handler)
{
    const ContentProblemHandler previous = g_handler;
    // Null never gets stored, so a report can call the handler unchecked.
    g_handler = handler ? handler : &LogContentProblem;
    return previous;
}

bool AcceptContentPath(const std::string& name, const std::string& file)
{
    if (IsConfinedPath(name)) {
        return true;
    }
    // The report gives both the refused path and the file naming it.
    ReportContentProblem(file + ": the path \"" + name + "\" leads outside its folder and is not opened");
    return false;
}
