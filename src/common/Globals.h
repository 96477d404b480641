// The process-wide references of the aquarium, together in one place. The application keeps them current
// (the device and texture set of the screen being worked on, the loaded scene, the material library, the
// light colour of this frame, the application object itself); other subsystems read them. Nothing here owns
// what it points to: the owners are named beside each member. One thread uses them, so nothing is locked.
#pragma once

#include <array>

class IDirect3DDevice9;
class TextureSet;
class AquariumScene;
class MaterialLibrary;
class AquariumApp;

// Red, green, blue and alpha in 0..1.
struct LightColour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

// One of the light rays over the scene: its x offset in overlay units, length factor and phase in seconds.
struct LightRay {
    float x = 0.0f;
    float length = 0.0f;
    float phase = 0.0f;
};

struct Globals {
    static constexpr int kLightRays = 25;

    IDirect3DDevice9* device = nullptr;       // the current screen's device; owned by its render unit
    TextureSet* textureSet = nullptr;         // the current screen's texture set; owned by the application
    AquariumScene* scene = nullptr;           // the loaded scene; owned by the application
    MaterialLibrary* materials = nullptr;     // lives for the whole process once created
    const LightColour* lightColour = nullptr; // this frame's light colour; kept by the frame update
    AquariumApp* app = nullptr;               // the application object while one exists
    bool firstFrame = true;                   // until the first frame update of the process
    bool settingsSaved = false;               // saved once per process, after the first content load
    int buildTexturesCalls = 0;               // texture registrations of the process so far, for the trace
    bool firstMouseMove = true;               // until the first mouse move of the process
    int pointerWidth = 0;                     // the screen size the pointer mapping keeps from that move
    int pointerHeight = 0;
    bool lightRaysReady = false; // the rays get their places on the first draw of the process
    std::array<LightRay, kLightRays> lightRays{};
};

// The single instance.
inline Globals g_globals;
