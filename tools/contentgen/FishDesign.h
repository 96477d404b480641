// FishDesign: everything the generator knows about one fish kind before it builds it: the body's side and
// top outline, its fins, how it swims, and how its skin and fins are painted.
//
// Lengths are in units of the fish's length (nose at s = 0, tip of the tail at s = 1) unless named otherwise.
// The side view has s growing toward the tail and z up; the model is built from it with the nose along +y,
// the back along +z and `length` model units from nose to tail (the saver draws fish at 0.06 of model size).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Image.h"
#include "Shapes.h"

// One station of the body outline: the top and bottom edge in the side view and the half width from above.
struct BodyStation {
    float s = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float halfWidth = 0.0f;
};

// Where a point of the skin lies, for the painters.
struct SkinPoint {
    float s = 0.0f;      // along the length
    float z = 0.0f;      // height in the side view
    float around = 0.0f; // -1 on the belly line, 0 on the flank, 1 on the back line (cosine of the angle)
    float height = 0.0f; // 0 at the bottom edge of the body, 1 at the top edge, at this station
};

enum class FinKind { Dorsal, Anal, Caudal, Pectoral, Pelvic };

// Where a point of a fin lies, for the painters.
struct FinPoint {
    FinKind kind = FinKind::Dorsal;
    float along = 0.0f; // 0 at the fin's first base point, 1 at its last (the rays' direction across)
    float out = 0.0f;   // 0 on the base, 1 on the outer edge
    Vec2 p;             // position in the fin's plane (the side view for median fins)
};

// A fin: a sheet between a base line and an outer edge, both polylines in the fin's plane, walked in the
// same direction. Median fins (dorsal, anal, caudal) lie in the side view; paired fins (pectoral, pelvic)
// lie in a plane of their own, with the base along its x axis, set onto the body at `attach`.
struct FinDesign {
    FinKind kind = FinKind::Dorsal;
    std::vector<Vec2> base;
    std::vector<Vec2> edge;
    int columns = 8; // cells along the base
    int rows = 4;    // cells from the base out
    // Paired fins: the point of the side view where the base's middle sits (on the flank), the angle the
    // fin's plane stands out from the body (radians, 0 flat against it), and how it tilts down.
    Vec2 attach;
    float spread = 0.6f;
    float droop = 0.3f;
    // Paired fins: beat amplitude (radians) per swimming cycle; long fins also wave from base to edge.
    float beat = 0.25f;
};

struct SwimStyle {
    float wavelength = 1.0f;      // of the body wave, in body lengths
    float headAmplitude = 0.015f; // sideways sway of the axis at the nose, in body lengths
    float tailAmplitude = 0.09f;  // at the tip of the tail
    float slip = 0.8f;            // swimming speed / wave speed: below 1, the wave runs a little faster
    int beatsPerCycle = 1;        // body waves in one animation cycle
    float turnBend = 0.9f;        // total bend of a turn, nose to tail (radians)
};

struct FishDesign {
    std::string name;  // the folder under data/fish
    float length = 10; // model units from nose to the tip of the tail
    std::vector<BodyStation> body;
    float bodyEnd = 0.8f; // where the body ends and the tail fin carries on
    float eyeS = 0.1f;    // the eye's centre in the side view
    float eyeZ = 0.02f;
    float eyeRadius = 0.03f;
    int spineBones = 6; // bones from the middle of the body to its end
    int tailBones = 1;  // bones along the tail fin
    std::vector<FinDesign> fins;
    SwimStyle swim;
    std::function<Color(const SkinPoint&)> skin;
    std::function<Color(const FinPoint&)> fin; // alpha is the fin's opacity there
    Color iris;
};

// The default fish kinds, each different in outline, size, colours and swimming.
std::vector<FishDesign> MakeFishDesigns();
// Guppy, the kind of the example fish archive (not installed with the default content).
FishDesign MakeExampleFishDesign();
// The kinds config.cfg first puts in the aquarium, by name.
std::vector<std::string> DefaultFishSelection();
