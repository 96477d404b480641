// TraceLog: a plain-text trace log file, and the five process-wide logs of the program. Every line is
// appended by its own open-append-close, stamped with the UTC time; a line that cannot be written is dropped.
// A file never grows past kMaxFileBytes: the line that would take it past is written to a fresh file, and the
// full one is kept beside it as <name>.old, so a log holds its newest lines within twice the bound.
#pragma once

#include <array>
#include <chrono>
#include <string>

class TraceLog {
public:
    // A whole line, time stamp and line feed included, is at most this long; longer texts are cut.
    static constexpr int kMaxLine = 255;
    // The bound of one file. The saver logs about 10 MB an hour (a line a frame) and the settings dialog
    // about 25 MB (a line for each message it handles): 4 MB keeps the last ten to twenty-five minutes in
    // the file and as much again in the .old one, and the five logs stay within 40 MB.
    static constexpr long kMaxFileBytes = 4L << 20;

    // `name` is the bare file name. The log starts its file (creates or empties it and writes the
    // "Start <date> <time>" line, stamped with the time of this construction) in the log folder: at once when
    // SetLogFolder has already been called, otherwise when SetLogFolder is first called or at the log's first
    // line, whichever comes first. So the process-wide logs, constructed before main, never write into a
    // folder that the program did not choose, yet every run empties each log it uses.
    // Starting a file also removes the <name>.old of an earlier run.
    explicit TraceLog(const char* name);
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Appends the text in `message` as one time-stamped line.
    void WriteLine();
    // Formats a text (at most 511 characters) and appends it as one time-stamped line.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The bare file name, and the path the next line goes to (log folder + name).
    const char* Name() const { return name_.c_str(); }
    std::string Path() const;

    // Callers may format into this buffer (NUL-terminated) and then call WriteLine.
    std::array<char, 256> message{};

private:
    friend void SetLogFolder(const std::string& folder);
    void Start();
    void Append(const char* text);

    std::string name_;
    std::string startedIn_;   // the log folder setting under which this log started, when started_
    std::string startedPath_; // the folder its file is in: startedIn_, or the then current directory
    bool started_ = false;
    std::chrono::system_clock::time_point created_;
};

// The folder that every TraceLog writes into. The default is the empty string: the current directory of the
// process when the log starts its file; the log keeps that file when the current directory changes later.
// SetLogFolder may be called at any time, typically once by the application before it loads anything: every
// live log that has not yet started in `folder` starts there (its file is created or emptied and stamped),
// and all later lines go there. Calling it again with the same folder changes nothing. The folder is not
// created here; a folder that does not exist drops every line.
void SetLogFolder(const std::string& folder);
const std::string& LogFolder();

// Turns every log off (false) or on again (true, the default). While off, lines are dropped and no file is
// created or emptied; tools and test drivers that read data files without wanting trace files use it.
void SetLogsEnabled(bool enabled);

// The clock that stamps lines: system_clock::now by default. Tests install a fixed clock; nullptr restores
// the default.
using LogClock = std::chrono::system_clock::time_point (*)();
void SetLogClock(LogClock clock);

// The process-wide logs, constructed before main in this order.
extern TraceLog g_filesLog;       // files.tra: DataTextFile open, close and recognition lines
extern TraceLog g_orvFileLog;     // OrvFile.tra: error and message lines of the checked text files
extern TraceLog g_nFrameLog;      // nFrame.tra
extern TraceLog g_soundLog;       // sound.tra: the sound manager
extern TraceLog g_screenSaverLog; // screenSaver.tra: the application, water surface and settings dialog
