// The fake media backend (aq_media_fake): filter graphs that play nothing and record what they were asked,
// for tests of the code above the media layer. A file renders when it exists (through the file layer) as
// sound only, unless a test describes it otherwise; its stream ends, or fails, when the test says so.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Media.h"

namespace fake_media {

struct FileKind {
    HRESULT render = S_OK; // what RenderFile answers for an existing file
    bool hasAudio = true;
    bool hasVideo = false;
};

// What one graph was asked, kept after the graph is gone.
struct GraphRecord {
    std::string file;        // the file rendered ("" before RenderFile)
    HRESULT rendered = S_OK; // RenderFile's answer
    bool running = false;
    LONG volume = 0;
    OAHWND owner = 0;
    bool videoVisible = false;
    RECT videoPosition;
    OAHWND notifyWindow = 0;
    bool released = false; // its last reference is gone
};

// Describes how `path` (as given to RenderFile) plays.
void DescribeFile(const std::string& path, FileKind kind);
// Every graph made since Reset, oldest first.
const std::vector<std::shared_ptr<GraphRecord>>& Graphs();
// The newest graph that is not released reports EC_COMPLETE (or EC_ERRORABORT with `error`) at its next
// GetEvent. False when there is none.
bool EndStream(HRESULT error = S_OK);
// Forgets every description and record.
void Reset();

} // namespace fake_media
