// The fish resource stores.
#include "fish/ResourceCaches.h"

// Each request appends an entry to a list, whose nodes stay put, so the returned pointer survives
// later loads and the release of other entries.
CMeshEntry* CMeshList::Load(const std::string& name)
{
    CMeshEntry& entry = entries_.emplace_back();
    entry.name = name;
    entry.object = std::make_unique<CSkinnedMesh>();
    entry.object->Load(name);
    entry.useCount = 1;
    return &entry;
}

void CMeshList::Release(const CMeshEntry* entry)
{
    entries_.remove_if([entry](const CMeshEntry& e) { return &e == entry; });
}

FishStores& TheFishStores()
{
    static FishStores stores;
    return stores;
}
