// The sound manager: one sound device for the program, a list of loaded WAV files (each whole in one static
// sound buffer), and playing, stopping and the volume of those sounds. Everything it does goes to the trace
// log sound.tra; callers get none (or -1) on failure and carry on without that sound.
#pragma once

#include <memory>
#include <string>

#include "audio/WaveReader.h"
#include "platform/DSound.h"

// One WAV file loaded into a sound buffer.
class CSoundWav {
public:
    CSoundWav() = default;
    ~CSoundWav();
    CSoundWav(const CSoundWav&) = delete;
    CSoundWav& operator=(const CSoundWav&) = delete;

    // Reads the file at `path` into a new static buffer of `device` (null: no device, so no buffer). 0 when
    // the file was read, whether or not a buffer could be made (Buffer() tells); -1 when the file cannot be
    // opened, parsed or read.
    int Load(const char* path, IDirectSound* device);

    IDirectSoundBuffer* Buffer() const { return buffer_; }
    DWORD DataSize() const { return dataSize_; }
    DWORD BufferSize() const { return bufferSize_; }
    const WAVEFORMATEX& Format() const { return format_; }

private:
    HRESULT CreateBuffer(IDirectSound* device);
    int Fill();

    DWORD dataSize_ = 0;
    DWORD bufferSize_ = 0;
    WAVEFORMATEX format_{};
    IDirectSoundBuffer* buffer_ = nullptr;
    CWaveReader reader_;
};

// A list entry: a file the manager has been asked to load. Entries are made by CSoundMenager::AddFile and
// live until the manager goes.
class CSoundMenagerFile {
public:
    static constexpr int kTypeWav = 1;

    CSoundMenagerFile(int type, std::string path, int key);
    virtual ~CSoundMenagerFile() = default;
    CSoundMenagerFile(const CSoundMenagerFile&) = delete;
    CSoundMenagerFile& operator=(const CSoundMenagerFile&) = delete;

    // Loads the file; 0 on success.
    virtual int Load() = 0;

    int Type() const { return type_; }
    // The path exactly as given to AddFile, whole, however long.
    const std::string& Path() const { return path_; }
    int Key() const { return key_; }
    CSoundMenagerFile* Next() const { return next_.get(); }

private:
    friend class CSoundMenager;

    int type_;
    std::string path_;
    int key_;
    std::unique_ptr<CSoundMenagerFile> next_;
};

class CSoundMenagerFileWav final : public CSoundMenagerFile {
public:
    // `device` is the manager's sound device (null when it has none); it outlives the entry.
    CSoundMenagerFileWav(std::string path, int key, IDirectSound* device);

    // Loads the WAV into a buffer: -1 (and the sound is dropped) when the file cannot be read as a WAV, else
    // 0, a failed buffer creation included.
    int Load() override;

    // The sound, or null after a failed load.
    CSoundWav* Sound() const { return sound_.get(); }
    // The buffer's sample rate, read after each successful Play; 0 before.
    int Frequency() const { return frequency_; }

private:
    friend class CSoundMenager;

    IDirectSound* device_;
    int frequency_ = 0;
    std::unique_ptr<CSoundWav> sound_;
};

class CSoundMenager {
public:
    CSoundMenager() = default;
    // Frees every entry and its buffer, then the device.
    ~CSoundMenager();
    CSoundMenager(const CSoundMenager&) = delete;
    CSoundMenager& operator=(const CSoundMenager&) = delete;

    // Opens the sound device in priority mode with a 22 050 Hz, 16-bit, stereo output for `window`. 0, or the
    // failing result; after a failure there is no device and every sound loads without a buffer.
    HRESULT Init(HWND window);

    // Loads "data/sound/<name>.wav"-style paths once per (path, key): the existing entry when one matches
    // exactly (letter case included), else a new entry loaded now. Null when the file does not exist, its
    // extension is not "wav" (any letter case), or it cannot be read as a WAV (that entry stays listed).
    CSoundMenagerFile* AddFile(const char* path, int key);
    // Sets the volume (0 ... 1) and plays the entry's sound from where it last stopped, round and round when
    // `loop` is set. Returns the entry as the handle of the playing sound, or null.
    CSoundMenagerFile* Play(CSoundMenagerFile* entry, bool loop, float volume);
    // Stops a playing sound, keeping its position. Null does nothing.
    void Stop(CSoundMenagerFile* handle);
    // 0 ... 1; -1 when the handle is null, else 0.
    int SetVolume(CSoundMenagerFile* handle, float volume);

    // The first entry of the list (in order of addition), and the window given to Init.
    CSoundMenagerFile* First() const { return first_.get(); }
    HWND Window() const { return window_; }

private:
    HWND window_ = nullptr;
    IDirectSound* device_ = nullptr;
    std::unique_ptr<CSoundMenagerFile> first_;
};

// The buffer volume, in hundredths of a decibel, for a volume of 0 ... 1: 2000 * log10(volume), rounded, and
// DSBVOLUME_MIN (silence) from 0 up to where that falls below it.
LONG SoundVolumeToBuffer(float volume);
