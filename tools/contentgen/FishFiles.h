// FishFiles: writes a fish kind's folder from its design: the skeleton fish.ob3, the swimming animation
// fish_swim.oa3, the turns left.oa3 and right.oa3, the skinned mesh fish.om3 (interleaved vertices, body and
// fins, with the collapse order for lower detail), fish.Material (the opaque body, the blended fins), the
// skin atlas skin.tga and the settings dialog's picture fish.bmp.
#pragma once

#include <string>

#include "FishDesign.h"
#include "FishModel.h"
#include "Image.h"

// Writes every file of the kind into `folder` (which must exist); false when one could not be written.
bool WriteFishFiles(const FishDesign& design, const std::string& folder);

// The skin atlas: body in the upper half, fins below (RGBA, alpha the fins' opacity).
Image PaintFishSkin(const FishDesign& design, const FishModel& model, int size);
// The kind seen from its side (nose to the right) in front of open water, for the settings dialog.
Image PaintFishPicture(const FishModel& model, const Image& skin, int width, int height);

// Material names of a kind: unique over all kinds, since every fish's materials share one library.
std::string FishBodyMaterial(const FishDesign& design);
std::string FishFinMaterial(const FishDesign& design);
