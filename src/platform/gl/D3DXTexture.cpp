// D3DXCreateTextureFromFileA: an image file into a managed, mipmapped texture; and the same split into
// decoding on worker threads and creating on the device's thread, for loading many files at once, with the
// decoding startable before the device exists.
#include "platform/D3DX.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/gl/ImageDecoder.h"
#include "platform/gl/TextureLevelWriter.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sched.h>
#endif

namespace {

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);

UINT NextPowerOfTwo(UINT value)
{
    UINT result = 1;
    while (result < value) {
        result <<= 1;
    }
    return result;
}

// Averages 2 x 2 blocks (1 x 2 or 2 x 1 at the narrow end of the chain) of the level above.
std::vector<DWORD> HalveLevel(const std::vector<DWORD>& source, UINT width, UINT height, UINT newWidth,
                              UINT newHeight)
{
    std::vector<DWORD> result(static_cast<std::size_t>(newWidth) * newHeight);
    for (UINT y = 0; y < newHeight; ++y) {
        for (UINT x = 0; x < newWidth; ++x) {
            DWORD sum[4] = {};
            UINT count = 0;
            for (UINT dy = 0; dy < 2; ++dy) {
                for (UINT dx = 0; dx < 2; ++dx) {
                    const UINT sx = std::min(width - 1, x * 2 + dx);
                    const UINT sy = std::min(height - 1, y * 2 + dy);
                    const DWORD p = source[static_cast<std::size_t>(sy) * width + sx];
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                    ++count;
                }
            }
            DWORD pixel = 0;
            for (int c = 0; c < 4; ++c) {
                pixel |= ((sum[c] + count / 2) / count) << (8 * c);
            }
            result[static_cast<std::size_t>(y) * newWidth + x] = pixel;
        }
    }
    return result;
}

// Decodes an image file in memory into a power-of-two mip chain no larger than the device's largest texture.
void DecodeTexture(const void* data, std::size_t size, UINT maxWidth, UINT maxHeight, D3DXDecodedTexture& out)
{
    // An image may be no larger than the device's largest texture, and its texture (sides rounded up to
    // powers of two) no larger than the decoding budget: the file is outside input, and a few kilobytes of
    // it can describe gigabytes of pixels.
    ImageLimits limits;
    limits.maxWidth = maxWidth;
    limits.maxHeight = maxHeight;
    UINT declaredWidth = 0;
    UINT declaredHeight = 0;
    out.result = D3DXERR_INVALIDDATA;
    if (!ReadImageSize(data, size, declaredWidth, declaredHeight) ||
        static_cast<std::size_t>(std::min<UINT>(NextPowerOfTwo(declaredWidth), maxWidth)) *
                std::min<UINT>(NextPowerOfTwo(declaredHeight), maxHeight) >
            limits.maxPixels) {
        return;
    }
    DecodedImage image;
    if (!DecodeImage(data, size, image, limits)) {
        return;
    }
    // Sides become powers of two, no larger than the device allows.
    UINT width = std::min<UINT>(NextPowerOfTwo(image.width), maxWidth);
    UINT height = std::min<UINT>(NextPowerOfTwo(image.height), maxHeight);
    if (width != image.width || height != image.height) {
        image = ResizeImage(image, width, height);
    }
    out.width = width;
    out.height = height;
    out.hasAlpha = image.hasAlpha;
    out.levels.clear();
    out.levels.push_back(std::move(image.pixels));
    while (width > 1 || height > 1) {
        const UINT newWidth = std::max(1u, width / 2);
        const UINT newHeight = std::max(1u, height / 2);
        out.levels.push_back(HalveLevel(out.levels.back(), width, height, newWidth, newHeight));
        width = newWidth;
        height = newHeight;
    }
    out.result = D3D_OK;
}

