// CMusicPlayer: plays the playlist's music files one after another, each in a filter graph of its own. A
// 100 ms timer on the owner window polls the graph's events; when a file has played to its end the graph
// is dropped and the next file of the playlist plays in a new one. A file with video shows it in a child
// window over the owner's client area.
#pragma once

#include "platform/Media.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

class Playlist;

class CMusicPlayer {
public:
    static constexpr UINT_PTR kTimerId = 55;
    static constexpr UINT kTimerPeriodMs = 100;
    // The graph's notice message to the owner (events are read by polling; nothing needs to handle it).
    static constexpr UINT kNotifyMessage = 0x8000 + 1; // WM_APP + 1
    // The quietest the music plays, in hundredths of a decibel: it is at most 30 dB below full volume.
    static constexpr LONG kQuietest = -3000;

    // `playlist` gives the next file at the end of each one; it outlives the player.
    explicit CMusicPlayer(Playlist& playlist);
    ~CMusicPlayer(); // Close
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;

    // Makes a new, empty graph for `window` (closing one that exists); without a graph every other
    // operation does nothing. Returns 0.
    int Init(HWND window);
    // Kills the poll timer, stops and releases the graph.
    void Close();
    // Plays `path` in the current graph, which must be fresh (Init after Close). Returns 0 for no path,
    // 2 when no such file exists (nothing is started), the failure of rendering, or S_OK once it runs and the
    // poll timer is started.
    HRESULT PlayFile(const char* path);
    // Plays the playlist's next file in a fresh graph. A file that exists but cannot be played is skipped
    // with a line in sound.tra and the one after it tried, each file of the list at most once (in random
    // order the files that failed since the last one played to its end are not chosen again); a missing
    // file, an empty list, or a list in which nothing plays leaves the music stopped (no timer runs).
    // Returns what the last PlayFile returned.
    HRESULT PlayNextTrack();
    // The owner window's procedure passes every message here: WM_TIMER with wParam kTimerId reads the
    // graph's events; at the end of a file (or when it fails while playing) the next track plays.
    void OnTimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // On runs the current graph, off stops it; nothing without a graph.
    void SetOn(bool on);
    // volume 0..1, taken as an amplitude: the current graph plays at 2000 * log10(volume) hundredths of a
    // decibel, within kQuietest ... 0 (1 is full volume; 0 and the lowest few hundredths of the scale are
    // 30 dB quieter). The volume is kept: every file played after it starts at it, in its own graph.
    void SetVolume(float volume);

    // Set once a rendered file had no video stream to show in the owner window; never cleared, so later
    // files get no video window.
    bool audioOnly() const { return audioOnly_; }
    // 0 stopped, 2 running.
    int State() const { return state_; }
    bool HasGraph() const { return graph_ != nullptr; }

private:
    // Gives the current graph the kept volume; nothing while it has no sound to set it on.
    void ApplyVolume();

    Playlist& playlist_;
    HWND window_ = nullptr;
    int state_ = 0;
    UINT_PTR timer_ = 0;
    bool audioOnly_ = false;
    // Files that failed while playing since the last one that played to its end.
    int failuresInARow_ = 0;
    // The last volume set (0..1); a new graph starts at full volume until it is given this one.
    float volume_ = 1.0f;
    // The file PlayFile started last, and the files that failed to start or to play since one played to its
    // end: a random order does not pick them again.
    std::string playing_;
    std::vector<std::string> unplayable_;

    IGraphBuilder* graph_ = nullptr;
    IMediaControl* control_ = nullptr;
    IVideoWindow* video_ = nullptr;
    IMediaEventEx* events_ = nullptr;
};
