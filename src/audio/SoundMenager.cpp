// The sound manager, its list entries and the loading of a WAV file into a sound buffer, with their lines in
// sound.tra.
#include "audio/SoundMenager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/VolumeScale.h"
#include "log/TraceLog.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace {

// The source location that the device-creation error line has always named.
constexpr const char* kInitSourceFile = "SoundMenager";
constexpr int kInitSourceLine = 98;

// Gives null for a result without a text of its own; Init then logs only the source location line.
const char* DeviceCreationError(HRESULT result)
{
    switch (result) {
    case DSERR_NOAGGREGATION:
        return "ERRROR !!! DSERR_NOAGGREGATION";
    case DSERR_OUTOFMEMORY:
        return "ERRROR !!! DSERR_OUTOFMEMORY";
    case DSERR_INVALIDPARAM:
        return "ERRROR !!! DSERR_INVALIDPARAM";
    case DSERR_ALLOCATED:
        return "ERRROR !!! DSERR_ALLOCATED";
    case DSERR_NODRIVER:
        return "ERRROR !!! DSERR_NODRIVER";
    default:
        return nullptr;
    }
}

// Gives null for other results, and CreateBuffer then logs nothing, though it still returns the
// result.
const char* BufferCreationError(HRESULT result)
{
    switch (result) {
    case DSERR_UNSUPPORTED:
        return "#### ERROR DSERR_UNSUPPORTED";
    case DSERR_NOAGGREGATION:
        return "#### ERROR DSERR_NOAGGREGATION";
    case DSERR_OUTOFMEMORY:
        return "#### ERROR DSERR_OUTOFMEMORY";
    case DSERR_INVALIDPARAM:
        return "#### ERROR DSERR_INVALIDPARAM";
    case DSERR_ALLOCATED:
        return "#### ERROR DSERR_ALLOCATED";
    case DSERR_CONTROLUNAVAIL:
        return "#### ERROR DSERR_CONTROLUNAVAIL";
    case DSERR_BADFORMAT:
        return "#### ERROR DSERR_BADFORMAT";
    case DSERR_UNINITIALIZED:
        return "#### ERROR DSERR_UNINITIALIZED";
    default:
        return nullptr;
    }
}

// Gives null for other results; Play has by then already logged the path and the failure.
const char* PlayError(HRESULT result)
{
    switch (result) {
    case DSERR_INVALIDPARAM:
        return "DSERR_INVALIDPARAM";
    case DSERR_INVALIDCALL:
        return "DSERR_INVALIDCALL";
    case DSERR_PRIOLEVELNEEDED:
        return "DSERR_PRIOLEVELNEEDED";
    case DSERR_BUFFERLOST:
        return "DSERR_BUFFERLOST";
    default:
        return nullptr;
    }
}

// The text goes through "%s" because some callers pass file paths, in which a percent sign would
// otherwise be read as a format.
void LogLine(const char* text)
{
    g_soundLog.Printf("%s", text);
}

// The cast is unchecked, so callers must have seen kTypeWav first. Null covers both a failed load
// (no sound) and a sound that got no buffer.
IDirectSoundBuffer* BufferOf(CSoundMenagerFile* entry)
{
    auto* wav = static_cast<CSoundMenagerFileWav*>(entry);
    return wav->Sound() != nullptr ? wav->Sound()->Buffer() : nullptr;
}

} // namespace

LONG SoundVolumeToBuffer(float volume)
{
    // 0.5 gives -602 and 0.03 gives -3046: sounds go down to DSBVOLUME_MIN, well below the floor
    // the music player uses.
    return VolumeToHundredthsOfDecibel(volume, DSBVOLUME_MIN);
}

// --- CSoundWav ---

CSoundWav::~CSoundWav()
{
    if (buffer_ != nullptr) {
        buffer_->Release();
    }
}

// Runs in a fixed order: the open reader supplies the size and format for CreateBuffer, and Fill
// needs the buffer made there.
int CSoundWav::Load(const char* path, IDirectSound* device)
{
    if (reader_.Open(path) != 0) {
        return -1;
    }
    if (CreateBuffer(device) != DS_OK) {
        // A missing buffer is not a load failure: the entry stays usable as a silent one, and Play
        // finds the null buffer.
        return 0;
    }
    return Fill();
}

HRESULT CSoundWav::CreateBuffer(IDirectSound* device)
{
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    // The control flags must be asked for at creation; without DSBCAPS_CTRLVOLUME the later
    // SetVolume calls would be refused.
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = reader_.DataSize();
    desc.lpwfxFormat = reader_.Format();
    dataSize_ = reader_.DataSize();
    format_ = *reader_.Format();
    // Only the fixed part of the format is copied, so the copy must not claim extra bytes behind
    // it.
    format_.cbSize = 0;

    // Without a device (Init failed) no buffer can be made.
    const HRESULT result =
        device != nullptr ? device->CreateSoundBuffer(&desc, &buffer_, nullptr) : DSERR_UNINITIALIZED;
    if (result != DS_OK) {
        buffer_ = nullptr;
        if (const char* line = BufferCreationError(result)) {
            LogLine(line);
        }
    }
    return result;
}

