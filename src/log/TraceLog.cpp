// TraceLog: the time-stamped append of one line at a time, the cut-over of a full file, the deferred start of
// each log file and the process-wide log folder.
#include "log/TraceLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

struct LogState {
    std::string folder;
    bool folderSet = false;
    bool enabled = true;
    LogClock clock = nullptr;
    std::vector<TraceLog*> live;
};

// Constructed on first use, which is the construction of the first log, so it outlives every log.
LogState& State()
{
    static LogState state;
    return state;
}

std::chrono::system_clock::time_point Now()
{
    const LogClock clock = State().clock;
    return clock ? clock() : std::chrono::system_clock::now();
}

struct UtcTime {
    int year, month, day, hour, minute, second;
};

UtcTime ToUtc(std::chrono::system_clock::time_point tp)
{
    using namespace std::chrono;
    const auto dayPoint = floor<days>(tp);
    const year_month_day ymd{dayPoint};
    const hh_mm_ss hms{floor<seconds>(tp - dayPoint)};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count())};
}

std::string PathIn(const std::string& folder, const std::string& name)
{
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// The full file a log cut off is kept under its name with this added.
constexpr const char* kCutOffSuffix = ".old";

// Opens the log file at `path` as fopen does, only when nothing or a regular file is there: a FIFO in its
// place would hold the open until some reader came (the program would never start), and a device or folder
// is not the log's to write. Null otherwise; the log then writes nothing.
std::FILE* OpenLogFile(const std::string& path, const char* mode)
{
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(path, error).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

// Creates or empties the file and writes the start line with the given time. The file stays open (at its
// end) for the caller to close; null when it cannot be made.
std::FILE* StartFile(const std::string& path, std::chrono::system_clock::time_point time)
{
    std::FILE* file = OpenLogFile(path, "wb");
    if (!file) {
        return nullptr;
    }
    const UtcTime t = ToUtc(time);
    std::fprintf(file, "Start %d-%d-%d %d:%d:%d \n\n", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return file;
}

} // namespace

TraceLog::TraceLog(const char* name) : name_(name ? name : ""), created_(Now())
{
    State().live.push_back(this);
    if (State().folderSet) {
        Start();
    }
}

TraceLog::~TraceLog()
{
    auto& live = State().live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::string TraceLog::Path() const
{
    return started_ ? PathIn(startedPath_, name_) : PathIn(State().folder, name_);
}

void TraceLog::Start()
{
    if (!State().enabled) {
        return;
    }
    started_ = true;
    startedIn_ = State().folder;
    // The current directory is taken once, so that the log keeps its file when the program later changes
    // its current directory.
    std::error_code ec;
    startedPath_ = startedIn_.empty() ? std::filesystem::current_path(ec).string() : startedIn_;
    // A run's logs hold that run only: the earlier part an earlier run cut off goes as well.
    std::remove((Path() + kCutOffSuffix).c_str());
    if (std::FILE* file = StartFile(Path(), created_)) {
        std::fclose(file);
    }
}

void TraceLog::Append(const char* text)
{
    if (!State().enabled) {
        return;
    }
    if (!started_) {
        Start();
    }
    const UtcTime t = ToUtc(Now());
    char line[kMaxLine + 1];
    int length = std::snprintf(line, sizeof line - 1, "%d:%d:%d %s", t.hour, t.minute, t.second, text);
    // snprintf reports the untruncated length; the buffer keeps kMaxLine - 1 characters and the line feed.
    length = std::clamp(length, 0, kMaxLine - 1);
    line[length++] = '\n';

    // Opened without creating it: a log file deleted while the program runs stays deleted.
    std::FILE* file = OpenLogFile(Path(), "r+b");
    if (!file) {
        return;
    }
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return;
    }
    const long size = std::ftell(file);
    if (size >= 0 && size + length > kMaxFileBytes) {
        // The file is full: it is kept as <name>.old (replacing an earlier one) and the line starts a fresh
        // file, stamped like the first with the date, which the lines' time stamps lack.
        std::fclose(file);
        const std::string path = Path();
        // std::filesystem::rename replaces an earlier .old on every system; std::rename fails on Windows
        // when the target exists.
        std::error_code error;
        std::filesystem::rename(path, path + kCutOffSuffix, error);
        if (error) {
            return;
        }
        file = StartFile(path, Now());
        if (!file) {
            return;
        }
    }
    std::fwrite(line, 1, static_cast<std::size_t>(length), file);
    std::fclose(file);
}

void TraceLog::WriteLine()
{
    message.back() = '\0';
    Append(message.data());
}

void TraceLog::Printf(const char* format, ...)
{
    char text[512];
    std::va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) {
        text[0] = '\0';
    }
    Append(text);
}

void SetLogFolder(const std::string& folder)
{
    LogState& state = State();
    state.folder = folder;
    state.folderSet = true;
    for (TraceLog* log : state.live) {
        if (!log->started_ || log->startedIn_ != folder) {
            log->Start();
        }
    }
}

const std::string& LogFolder()
{
    return State().folder;
}

void SetLogsEnabled(bool enabled)
{
    State().enabled = enabled;
}

void SetLogClock(LogClock clock)
{
    State().clock = clock;
}

TraceLog g_filesLog("files.tra");
TraceLog g_orvFileLog("OrvFile.tra");
TraceLog g_nFrameLog("nFrame.tra");
TraceLog g_soundLog("sound.tra");
TraceLog g_screenSaverLog("screenSaver.tra");
