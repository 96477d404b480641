// The frame update: the aquarium moves on by the frame's time once per frame step, for all screens together.
#include "app/AquariumApp.h"
#include "common/Globals.h"
#include "scene/AquariumScene.h"
#include "scene/BubbleSystem.h"
#include "scene/Water.h"

namespace {

LightColour ToLight(const Colour& c)
{
    return {c[0], c[1], c[2], c[3]};
}

} // namespace

HRESULT AquariumApp::AdvanceFrame()
{
    // The first frame step drew and presented the first frame; the deferred audio starts with the next.
    if (audioStepsLeft_ > 0 && --audioStepsLeft_ == 0 && sound_ == nullptr && audioEnabled_) {
        StartAudio();
    }
    const float dt = FrameTime();
    drawMotion_ = dt;
    SeparatePairs(fish_);
    for (const std::unique_ptr<CFish>& fish : fish_) {
        fish->Update(dt);
    }

    ColourCycle::Palette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = ToLight(config_.cycleColours[i]);
    }
    LightColour held = ToLight(config_.heldColour);
    cycle_.Advance(dt, config_.colourLocked, held, config_.brightness, palette);
    config_.heldColour = {held.r, held.g, held.b, held.a};
    g_globals.lightColour = &cycle_.Colour();

    if (scene_ != nullptr) {
        scene_->UpdatePlanes(dt);
    }
    causticClock_ = AdvanceCausticClock(causticClock_, dt);
    if (water_ != nullptr) {
        water_->Update(dt);
    }
    if (bubbles_ != nullptr) {
        bubbles_->Update(dt);
    }
    return S_OK;
}