// Needs a buffer from CreateBuffer. The file is read into a temporary block first, so the sound
// buffer is locked only for the copy.
int CSoundWav::Fill()
{
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    if (buffer_->GetCaps(&caps) != DS_OK) {
        return 0;
    }
    bufferSize_ = caps.dwBufferBytes;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[dataSize_]);
    if (!block) {
        // No memory for the sound: it stays silent, without a buffer.
        buffer_->Release();
        buffer_ = nullptr;
        return 0;
    }
    DWORD read = 0;
    if (reader_.Read(block.get(), dataSize_, &read) != 0 || reader_.ResetFile() != 0) {
        // The buffer is still held here; it is released when the caller drops the whole CSoundWav.
        return -1;
    }
    LPVOID locked = nullptr;
    DWORD lockedBytes = 0;
    // Locking the whole buffer from offset 0 cannot wrap round, so no second region is asked for.
    if (buffer_->Lock(0, bufferSize_, &locked, &lockedBytes, nullptr, nullptr, 0) == DS_OK) {
        // The buffer is never larger than the data here; the copy is bounded by both all the same.
        const DWORD copy = std::min({bufferSize_, lockedBytes, read});
        // If the buffer and the lock are 1000 bytes but only 800 were read, 800 are copied, so
        // nothing past the data read reaches the buffer.
        std::memcpy(locked, block.get(), copy);
        buffer_->Unlock(locked, copy, nullptr, 0);
    }
    return 0;
}

// --- list entries ---

CSoundMenagerFile::CSoundMenagerFile(int type, std::string path, int key)
    : type_(type), path_(std::move(path)), key_(key)
{
}

// The kTypeWav tag is what the manager relies on when it casts an entry back to this class, so no
// other entry class may carry it.
CSoundMenagerFileWav::CSoundMenagerFileWav(std::string path, int key, IDirectSound* device)
    : CSoundMenagerFile(kTypeWav, std::move(path), key), device_(device)
{
}

int CSoundMenagerFileWav::Load()
{
    // Loading again replaces the earlier sound and so releases its buffer.
    sound_ = std::make_unique<CSoundWav>();
    if (sound_->Load(Path().c_str(), device_) != 0) {
        sound_.reset();
        LogLine(" ###### ERROR: CSoundMenagerFileWav::Load() ");
        return -1;
    }
    return 0;
}

// --- CSoundMenager ---

CSoundMenager::~CSoundMenager()
{
    // Unlinked one by one, so a long list does not recurse.
    while (first_) {
        // For a list A, B, C, B is moved out of A first, so A is destroyed with an empty next_ and
        // takes nothing else along.
        first_ = std::move(first_->next_);
    }
    // The device goes last, after the buffers that were created from it.
    if (device_ != nullptr) {
        device_->Release();
    }
}

// Call this before AddFile: an entry stores the device pointer it is given when made, and a later
// Init does not update it.
HRESULT CSoundMenager::Init(HWND window)
{
    window_ = window;
    if (device_ != nullptr) {
        device_->Release();
        device_ = nullptr;
    }
    LogLine("Initialize COM");
    HRESULT result = CoInitialize(nullptr);
    if (result != 0) {
        return result;
    }

    LogLine(" Create IDirectSound using the primary sound device");
    result = DirectSoundCreate(nullptr, &device_, nullptr);
    if (FAILED(result)) {
        device_ = nullptr;
        if (const char* line = DeviceCreationError(result)) {
            LogLine(line);
        }
        g_soundLog.Printf("ERROR                               %s , %d", kInitSourceFile, kInitSourceLine);
        return result;
    }

    LogLine(" Set coop level to DSSCL_PRIORITY");
    // The priority level is needed for the SetFormat call on the primary buffer below.
    result = device_->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (FAILED(result)) {
        return result;
    }

    LogLine(" Get the primary buffer");
    // A primary buffer must be described with no size and no format, which the zeroed structure
    // provides; the format is set separately afterwards.
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    result = device_->CreateSoundBuffer(&desc, &primary, nullptr);
    if (FAILED(result)) {
        return result;
    }

    LogLine(" Set primary buffer format to 22kHz and 16-bit output.");
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 22050;
    // The figures depend on each other: 2 channels of 16 bits make a block of 4 bytes, and 22050
    // blocks a second make 88200 bytes. Change them together.
    format.nAvgBytesPerSec = 88200;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    result = primary->SetFormat(&format);
    // The primary buffer is needed only to set the format, so it is released before the result is
    // tested, on success and failure alike.
    primary->Release();
    if (FAILED(result)) {
        return result;
    }
    LogLine(" Init() = OK");
    return 0;
}