void DecodeTextureFile(const std::string& path, UINT maxWidth, UINT maxHeight, D3DXDecodedTexture& out)
{
    // Content paths use "\" and any letter case, and the user's folder overlays the program folder. Only a
    // regular file within the image size limit is read (a folder, a FIFO or a device named by a content
    // file is not an image).
    std::vector<char> bytes;
    int systemError = 0;
    const FileReadError read =
        ReadRegularFile(ResolvePath(path, PathAccess::Read), kMaxImageFileBytes, bytes, systemError);
    if (read == FileReadError::CannotOpen) {
        out.result = kFileNotFound;
        return;
    }
    if (read != FileReadError::None || bytes.empty()) {
        out.result = D3DXERR_INVALIDDATA;
        return;
    }
    DecodeTexture(bytes.data(), bytes.size(), maxWidth, maxHeight, out);
}

// Processors this process may run on.
unsigned UsableProcessors()
{
#if defined(_WIN32)
    return std::max(1u, std::thread::hardware_concurrency());
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

// The file a content path names, from the root: the workers decode it whatever the current directory.
std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(ResolvePath(path, PathAccess::Read), error);
    return error ? ResolvePath(path, PathAccess::Read) : absolute.lexically_normal().string();
}

// The files D3DXPrefetchTextureFiles decodes ahead, each result waiting until a decode call takes it.
class Prefetcher {
public:
    ~Prefetcher() { Drop(); }

    void Start(const std::vector<std::string>& paths)
    {
        Drop();
        std::lock_guard lock(mutex_);
        for (const std::string& path : paths) {
            Entry entry;
            entry.resolved = AbsolutePath(path);
            entries_.push_back(std::move(entry));
        }
        const unsigned workers = std::min<unsigned>(std::clamp(UsableProcessors() - 1, 1u, 6u),
                                                    static_cast<unsigned>(entries_.size()));
        for (unsigned t = 0; t < workers; ++t) {
            threads_.emplace_back([this] { Work(); });
        }
    }

    // True with the file's result in `out`; false when the file was not asked for (or its decoding had not
    // started: the caller decodes it then).
    bool Take(const std::string& path, D3DXDecodedTexture& out)
    {
        std::unique_lock lock(mutex_);
        if (entries_.empty()) {
            return false;
        }
        const std::string resolved = AbsolutePath(path);
        const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            return e.state != State::Taken && e.resolved == resolved;
        });
        if (entry == entries_.end()) {
            return false;
        }
        if (entry->state == State::Waiting) {
            entry->state = State::Taken;
            return false;
        }
        changed_.wait(lock, [&] { return entry->state == State::Done; });
        out = std::move(entry->result);
        held_ -= entry->bytes;
        entry->state = State::Taken;
        changed_.notify_all();
        return true;
    }

    // Forgets the files not among `paths`: their results, and their decoding where it has not begun; a file
    // being decoded is forgotten when it is done.
    void KeepOnly(const std::vector<std::string>& paths)
    {
        std::vector<std::string> kept;
        kept.reserve(paths.size());
        for (const std::string& path : paths) {
            kept.push_back(AbsolutePath(path));
        }
        std::lock_guard lock(mutex_);
        for (Entry& entry : entries_) {
            if (entry.state == State::Taken ||
                std::find(kept.begin(), kept.end(), entry.resolved) != kept.end()) {
                continue;
            }
            entry.wanted = false;
            if (entry.state != State::Decoding) {
                Forget(entry);
            }
        }
        changed_.notify_all();
    }

    std::size_t WaitingCount()
    {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                      [](const Entry& e) { return e.state == State::Done; }));
    }

    // Stops the workers once their current files are decoded and forgets every result; the memory their
    // decoding left free in the allocator goes back to the system.
    void Drop()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
        std::lock_guard lock(mutex_);
        if (!threads_.empty()) {
            ReturnFreeHeapMemory();
        }
        threads_.clear();
        entries_.clear();
        held_ = 0;
        stopping_ = false;
    }

