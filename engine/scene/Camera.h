#pragma once
// Camera: a behaviour that looks down its object's +z and draws the scene into the frame.
// Every enabled camera draws, lowest depth first, in the render pass at order 0; interfaces
// draw over them. Screen conversions use the current screen size (Input / Screen), pixels
// with the origin at the bottom left.
//
//   auto& cam = scene.Create("Main Camera").Add<Camera>();
//   cam.gameObject().tag = "MainCamera";
//   Ray ray = Camera::main()->ScreenPointToRay(Input::mousePosition());
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/CameraView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneLists.h"

namespace engine {

enum class CameraClearFlags {
    Skybox,      // the sky material of RenderSettings (its background colour when there is none)
    SolidColor,  // the camera's background colour
    Depth,       // keep the colours drawn so far (a camera drawn over another)
    Nothing,
};

class Camera : public Behaviour {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view's height in world units
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color::Hex(0x7ec8f0);
    float depth = 0.f;                  // lower depth draws first
    uint32_t cullingMask = 0xffffffffu;  // layers it sees: bit n for layer n

    // The enabled camera tagged "MainCamera" (the lowest depth among several), or null.
    static Camera* main();
    // Every enabled camera, in the order they draw (depth, then the order they were enabled).
    static const std::vector<Camera*>& allCameras();

    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    // The camera's maths for a viewport of `size` pixels (the screen's when not given).
    CameraDesc Desc() const;
    CameraView View(IntSize size) const;
    CameraView View() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Screen points: pixels, origin bottom left, z the distance in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const { return View().WorldToScreenPoint(world); }
    Vector3 ScreenToWorldPoint(const Vector3& screen) const { return View().ScreenToWorldPoint(screen); }
    Ray ScreenPointToRay(const Vector2& screen) const { return View().ScreenPointToRay(screen); }
    Ray ScreenPointToRay(const Vector3& screen) const { return ScreenPointToRay(Vector2{screen.x, screen.y}); }
    // Viewport points: 0-1 across the view.
    Vector3 WorldToViewportPoint(const Vector3& world) const { return View().WorldToViewportPoint(world); }
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const { return View().ViewportToWorldPoint(viewport); }

    // This camera as a view source for a world-space canvas's event camera: its view at the
    // screen size, or nothing once the camera is gone or switched off.
    std::function<std::optional<CameraView>()> ViewSource();

    // The environment (light, ambient, fog, sky) this camera draws its scene with.
    SceneEnvironment Environment() const;
    ClearMode RendererClearMode() const;

    // Its lens and what it clears to, and the light, fog and sky it draws with (the game
    // drives the sky's colours as the rocket climbs).
    void DigestState(StateDigest& d) const override;

private:
    friend struct CameraPass;
    void OnEnable() override;
    void OnDisable() override;
    detail::ListSlot _slot;
    uint64_t _serial = 0;
};

}  // namespace engine
