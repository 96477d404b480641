// The music player over the media layer's filter graphs, driven by its poll timer.
#include "audio/MusicPlayer.h"

#include <type_traits>

#include "audio/VolumeScale.h"
#include "config/Playlist.h"
#include "log/TraceLog.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/Window.h"

namespace {

// Nulling the pointer makes a second release do nothing, so Close can run twice or on a half-built
// player.
template <typename T> void ReleaseAndClear(T*& object)
{
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

CMusicPlayer::CMusicPlayer(Playlist& playlist) : playlist_(playlist) {}

CMusicPlayer::~CMusicPlayer()
{
    Close();
}

int CMusicPlayer::Init(HWND window)
{
    // Close has to come before window_ changes, because it kills the timer on the window the timer
    // was set on.
    if (graph_ != nullptr) {
        Close();
    }
    window_ = window;
    video_ = nullptr;
    void* object = nullptr;
    bool made =
        SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                   IID_IGraphBuilder, &object));
    graph_ = static_cast<IGraphBuilder*>(object);
    // `made` is tested before graph_ is used, so after a failed creation no query touches the null
    // graph and each slot gets null.
    const auto query = [this, &made](REFIID iid, auto*& slot) {
        void* found = nullptr;
        made = made && SUCCEEDED(graph_->QueryInterface(iid, &found));
        slot = static_cast<std::remove_reference_t<decltype(slot)>>(found);
    };
    query(IID_IMediaControl, control_);
    query(IID_IVideoWindow, video_);
    query(IID_IMediaEventEx, events_);
    // One missing interface drops them all: after Init the four pointers are either all set or all
    // null, which lets the other methods test just one of them.
    if (!made) {
        Close();
    }
    return 0;
}

void CMusicPlayer::Close()
{
    if (timer_ != 0) {
        KillTimer(window_, timer_);
        timer_ = 0;
    }
    if (state_ == 2 && control_ != nullptr && SUCCEEDED(control_->Stop())) {
        state_ = 0;
    }
    if (events_ != nullptr) {
        events_->SetNotifyWindow(0, 0, 0);
    }
    // The video window is hidden and detached from its owner before the release, so it does not
    // stay tied to the owner window while the graph goes away.
    if (video_ != nullptr) {
        video_->put_Visible(OAFALSE);
        video_->put_Owner(0);
    }
    ReleaseAndClear(control_);
    ReleaseAndClear(video_);
    ReleaseAndClear(events_);
    ReleaseAndClear(graph_);
    state_ = 0;
}

HRESULT CMusicPlayer::PlayFile(const char* path)
{
    if (path == nullptr) {
        return 0;
    }
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
        // 2 is not negative, so SUCCEEDED accepts it; a caller that cares about a missing file has
        // to compare with 2 itself.
        return 2;
    }
    if (graph_ == nullptr) {
        return E_UNEXPECTED;
    }
    const HRESULT rendered = graph_->RenderFile(path, nullptr);
    if (FAILED(rendered)) {
        return rendered;
    }
    // The volume can be set only once rendering has built the sound part of the graph, and it is
    // set before Run so that the file does not begin at full volume.
    ApplyVolume();
    const auto owner = reinterpret_cast<OAHWND>(window_);
    // This call doubles as the test for video: it fails when the rendered graph has no video
    // window.
    if (FAILED(video_->put_MessageDrain(owner))) {
        audioOnly_ = true;
    }
    events_->SetNotifyWindow(owner, static_cast<LONG>(kNotifyMessage), 0);
    if (!audioOnly_) {
        RECT client;
        GetClientRect(window_, &client);
        video_->put_Visible(OAFALSE);
        video_->put_WindowStyle(static_cast<LONG>(WS_CHILD));
        // The owner is set before the position, so the rectangle is taken relative to the owner's
        // client area.
        video_->put_Owner(owner);
        video_->SetWindowPosition(client.left, client.top, client.right - client.left,
                                  client.bottom - client.top);
        video_->put_Visible(OATRUE);
        video_->SetWindowForeground(OATRUE);
    }
    if (SUCCEEDED(control_->Run())) {
        state_ = 2;
    }
    if (timer_ != 0) {
        KillTimer(window_, timer_);
    }
    timer_ = SetTimer(window_, kTimerId, kTimerPeriodMs, nullptr);
    // Kept as a copy for OnTimer, which lists this file as unplayable if it aborts later.
    playing_ = path;
    return S_OK;
}

