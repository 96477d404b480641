// TextureSet: stable texture ids per device.
#include "scene/TextureSet.h"

#include <algorithm>
#include <cstdint>

#include "common/Globals.h"
#include "log/TraceLog.h"
#include "platform/D3DX.h"
#include "scene/ContentProblems.h"

// Keeps paths, texture pointers and parked marks in parallel arrays indexed by id. Register hands
// out the id and fills the slot through Create, or during a batch queues it for EndBatch to fill.
// Bind puts a slot on a stage and brings back a parked texture first. After ReleaseTextures the
// slots stay empty until their paths are registered again on the current device.
TextureSet::TextureSet(int identity) : identity_(identity) {}

TextureSet::~TextureSet()
{
    ReleaseTextures();
}

void TextureSet::Create(int id, bool report)
{
    // Cleared before the attempt, so a parked texture whose file no longer loads is tried once and
    // not at every Bind.
    parked_[static_cast<std::size_t>(id)] = false;
    // The slot is overwritten without releasing what it held, so Create may be called only for an
    // empty slot. Register checks this, and Park empties the slot before Bind gets here.
    IDirect3DTexture9*& slot = textures_[static_cast<std::size_t>(id)];
    if (g_globals.device && FAILED(D3DXCreateTextureFromFileA(
                                g_globals.device, paths_[static_cast<std::size_t>(id)].c_str(), &slot))) {
        slot = nullptr;
        if (report) {
            ReportFailure(id);
        }
    }
}

void TextureSet::ReportFailure(int id) const
{
    ReportContentProblem(paths_[static_cast<std::size_t>(id)] +
                         ": missing, not an image, or larger than a texture may be");
}

void TextureSet::Trace(int id) const
{
    // The handle's value only identifies the texture in the log.
    g_screenSaverLog.Printf(
        "Device %d Texture %s %d Id %d", identity_, paths_[static_cast<std::size_t>(id)].c_str(), id,
        static_cast<int>(reinterpret_cast<std::uintptr_t>(textures_[static_cast<std::size_t>(id)])));
}

int TextureSet::Register(const std::string& path)
{
    for (int id = 0; id < count_; ++id) {
        if (paths_[static_cast<std::size_t>(id)] == path) {
            // A path registered twice in one batch still has an empty slot the second time.
            // Without this check it would be queued twice, and the second texture would overwrite
            // the pointer to the first, which could then never be released.
            const bool waiting =
                std::any_of(pending_.begin(), pending_.end(), [id](const Pending& p) { return p.id == id; });
            if (!textures_[static_cast<std::size_t>(id)] && g_globals.device && !waiting) {
                if (batching_) {
                    // A known path is created again without a second failure report or trace line.
                    pending_.push_back({id, false});
                } else {
                    Create(id, false);
                }
            }
            return id;
        }
    }
    // Known paths were answered above, so a full table turns away new paths only.
    if (count_ >= kMaxTextures) {
        g_screenSaverLog.Printf("Device %d Texture %s: all %d ids taken", identity_, path.c_str(),
                                kMaxTextures);
        return -1;
    }
    // The id is fixed here even in a batch, so batching does not change which id a path gets.
    const int id = count_++;
    paths_[static_cast<std::size_t>(id)] = path;
    if (batching_) {
        pending_.push_back({id, true});
        return id;
    }
    Create(id, true);
    Trace(id);
    return id;
}

void TextureSet::BeginBatch()
{
    batching_ = true;
}

void TextureSet::EndBatch()
{
    batching_ = false;
    const std::vector<Pending> pending = std::move(pending_);
    // A vector that was moved from has unspecified contents; clearing it makes sure the next batch
    // starts empty.
    pending_.clear();
    IDirect3DDevice9* device = g_globals.device;
    D3DCAPS9 caps{};
    // Without a usable device the new paths still get their trace lines, but the slots stay empty
    // until the paths are registered again.
    if (device == nullptr || FAILED(device->GetDeviceCaps(&caps))) {
        for (const Pending& p : pending) {
            if (p.newPath) {
                Trace(p.id);
            }
        }
        return;
    }
    // Built in step with pending: the index that the callback receives selects the entry of the
    // same position there.
    std::vector<std::string> paths;
    for (const Pending& p : pending) {
        paths.push_back(paths_[static_cast<std::size_t>(p.id)]);
    }
    D3DXDecodeTextureFiles(paths, caps.MaxTextureWidth, caps.MaxTextureHeight,
                           [&](std::size_t i, D3DXDecodedTexture& decoded) {
                               const Pending& p = pending[i];
                               // The same steps as in Create, but from an image that is already
                               // decoded.
                               parked_[static_cast<std::size_t>(p.id)] = false;
                               IDirect3DTexture9*& slot = textures_[static_cast<std::size_t>(p.id)];
                               if (FAILED(D3DXCreateTextureFromDecoded(device, decoded, &slot))) {
                                   slot = nullptr;
                                   if (p.newPath) {
                                       ReportFailure(p.id);
                                   }
                               }
                               if (p.newPath) {
                                   Trace(p.id);
                               }
                           });
}

void TextureSet::Bind(int stage, int id)
{
    if (!g_globals.device) {
        return;
    }
    // Only a parked slot is refilled here. One left empty by a failed creation or by
    // ReleaseTextures passes null to SetTexture, which unsets the stage.
    if (IsParked(id)) {
        Create(id, false);
    }
    g_globals.device->SetTexture(static_cast<DWORD>(stage), TextureOf(id));
}

void TextureSet::Park(int id)
{
    // An empty slot is not marked as parked, otherwise Bind would try to load an image that had
    // already failed.
    if (id < 0 || id >= count_ || textures_[static_cast<std::size_t>(id)] == nullptr) {
        return;
    }
    textures_[static_cast<std::size_t>(id)]->Release();
    textures_[static_cast<std::size_t>(id)] = nullptr;
    parked_[static_cast<std::size_t>(id)] = true;
}

bool TextureSet::IsParked(int id) const
{
    return id >= 0 && id < count_ && parked_[static_cast<std::size_t>(id)];
}

void TextureSet::ReleaseTextures()
{
    for (IDirect3DTexture9*& texture : textures_) {
        if (texture) {
            texture->Release();
            texture = nullptr;
        }
    }
    // Without this, Bind would recreate textures that were parked before the release, while the
    // others wait for Register.
    parked_.fill(false);
}

const std::string& TextureSet::PathOf(int id) const
{
    // Static, so that the reference returned for an id out of range outlives the call.
    static const std::string none;
    return id >= 0 && id < count_ ? paths_[static_cast<std::size_t>(id)] : none;
}

IDirect3DTexture9* TextureSet::TextureOf(int id) const
{
    return id >= 0 && id < count_ ? textures_[static_cast<std::size_t>(id)] : nullptr;
}

int RegisterTexture(const std::string& path)
{
    return g_globals.textureSet ? g_globals.textureSet->Register(path) : -1;
}
