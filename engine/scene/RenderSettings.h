#pragma once
// The scene's light and atmosphere: one directional light (a Light behaviour; its object's +z
// is the way the light travels), ambient light from above and below, linear fog, and the sky
// material whose named colours the game drives ("_TopColor", "_HorizonColor", "_BottomColor",
// "_StarColor"; see Material.h). Settings belong to the running engine; scene builders set
// them, and they stay until changed.
//
//   auto sky = std::make_shared<Material>(ShaderKind::Sky);
//   sky->SetColor("_TopColor", Color::Hex(0x4aa8ff));
//   RenderSettings::Current().skybox = sky;
//   scene.Create("Sun").Add<Light>().transform().SetEulerAngles({50, -30, 0});
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneLists.h"

namespace engine {

class Light : public Behaviour {
public:
    Color color = DirectionalLight{}.color;
    float intensity = DirectionalLight{}.intensity;
    bool shadows = true;
    float shadowStrength = DirectionalLight{}.shadowStrength;  // 0: none, 1: shadowed parts get ambient only

    // The light as the renderer takes it: travelling along this object's +z.
    DirectionalLight Describe() const;

private:
    void OnEnable() override;
    void OnDisable() override;
    detail::ListSlot _slot;
};

struct RenderSettings {
    Color ambientSkyColor = SceneEnvironment{}.ambientSky;
    Color ambientGroundColor = SceneEnvironment{}.ambientGround;
    bool fog = false;
    Color fogColor = Fog{}.color;
    float fogStartDistance = Fog{}.startDistance;
    float fogEndDistance = Fog{}.endDistance;
    // A ShaderKind::Sky material drawn behind everything by cameras that clear to the sky.
    std::shared_ptr<Material> skybox;
    float shadowDistance = SceneEnvironment{}.shadowDistance;
    // The light that lights the scene; when empty, the first enabled Light.
    Ref<Light> sun;

    // The running engine's settings (fresh defaults for every new engine).
    static RenderSettings& Current();
    // The light in use: `sun` if set and enabled, else the first enabled light, else null.
    Light* ActiveLight() const;
};

}  // namespace engine
