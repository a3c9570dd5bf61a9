#pragma once
// Darkens the sky as the rocket climbs: every colour a level names on the sky material moves
// from its ground colour to its colour at height, and the star field fades in over a band of
// heights, both recomputed every frame from the distance the rocket has covered.
//
// The cameras clear to the scene's sky material (RenderSettings::skybox), so the scene's
// render settings are the sky this handler shows and drives.
#include <memory>
#include <string_view>

#include "engine/scene/RenderComponent.h"
#include "game/common/Common.h"
#include "game/flight/SkyParameters.h"

namespace game {

class SkyboxHandler : public Behaviour {
public:
    Ref<RenderComponent> _starsPlane;  // the star field, set by the game scene's builder

    // Takes over the sky for a level (the level's view calls it when the level is prepared).
    // `source` names the asset the parameters came from, for the log.
    void Initialize(const SkyParameters& skyParameters, std::string_view source = {});
    // Stops every running sky routine; the colours stay as they were last set.
    void Stop() { StopAllRoutines(); }

    // `UpC` at the ground (and below), `downC` at `maxHeight` and above, linear in between.
    // A `maxHeight` of 0 is a step: `downC` from the ground up.
    static float Calculate(float UpC, float downC, float currDist, float maxHeight);
    // The same at the rocket's covered distance.
    static float Calculate(float UpC, float downC, float maxHeight);
    // Red, green and blue each by Calculate at the rocket's distance; `one`'s alpha.
    static Color CalculateColor(const Color& one, const Color& two, float maxHeight);
    // The distance the level's rocket has covered; 0 without one.
    static float CoveredDistance();
    // The stars' transparency at `distance`: a step at `stars.distance` for a band of no width.
    static float StarsAlpha(const StarsColorSettings& stars, float distance);

    // The sky material being driven: a copy of the level's, or the scene's own; none when
    // there was no sky material anywhere.
    const std::shared_ptr<Material>& CurrentMaterial() const { return _material; }

private:
    Routine ColorRoutine(SkyColorParameters entry);
    Routine StarsRoutine(StarsColorSettings stars);
    std::shared_ptr<Material> _material;
};

}  // namespace game
