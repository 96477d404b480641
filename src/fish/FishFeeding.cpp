// The fish's side of feeding and stroking: noticing food, the hunt with its eating, and being startled.
#include <cmath>

#include "common/Random.h"
#include "fish/Fish.h"
#include "fish/FoodStore.h"

void CFish::ConsiderFood(int chance)
{
    // The next look at the food comes 1.5 to about 6.5 s later, whether or not a hunt starts.
    foodCountdown = static_cast<float>((Rand() % 1000) * 0.005 + 1.5);
    // The second draw is taken only when there is food and no hunt is on, so chance 500 means
    // every other time on average and 1000 means certain.
    if (food->count > 0 && !hunting && Rand() % 1000 < chance) {
        hunting = true;
        float bestDifference = 123234.0f;
        int chosen = 0;
        for (int k = 0; k < food->count; ++k) {
            const FoodFlake& f = food->flakes[static_cast<std::size_t>(k)];
            const float dx = f.x - position.x;
            const float dy = f.y - position.y;
            const float dz = f.z - position.z;
            const float elevation = Angle(dy, std::sqrt(dx * dx + dz * dz));
            const float difference = std::fabs(pitch - elevation);
            // Angle counts, not distance: at pitch 10 a flake at elevation 15 beats a nearer one
            // at 40. Equal differences keep the lower index.
            if (difference < bestDifference) {
                bestDifference = difference;
                chosen = k;
            }
        }
        foodIndex = chosen;
        huntTime = 0.0f;
    }
}

void CFish::FoodStep(float dt)
{
    if (!hunting) {
        foodCountdown -= dt;
        if (foodCountdown <= 0.0f) {
            ConsiderFood(500);
        }
        if (!hunting) {
            return;
        }
    }
    // The hunt remembers only an index, and other fish may have eaten meanwhile, so it is checked
    // again on each step.
    if (foodIndex >= food->count) {
        hunting = false;
        foodIndex = 0;
        return;
    }
    const FoodFlake& f = food->flakes[static_cast<std::size_t>(foodIndex)];
    const float vx = f.x - position.x;
    const float vy = f.y - position.y;
    const float vz = f.z - position.z;
    const float dist = std::sqrt(vx * vx + vy * vy + vz * vz);
    // Eating returns at once, so the flake reference is not used after the removal. Past this
    // point dist is at least 0.3 and can be divided by.
    if (dist < 0.3f) {
        hunting = false;
        food->Remove(foodIndex);
        BehaviourSlot& climb = slots[kClimbing];
        climb.active = true;
        climb.suspended = false;
        climb.elapsed = 0.0f;
        climb.duration = 3.0f;
        // Value 0 makes the climbing slot level the fish off after the meal.
        climb.value = 0.0f;
        return;
    }
    const float s = vy / dist;
    const float h = std::sqrt(vx * vx + vz * vz);
    // A flake straight above or below has no horizontal direction: (0, 0), whose angle is 180.
    const float hx = h > 0.0f ? vx / h : 0.0f;
    const float hz = h > 0.0f ? vz / h : 0.0f;
    const float e = Angle(s, h);
    if (e > 65.0f) {
        hunting = false;
    } else {
        pitch = e;
    }
    const D3DXVECTOR3 d = Direction();
    const float u = std::sqrt(d.x * d.x + d.z * d.z);
    const float ux = u > 0.0f ? d.x / u : 0.0f;
    const float uz = u > 0.0f ? d.z / u : 0.0f;
    // The heading is not wrapped, so it is rebuilt from the direction, which drops whole turns
    // before it is blended with the target.
    const float current = Angle(-ux, uz);
    const float toward = 360.0f - Angle(hx, hz);
    huntTime += dt;
    if (huntTime < 0.5f) {
        // For the first half second the heading closes 2 * dt of the gap per frame: with dt 0.02,
        // 100 moves toward 150 by 2 degrees. After that it locks on.
        heading = (1.0f - 2.0f * dt) * current + 2.0f * dt * toward;
    } else {
        heading = toward;
    }
}

void CFish::Startle()
{
    const int r = Rand() % 1000;
    RestartSlot(r > 500 ? kTurning : kClimbing, true);
    slots[kTurning].value *= 3.0f;
    // The restart writes value and aux itself, so the overrides must follow it. With both at 3 the
    // ramp is flat and the speed stays at 3 until the slot runs out.
    RestartSlot(kSpeed, true);
    slots[kSpeed].value = 3.0f;
    slots[kSpeed].aux = 3.0f;
    speed = 3.0f;
}
