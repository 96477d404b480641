// How the scene loaders tell that a content file did not load whole: a file that is missing or no data
// file, one that ends or breaks before its layout does, a path that points outside the content folders, an
// image that does not become a texture. Loading goes on past every one of them, as the system's loaders do;
// this report is what lets an authoring tool say what failed. The default writes each report as a line in
// files.tra; a tool installs its own handler (aq_preview prints them and fails).
#pragma once

#include <string>

// Called with one report (UTF-8) while a loader runs; must not keep the pointer.
using ContentProblemHandler = void (*)(const char* text);

void ReportContentProblem(const std::string& text);

// Installs a handler (null restores the default) and returns the previous one.
ContentProblemHandler SetContentProblemHandler(ContentProblemHandler handler);

// True when `name`, a path that a content file gives, stays inside the folder it is joined to (see
// IsConfinedPath of the file layer); otherwise reports it as refused, naming `file`, the file that gave it.
bool AcceptContentPath(const std::string& name, const std::string& file);
