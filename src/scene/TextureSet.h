// The per-device texture table: image paths registered under small integer ids that never change while the
// program runs. Each texture is created once per device; releasing the device's textures keeps the paths,
// and registering a path again creates its texture anew under the same id.
#pragma once

#include <array>
#include <string>
#include <vector>

class IDirect3DTexture9;
class TextureFont;

class TextureSet {
public:
    static constexpr int kMaxTextures = 100;

    // identity names the set in the trace lines (the application passes its render unit index).
    explicit TextureSet(int identity = 0);
    ~TextureSet();
    TextureSet(const TextureSet&) = delete;
    TextureSet& operator=(const TextureSet&) = delete;

    // Finds the path among the registered ones (exact, case-sensitive match, in id order) and returns its
    // id, creating the texture on the current device when its slot is empty. A new path gets the next id,
    // its texture is created and a trace line is written. A texture that fails to create leaves its slot
    // empty and the id valid. Returns -1 when all 100 ids are taken by other paths (nothing is stored).
    int Register(const std::string& path);

    // Between BeginBatch and EndBatch, Register answers ids as always but leaves creating the textures to
    // EndBatch, which decodes their files on worker threads and creates the textures on this (the device's)
    // thread in id order, each new path's trace line after its texture. Use it around the registrations of
    // a whole scene; nothing may bind or ask for a batched texture before EndBatch.
    void BeginBatch();
    void EndBatch();

    // Sets the texture of id on the given stage of the current device; an empty slot, or an id that was
    // never registered, unsets the stage's texture. A parked texture is created anew from its file first.
    void Bind(int stage, int id);

    // Releases the texture of id to give its memory back while nothing draws from it (a painting that only
    // its resampled picture is read from); the id stays, and the next Bind or Register of it creates the
    // texture anew from its file. Nothing for an empty slot or an id outside 0 .. Count() - 1.
    void Park(int id);
    bool IsParked(int id) const;

    // Releases every texture and empties its slot; the paths and ids stay.
    void ReleaseTextures();

    int Count() const { return count_; }
    int Identity() const { return identity_; }
    // The path registered under id (empty for an id outside 0 .. Count() - 1).
    const std::string& PathOf(int id) const;
    // The texture under id, or null (the set keeps ownership).
    IDirect3DTexture9* TextureOf(int id) const;

    // The device's text font, kept in the same per-device record; owned by the application.
    TextureFont* font = nullptr;

private:
    int identity_;
    int count_ = 0;
    std::array<IDirect3DTexture9*, kMaxTextures> textures_{};
    std::array<std::string, kMaxTextures> paths_;
    bool batching_ = false;
    std::array<bool, kMaxTextures> parked_{};
    struct Pending {
        int id;
        bool newPath; // its trace line is still to be written
    };
    std::vector<Pending> pending_;
    // Creates the texture of id, or leaves its slot empty when that fails (reported when `report`).
    void Create(int id, bool report);
    void ReportFailure(int id) const;
    void Trace(int id) const;
};

// Registers a path in the process-wide current texture set; -1 when there is none.
int RegisterTexture(const std::string& path);
