/*
 * Connects camera components to the renderer: enabled cameras sit in a shared list, and a single
 * pass draws them in depth order. For each one the pass builds a view from the transform and lens,
 * an environment from the global render settings and a clear mode, then submits the renderers on
 * visible layers between BeginScene and EndScene. The screen conversions use the same view maths
 * at the current screen size. State digests read the same Environment() as drawing does.
 */
#include "engine/scene/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/StateDigest.h"
#include "engine/render/RenderPasses.h"
#include "engine/scene/RenderComponent.h"
#include "engine/scene/RenderSettings.h"

namespace engine {

// The scene pass: every enabled camera in draw order, each drawing every live renderer on a
// layer it sees.
struct CameraPass {
    static void Draw(FrameContext& ctx) {
        detail::SceneLists& lists = detail::Lists();
        for (Camera* cam : Camera::allCameras()) {
            ctx.renderer.BeginScene(cam->View(ctx.target), cam->Environment(), cam->RendererClearMode());
            for (RenderComponent* r : lists.renderers)
                if (cam->SeesLayer(r->gameObject().layer())) r->Draw(ctx.renderer);
            ctx.renderer.EndScene();
        }
    }
};

void Camera::OnEnable() {
    detail::SceneLists& lists = detail::Lists();
    // The first camera enabled registers the pass for all of them; OnDisable leaves it registered,
    // and with no cameras its loop does nothing.
    if (!lists.scenePass) lists.scenePass = RenderPasses::Add(0, &CameraPass::Draw);
    // A fresh serial on each enable puts a re-enabled camera after the others of equal depth.
    _serial = lists.nextCameraSerial++;
    detail::ListAdd(lists.cameras, this, _slot);
}

void Camera::OnDisable() {
    // The lambda gives the list code access to the private slot of whichever camera it has to
    // update.
    detail::ListRemove(detail::Lists().cameras, this, _slot, [](Camera* c) -> detail::ListSlot& { return c->_slot; });
}

// Returns one shared buffer that the next call, including one through main(), refills. Copy it if
// it must outlast that, and do not call either while looping over it.
const std::vector<Camera*>& Camera::allCameras() {
    detail::SceneLists& lists = detail::Lists();
    lists.cameraOrder.assign(lists.cameras.begin(), lists.cameras.end());
    std::sort(lists.cameraOrder.begin(), lists.cameraOrder.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        // std::sort is not stable, so the serial is needed to keep the order of equal depths
        // fixed.
        return a->_serial < b->_serial;
    });
    return lists.cameraOrder;
}

Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

CameraDesc Camera::Desc() const {
    CameraDesc d;
    d.position = transform().position();
    d.rotation = transform().rotation();
    d.projection = orthographic ? Projection::Orthographic : Projection::Perspective;
    d.fieldOfView = fieldOfView;
    d.orthographicSize = orthographicSize;
    d.nearClip = nearClipPlane;
    d.farClip = farClipPlane;
    return d;
}

CameraView Camera::View(IntSize size) const {
    // An empty target is treated as 1 x 1, so the view never gets a zero height to divide by.
    if (size.width <= 0 || size.height <= 0) size = {1, 1};
    return CameraView(Desc(), size);
}

CameraView Camera::View() const { return View(IntSize{pixelWidth(), pixelHeight()}); }

std::function<std::optional<CameraView>()> Camera::ViewSource() {
    // Captures a Ref instead of `this`, so the function may outlive the camera. The view is
    // rebuilt on each call and follows movement and screen size.
    return [camera = Ref<Camera>(this)]() -> std::optional<CameraView> {
        const Camera* c = camera.Get();
        if (!c || !c->isActiveAndEnabled()) return std::nullopt;
        return c->View();
    };
}

int Camera::pixelWidth() const { return Engine::Current().input().screenWidth(); }
int Camera::pixelHeight() const { return Engine::Current().input().screenHeight(); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight())); }

SceneEnvironment Camera::Environment() const {
    const RenderSettings& rs = RenderSettings::Current();
    SceneEnvironment env;
    if (const Light* sun = rs.ActiveLight()) {
        env.light = sun->Describe();
    } else {
        // With no active light the sun is switched off explicitly; ambient light still applies.
        env.light.intensity = 0.f;
        env.light.shadows = false;
    }
    env.ambientSky = rs.ambientSkyColor;
    env.ambientGround = rs.ambientGroundColor;
    env.fog = {rs.fog, rs.fogColor, rs.fogStartDistance, rs.fogEndDistance};
    env.shadowDistance = rs.shadowDistance;
    env.background = backgroundColor;
    // env.sky borrows the settings' material, so the environment must not be kept beyond it. In
    // other cases sky is not set here and the background colour stands in.
    if (clearFlags == CameraClearFlags::Skybox && rs.skybox && rs.skybox->shader == ShaderKind::Sky) env.sky = rs.skybox.get();
    return env;
}

ClearMode Camera::RendererClearMode() const {
    switch (clearFlags) {
    case CameraClearFlags::Skybox:
    // Both share one mode; what tells them apart is whether Environment() set a sky.
    case CameraClearFlags::SolidColor: return ClearMode::Background;
    case CameraClearFlags::Depth: return ClearMode::DepthOnly;
    case CameraClearFlags::Nothing: break;
    }
    return ClearMode::Nothing;
}

void Camera::DigestState(StateDigest& d) const {
    for (float f : {fieldOfView, nearClipPlane, farClipPlane, orthographicSize, depth}) d.Float(f);
    d.Flag(orthographic);
    d.Int(static_cast<int>(clearFlags));
    d.Int(cullingMask);
    // Built through Environment(), so the digest follows the active light and the sky choice, not
    // just this camera's own fields.
    const SceneEnvironment env = Environment();
    d.Vec(env.light.direction);
    d.Rgba(env.light.color);
    d.Float(env.light.intensity);
    d.Flag(env.light.shadows);
    d.Float(env.light.shadowStrength);
    d.Rgba(env.ambientSky);
    d.Rgba(env.ambientGround);
    d.Flag(env.fog.enabled);
    d.Rgba(env.fog.color);
    d.Float(env.fog.startDistance);
    d.Float(env.fog.endDistance);
    d.Rgba(env.background);
    if (env.sky) env.sky->Digest(d);
}

}  // namespace engine
