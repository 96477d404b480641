// The process-wide stores through which every fish file is loaded. Skeletons and animations are shared by
// name (exact, case-sensitive): fish of one kind use the same objects. Meshes are not shared: every request
// loads the file again into a new entry, so each fish skins its own copy, and the fish gives it back when it
// goes (else every content load would keep its fish's meshes for good). Entries' addresses stay valid until
// they are released or the store is destroyed, and the stores own every object they hold.
#pragma once

#include <deque>
#include <list>
#include <memory>
#include <string>

#include "fish/Animation.h"
#include "fish/Skeleton.h"
#include "fish/SkinnedMesh.h"

template <typename T> struct CResourceEntry {
    std::string name;
    std::unique_ptr<T> object;
    int useCount = 0; // 1 on loading, one more per later request; nothing else depends on it
};

using CSkeletonEntry = CResourceEntry<CSkeleton>;
using CAnimationEntry = CResourceEntry<CAnimation>;
using CMeshEntry = CResourceEntry<CSkinnedMesh>;

// A store that loads a name once and hands out the same entry for it afterwards.
template <typename T> class CNamedCache {
public:
    // The entry of `name`, loaded from the file of that name on the first request. Never null.
    CResourceEntry<T>* Get(const std::string& name)
    {
        for (CResourceEntry<T>& entry : entries_) {
            if (entry.name == name) {
                ++entry.useCount;
                return &entry;
            }
        }
        CResourceEntry<T>& entry = entries_.emplace_back();
        entry.name = name;
        entry.object = std::make_unique<T>();
        entry.object->Load(name);
        entry.useCount = 1;
        return &entry;
    }
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    std::deque<CResourceEntry<T>> entries_;
};

class CSkeletonCache : public CNamedCache<CSkeleton> {};
class CAnimationCache : public CNamedCache<CAnimation> {};

class CMeshList {
public:
    // Loads the mesh file into a new entry and returns it (never null).
    CMeshEntry* Load(const std::string& name);
    // Removes an entry Load returned, once nothing refers to its mesh any more.
    void Release(const CMeshEntry* entry);
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    std::list<CMeshEntry> entries_;
};

// The three stores of the process, made on first use and destroyed at program end.
struct FishStores {
    CSkeletonCache skeletons;
    CAnimationCache animations;
    CMeshList meshes;
};
FishStores& TheFishStores();
