// SceneArchive: packs a scene folder into a ".scene" archive for the installation feature: a ZIP whose
// first entry is the folder itself (stored), followed by the folder's files (deflated) in name order. The
// installer treats stored entries as folders, so every file is deflated, however small. Entries carry a
// fixed date, so the archive is the same on every run.
#pragma once

#include <string>

// Packs `folder` (a directory whose name becomes the entry folder) into `archivePath`; false on failure.
bool WriteSceneArchive(const std::string& folder, const std::string& archivePath);