private:
    static constexpr std::size_t kHeldBytes = std::size_t{64} << 20;
    enum class State { Waiting, Decoding, Done, Taken };
    struct Entry {
        std::string resolved;
        State state = State::Waiting;
        D3DXDecodedTexture result;
        std::size_t bytes = 0;
        bool wanted = true;
    };

    // Under the lock.
    void Forget(Entry& entry)
    {
        held_ -= entry.bytes;
        entry.bytes = 0;
        entry.result = D3DXDecodedTexture{};
        entry.state = State::Taken;
    }

    void Work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            std::size_t next = entries_.size();
            changed_.wait(lock, [&] {
                next = static_cast<std::size_t>(
                    std::find_if(entries_.begin(), entries_.end(),
                                 [](const Entry& e) { return e.state == State::Waiting; }) -
                    entries_.begin());
                return stopping_ || next == entries_.size() || held_ < kHeldBytes;
            });
            if (stopping_ || next == entries_.size()) {
                return;
            }
            Entry& entry = entries_[next];
            entry.state = State::Decoding;
            lock.unlock();
            // Decoded for the largest texture any device takes; a smaller device's decode call decodes a
            // larger image again.
            D3DXDecodedTexture decoded;
            DecodeTextureFile(entry.resolved, kMaxImageSide, kMaxImageSide, decoded);
            std::size_t bytes = 0;
            for (const std::vector<DWORD>& level : decoded.levels) {
                bytes += level.size() * sizeof(DWORD);
            }
            lock.lock();
            entry.result = std::move(decoded);
            entry.bytes = bytes;
            held_ += bytes;
            entry.state = State::Done;
            if (!entry.wanted) {
                Forget(entry);
            }
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> entries_; // never resized while workers run
    std::vector<std::thread> threads_;
    std::size_t held_ = 0;
    bool stopping_ = false;
};

Prefetcher& ThePrefetcher()
{
    static Prefetcher prefetcher;
    return prefetcher;
}

// The file's prefetched result when there is one that fits the device, else the file decoded here.
void TakeOrDecodeTextureFile(const std::string& path, UINT maxWidth, UINT maxHeight, D3DXDecodedTexture& out)
{
    if (ThePrefetcher().Take(path, out) &&
        (FAILED(out.result) || (out.width <= maxWidth && out.height <= maxHeight))) {
        return;
    }
    out = D3DXDecodedTexture{};
    DecodeTextureFile(path, maxWidth, maxHeight, out);
}

} // namespace