HRESULT CMusicPlayer::PlayNextTrack()
{
    HRESULT hr = 0;
    if (playlist_.Count() == 0) {
        Close();
        Init(window_);
        return hr;
    }
    for (int tries = 0; tries < playlist_.Count(); ++tries) {
        // RenderFile adds to whatever the graph already holds, so every attempt starts from an
        // empty one.
        Close();
        Init(window_);
        const char* path = playlist_.NextTrack(unplayable_);
        if (path == nullptr) {
            break;
        }
        hr = PlayFile(path);
        if (hr == 2 || SUCCEEDED(hr)) {
            if (hr == 2) {
                g_soundLog.Printf("Music: %s is missing; the music stops", path);
            }
            return hr;
        }
        g_soundLog.Printf("Music: cannot play %s (0x%08X); skipping it", path, static_cast<unsigned>(hr));
        // With files A, B and C where only A fails, A is listed here, the second pass plays the
        // next choice and the loop returns.
        unplayable_.emplace_back(path);
    }
    Close();
    Init(window_);
    // The list is emptied so that a later call may try every file again.
    unplayable_.clear();
    g_soundLog.Printf("Music: no file of the playlist plays; the music stops");
    return hr;
}

void CMusicPlayer::OnTimer(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_TIMER || wParam != kTimerId) {
        return;
    }
    LONG code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    // events_ is read anew on each pass because PlayNextTrack replaces the graph inside the loop;
    // it is null if the new Init failed. The timeout of 0 keeps the poll from blocking the
    // window's messages.
    while (events_ != nullptr && SUCCEEDED(events_->GetEvent(&code, &param1, &param2, 0))) {
        // The parameters are freed first, while the graph that issued them still exists.
        events_->FreeEventParams(code, param1, param2);
        if (code == EC_COMPLETE) {
            failuresInARow_ = 0;
            unplayable_.clear();
            PlayNextTrack();
        } else if (code == EC_ERRORABORT) {
            g_soundLog.Printf("Music: playing failed (0x%08X); going on with the next file",
                              static_cast<unsigned>(param1));
            unplayable_.push_back(playing_);
            // With two files, the first abort counts 1 and moves on, and a second without a
            // completed file between them counts 2 and stops the music. Without this limit a list
            // of broken files would go round forever.
            if (++failuresInARow_ >= playlist_.Count()) {
                g_soundLog.Printf("Music: no file of the playlist plays; the music stops");
                failuresInARow_ = 0;
                unplayable_.clear();
                Close();
                Init(window_);
            } else {
                PlayNextTrack();
            }
        }
    }
}

void CMusicPlayer::SetOn(bool on)
{
    if (control_ == nullptr) {
        return;
    }
    if (on) {
        if (SUCCEEDED(control_->Run())) {
            state_ = 2;
        }
    } else if (state_ != 0 && SUCCEEDED(control_->Stop())) {
        state_ = 0;
    }
}

void CMusicPlayer::SetVolume(float volume)
{
    volume_ = volume;
    ApplyVolume();
}

void CMusicPlayer::ApplyVolume()
{
    if (graph_ == nullptr) {
        return;
    }
    void* object = nullptr;
    if (FAILED(graph_->QueryInterface(IID_IBasicAudio, &object))) {
        return;
    }
    auto* audio = static_cast<IBasicAudio*>(object);
    LONG current = 0;
    const HRESULT hr = audio->get_Volume(&current);
    // Reading the volume first shows whether the graph has sound at all; a file without it answers
    // E_NOTIMPL.
    if (hr != E_NOTIMPL && SUCCEEDED(hr)) {
        // A volume of 0.5 gives -602, while 0.03 would give -3046 and is held at -3000.
        audio->put_Volume(VolumeToHundredthsOfDecibel(volume_, kQuietest));
    }
    audio->Release();
}
