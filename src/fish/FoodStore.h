// Feeding and stroking: the food flakes that a click with the food tool drops at the pointer, which sink,
// sway and are drawn as point sprites until a fish eats them or they pass the scene's floor; and the stroke
// tool, which startles the fish nearest the pointer ray.
#pragma once

#include <array>

#include "fish/Fish.h"
#include "platform/D3DX.h"

struct FoodFlake {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float phase = 0.0f; // radians of the sway
};

class FoodStore {
public:
    static constexpr int kMaxFlakes = 15;

    // A food tool click at the pointer (px -400 .. 400 left to right, py -300 .. 300 bottom to top): up to
    // three flakes around the pointer ray's point at depth 7.5 (while fewer than 15 are in use), then every
    // fish is offered the food with chance 700 per mille.
    void Sprinkle(float px, float py, FishList& fish);
    // Once per frame from the frame render: sways and sinks the flakes by dt seconds, removes those below
    // the scene's floor, and draws the rest as point sprites with the food texture on the current device.
    void AnimateAndDraw(float dt);
    // Removes flake k: the last flake in use moves into its slot.
    void Remove(int k);

    int count = 0;
    std::array<FoodFlake, kMaxFlakes> flakes{};
    // The TextureSet id of the food image ("data/ss/karma.tga"), registered by the application; -1 binds
    // no texture.
    int foodTextureId = -1;
};

// The food store of the process, shared by the application and the fish.
FoodStore& TheFoodStore();

// A stroke tool click at the pointer: startles the fish whose depth-point of the pointer ray lies within
// 0.2 of it, the nearest such fish (the first of equally near ones); nobody when none is that close.
void Stroke(float px, float py, FishList& fish);

// The pointer ray of the fixed camera (eye at the origin looking along +z, up +y, the 60 degree
// perspective of aspect 1): origin and unnormalised direction with z = 1.
struct PointerRay {
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;
};
PointerRay MakePointerRay(float px, float py);

// The angle in degrees, 0 .. 360, of the vector (a, b) measured from the +b axis toward the +a axis;
// 180 for the zero vector.
float Angle(float a, float b);