HRESULT D3DXCreateTextureFromDecoded(IDirect3DDevice9* device, const D3DXDecodedTexture& decoded,
                                     IDirect3DTexture9** texture)
{
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (FAILED(decoded.result)) {
        return decoded.result;
    }
    if (decoded.levels.empty()) {
        return D3DERR_INVALIDCALL;
    }
    const D3DFORMAT format = decoded.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    // The GL device makes its levels straight from the decoded ones.
    if (auto* maker = dynamic_cast<TextureFromLevelsMaker*>(device); maker != nullptr) {
        std::vector<const void*> levels;
        for (const std::vector<DWORD>& level : decoded.levels) {
            levels.push_back(level.data());
        }
        return maker->CreateTextureFromLevels(decoded.width, decoded.height, format, levels, texture);
    }
    IDirect3DTexture9* created = nullptr;
    HRESULT hr = device->CreateTexture(decoded.width, decoded.height, 0, 0, format, D3DPOOL_MANAGED, &created,
                                       nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    const DWORD levels = std::min<DWORD>(created->GetLevelCount(), static_cast<DWORD>(decoded.levels.size()));
    // The GL device's textures take whole levels straight to GL, without a lock's read-back.
    auto* writer = dynamic_cast<TextureLevelWriter*>(created);
    UINT width = decoded.width;
    UINT height = decoded.height;
    for (DWORD i = 0; i < levels; ++i) {
        const std::vector<DWORD>& level = decoded.levels[i];
        if (writer != nullptr) {
            hr = writer->WriteLevel(i, level.data());
        } else {
            D3DLOCKED_RECT locked{};
            hr = created->LockRect(i, &locked, nullptr, 0);
            if (SUCCEEDED(hr)) {
                for (UINT y = 0; y < height; ++y) {
                    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) +
                                    static_cast<std::size_t>(y) * locked.Pitch,
                                level.data() + static_cast<std::size_t>(y) * width, width * sizeof(DWORD));
                }
                created->UnlockRect(i);
            }
        }
        if (FAILED(hr)) {
            created->Release();
            return hr;
        }
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    *texture = created;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture)
{
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (device == nullptr || data == nullptr || size == 0) {
        return D3DERR_INVALIDCALL;
    }
    D3DCAPS9 caps{};
    if (FAILED(device->GetDeviceCaps(&caps))) {
        return D3DERR_INVALIDCALL;
    }
    D3DXDecodedTexture decoded;
    DecodeTexture(data, size, caps.MaxTextureWidth, caps.MaxTextureHeight, decoded);
    return D3DXCreateTextureFromDecoded(device, decoded, texture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture)
{
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (device == nullptr || path == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3DCAPS9 caps{};
    if (FAILED(device->GetDeviceCaps(&caps))) {
        return D3DERR_INVALIDCALL;
    }
    D3DXDecodedTexture decoded;
    DecodeTextureFile(path, caps.MaxTextureWidth, caps.MaxTextureHeight, decoded);
    return D3DXCreateTextureFromDecoded(device, decoded, texture);
}

void D3DXDecodeTextureFiles(const std::vector<std::string>& paths, UINT maxWidth, UINT maxHeight,
                            const std::function<void(std::size_t, D3DXDecodedTexture&)>& take)
{
    const std::size_t count = paths.size();
    // What was decoded ahead for nothing (another image in a content folder) gives its memory back now,
    // not after the last texture is made.
    ThePrefetcher().KeepOnly(paths);
    // Two workers: a large layer decoded is 11 MB with its mip chain, and peak memory counts as much as
    // start-up time.
    const unsigned workers = std::min<unsigned>({UsableProcessors(), 2u, static_cast<unsigned>(count)});
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            D3DXDecodedTexture decoded;
            TakeOrDecodeTextureFile(paths[i], maxWidth, maxHeight, decoded);
            take(i, decoded);
        }
        ThePrefetcher().Drop();
        return;
    }
    // Workers take the files in order, never more than `ahead` beyond the one being taken.
    const std::size_t ahead = workers;
    std::vector<D3DXDecodedTexture> results(count);
    std::vector<bool> done(count, false);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    std::size_t taking = 0;
    const auto work = [&]() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return next >= count || next < taking + ahead; });
            if (next >= count) {
                return;
            }
            const std::size_t i = next++;
            lock.unlock();
            D3DXDecodedTexture decoded;
            TakeOrDecodeTextureFile(paths[i], maxWidth, maxHeight, decoded);
            lock.lock();
            results[i] = std::move(decoded);
            done[i] = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < workers; ++t) {
        threads.emplace_back(work);
    }
    for (std::size_t i = 0; i < count; ++i) {
        D3DXDecodedTexture decoded;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return done[i]; });
            decoded = std::move(results[i]);
        }
        take(i, decoded);
        {
            std::lock_guard lock(mutex);
            taking = i + 1;
        }
        changed.notify_all();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ThePrefetcher().Drop();
}

void D3DXPrefetchTextureFiles(const std::vector<std::string>& paths)
{
    ThePrefetcher().Start(paths);
}

std::size_t D3DXPrefetchedTextureCount()
{
    return ThePrefetcher().WaitingCount();
}

void D3DXDropPrefetchedTextures()
{
    ThePrefetcher().Drop();
}
