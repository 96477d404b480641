// Captures what a test adds to one of the process-wide trace logs: remembers the log's size when made and
// returns the lines written after that, without their time stamps.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "log/TraceLog.h"

class LogTail {
public:
    explicit LogTail(const TraceLog& log) : path_(log.Path()), start_(TempFolder::Read(path_).size()) {}

    std::vector<std::string> Lines() const
    {
        const std::string all = TempFolder::Read(path_);
        std::istringstream in(all.size() > start_ ? all.substr(start_) : std::string());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            // "h:m:s text": the stamp ends at the first space.
            const auto space = line.find(' ');
            lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
        }
        return lines;
    }

private:
    std::string path_;
    std::size_t start_;
};
