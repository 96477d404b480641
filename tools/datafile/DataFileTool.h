// The work of the aqdata tool: printing the records of a data file (either DataTextFile form, or the ORVT
// form) and converting a DataTextFile between its text and binary forms. Everything is read through
// DataTextFile and TypedTextFile, so what is printed is what the program reads.
#pragma once

#include <ostream>
#include <string>

// Prints the form and then every record of the file at `path` to `out`: tag, dimensions, values, strings
// in double quotes, one record per line, nested blocks indented by two spaces per level. Returns 0; 2 with a
// message on `err` when the file is not a data file; 3 when it could not be read whole (an unknown tag, a
// record cut short), after telling on `err` which record and where (its number and byte offset).
int PrintDataFile(const std::string& path, std::ostream& out, std::ostream& err);

// Reads the DataTextFile at `from` and writes the same records, in the same order and shapes, to `to` in the
// text form (`textForm`) or the binary form. Strings come across as the program reads them (spaces as "_").
// Returns 0; 2 with a message on `err` when `from` is not a data file or `to` cannot be written (a write that
// fails, e.g. on a full disk); 3 when `from` could not be read whole (what was read is written; `err` says
// which record and where).
int ConvertDataFile(const std::string& from, const std::string& to, bool textForm, std::ostream& err);

// The command line: `aqdata FILE`, `aqdata --to-text IN OUT`, `aqdata --to-binary IN OUT`. Returns the exit
// status (1 for a usage error; 2 also when the printed records cannot be written to `out`).
int RunDataFileTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
