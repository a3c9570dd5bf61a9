/*
 * Blends the sky's colours and the stars' transparency by the height the rocket has covered.
 * Initialize picks the material to drive, then starts one routine per named colour and one for the
 * stars. Each routine wakes every frame, reads CoveredDistance and writes its result through the
 * static Calculate functions. The colour routines share _material, so it has to be chosen before
 * they start.
 */
#include "game/flight/SkyboxHandler.h"

#include <algorithm>
#include <string>

#include "engine/scene/RenderSettings.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"

namespace game {

namespace {
std::string Where(std::string_view source) {
    return source.empty() ? std::string() : " in " + std::string(source);
}
}  // namespace

// For example, from 1 to 0 over a height of 200, a distance of 50 gives 0 + 1 * (1 - 0.25) = 0.75.
float SkyboxHandler::Calculate(float UpC, float downC, float currDist, float maxHeight) {
    // A height of 0 would divide by zero and turn the colour into NaN: the whole change then
    // happens at the ground.
    if (maxHeight == 0.f) return currDist >= 0.f ? downC : UpC;
    const float d = std::min(currDist, maxHeight);
    const float v = downC + (UpC - downC) * (1.f - d / maxHeight);
    // A negative distance makes the factor exceed 1; the clamp brings the value back to UpC. The
    // bounds are sorted because either end may be the larger.
    return Mathf::Clamp(v, std::min(UpC, downC), std::max(UpC, downC));
}

float SkyboxHandler::Calculate(float UpC, float downC, float maxHeight) {
    return Calculate(UpC, downC, CoveredDistance(), maxHeight);
}

Color SkyboxHandler::CalculateColor(const Color& one, const Color& two, float maxHeight) {
    const float d = CoveredDistance();
    return Color(Calculate(one.r, two.r, d, maxHeight), Calculate(one.g, two.g, d, maxHeight),
                 Calculate(one.b, two.b, d, maxHeight), one.a);
}

float SkyboxHandler::CoveredDistance() {
    RocketBase* rocket = LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr;
    RocketMovement* movement = rocket ? rocket->Movement() : nullptr;
    return movement ? movement->CoveredDistance() : 0.f;
}

float SkyboxHandler::StarsAlpha(const StarsColorSettings& stars, float distance) {
    // With a fade from height 100 to 300 and alpha from 0 to 1, height 150 is 50 into a band of
    // 200, so the alpha is 0.25.
    const float band = stars.distance - stars.startDistance;
    // A band of no width is a step at its height (clamping into it would leave nothing to step
    // over, so the height above the band's start is passed as it is).
    const float c = band == 0.f ? distance - stars.startDistance
                                : Mathf::Clamp(std::max(distance - stars.startDistance, 0.f), 0.f, band);
    return Calculate(stars.startColor.a, stars.endColor.a, c, band);
}

void SkyboxHandler::Initialize(const SkyParameters& skyParameters, std::string_view source) {
    if (!skyParameters.enabled) return;
    RenderSettings& scene = RenderSettings::Current();
    if (std::shared_ptr<Material> level = skyParameters.material.Get()) {
        // A copy, so that the routines' colour writes stay off the level's own material.
        _material = std::make_shared<Material>(*level);
        scene.skybox = _material;
    } else if (scene.skybox) {
        _material = scene.skybox;
    }
    // Routines of an earlier level read _material afresh each frame, so left running they would
    // write their colours onto the new one.
    StopAllRoutines();
    // Without a sky material there is nothing to colour; the stars have their own renderer.
    if (_material) {
        for (const SkyColorParameters& entry : skyParameters.colors) {
            if (entry.distance == 0.f)
                Log::Warning("sky colour \"" + entry.name + "\"" + Where(source) +
                             " has distance 0: it takes its end colour from the ground up");
            StartRoutine(ColorRoutine(entry));
        }
    } else if (!skyParameters.colors.empty()) {
        Log::Warning("no sky material to colour" + Where(source) + ": its sky colours are not shown");
    }
    const StarsColorSettings& stars = skyParameters.stars;
    if (stars.distance == stars.startDistance && stars.startColor.a != stars.endColor.a)
        Log::Warning("the stars' fade" + Where(source) + " has a band of no width: they switch at height " +
                     std::to_string(stars.distance));
    if (_starsPlane) StartRoutine(StarsRoutine(stars));
}

// The entry is taken by value: the routine lives on across frames, after the caller's parameters
// may have gone.
Routine SkyboxHandler::ColorRoutine(SkyColorParameters entry) {
    _material->SetColor(entry.name, entry.startColor);
    while (true) {
        if (_material) _material->SetColor(entry.name, CalculateColor(entry.startColor, entry.endColor, entry.distance));
        co_await NextFrame{};
    }
}

Routine SkyboxHandler::StarsRoutine(StarsColorSettings stars) {
    _starsPlane->material().SetMainColor(stars.startColor);
    // Tested again after every wait, so the routine ends once the star field is gone.
    while (_starsPlane) {
        Color c = stars.startColor;
        c.a = StarsAlpha(stars, CoveredDistance());
        _starsPlane->material().SetMainColor(c);
        co_await NextFrame{};
    }
}

}  // namespace game