CSoundMenagerFile* CSoundMenager::AddFile(const char* path, int key)
{
    if (path == nullptr) {
        return nullptr;
    }
    if (!FileExists(path)) {
        g_soundLog.Printf(" ##### Cant find file %s - sound not load.", path);
        return nullptr;
    }
    // Only the text after the last dot counts: "a.b.WAV" gives "wav", and a path without a dot
    // gives an empty extension, which is refused.
    const char* dot = std::strrchr(path, '.');
    std::string extension = dot != nullptr ? dot + 1 : "";
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (extension != "wav") {
        g_soundLog.Printf(" ##### Cant load file %s - file not load %s.", path, extension.c_str());
        return nullptr;
    }

    // `tail` points at the link the new entry will fill: first_ for an empty list, otherwise the
    // next_ of the last entry once the search has passed it.
    std::unique_ptr<CSoundMenagerFile>* tail = &first_;
    if (first_) {
        LogLine(" Serch file in old fils.");
        for (CSoundMenagerFile* entry = first_.get(); entry != nullptr; entry = entry->Next()) {
            // The key lets one file be listed more than once: the same path under another key gets
            // its own buffer, which can play and be set in volume separately.
            if (entry->Key() == key && entry->Path() == path) {
                LogLine(" File was find .");
                // A match is returned without loading again, even if its first load failed; Play
                // then finds no buffer and returns null.
                return entry;
            }
            tail = &entry->next_;
        }
    }
    *tail = std::make_unique<CSoundMenagerFileWav>(path, key, device_);
    CSoundMenagerFile* added = tail->get();
    // The entry is linked before it loads, so one that fails stays in the list although the caller
    // gets null.
    if (added->Load() != 0) {
        return nullptr;
    }
    LogLine(" AddFile - OK");
    return added;
}

CSoundMenagerFile* CSoundMenager::Play(CSoundMenagerFile* entry, bool loop, float volume)
{
    if (entry == nullptr) {
        return nullptr;
    }
    // The type is checked before BufferOf, whose cast is valid only for WAV entries.
    if (entry->Type() != CSoundMenagerFile::kTypeWav) {
        LogLine(" ###### ERROR: This ID is not sound ");
        return nullptr;
    }
    IDirectSoundBuffer* buffer = BufferOf(entry);
    if (buffer == nullptr) {
        LogLine(entry->Path().c_str());
        LogLine("Nie udało sie zrobic bufora usuwam");
        return nullptr;
    }
    // Set before Play, so the sound does not start at the volume of its previous use.
    buffer->SetVolume(SoundVolumeToBuffer(volume));
    // Each entry has a single buffer, so playing one that already sounds does not add a second
    // voice.
    const HRESULT result = buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
    if (FAILED(result)) {
        LogLine(entry->Path().c_str());
        LogLine("Nie moge zagrac");
        if (const char* line = PlayError(result)) {
            LogLine(line);
        }
        return nullptr;
    }
    DWORD frequency = 0;
    // If the rate cannot be read, the earlier value stays and the sound still counts as playing.
    if (buffer->GetFrequency(&frequency) == DS_OK) {
        static_cast<CSoundMenagerFileWav*>(entry)->frequency_ = static_cast<int>(frequency);
    }
    return entry;
}

void CSoundMenager::Stop(CSoundMenagerFile* handle)
{
    if (handle == nullptr || handle->Type() != CSoundMenagerFile::kTypeWav) {
        return;
    }
    // An entry without a buffer is passed over quietly, unlike in Play and SetVolume, which log
    // it.
    if (IDirectSoundBuffer* buffer = BufferOf(handle)) {
        buffer->Stop();
    }
}

int CSoundMenager::SetVolume(CSoundMenagerFile* handle, float volume)
{
    if (handle == nullptr) {
        return -1;
    }
    // Any type other than WAV ends up with a null buffer here, so the cast in BufferOf is never
    // reached for it.
    IDirectSoundBuffer* buffer = handle->Type() == CSoundMenagerFile::kTypeWav ? BufferOf(handle) : nullptr;
    if (buffer == nullptr) {
        LogLine(handle->Path().c_str());
        LogLine("Nie udało sie zrobic bufora usuwam");
        // A silent entry is logged but still returns 0; only a null handle gives -1.
        return 0;
    }
    buffer->SetVolume(SoundVolumeToBuffer(volume));
    return 0;
}
