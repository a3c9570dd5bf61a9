#pragma once
// Renderer: the rendering server the scene components are thin wrappers over. Each frame the
// engine begins a frame on a target (the window or an off-screen RenderTarget), submits the
// scene seen by a camera (meshes, lines, particles), then any number of canvases (UI items in
// submission order), and ends the frame. Submitted data is read when the scene or canvas ends,
// so everything submitted must stay alive until then; nothing else is kept between frames.
//
// Scene order: shadow map, opaque meshes (instanced, grouped by mesh and material state), the
// sky behind them, then transparent meshes, lines and particles back to front.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/CameraView.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace engine {

struct DirectionalLight {
    Vector3 direction = Vec::Normalized(Vector3{0.35f, -1.f, 0.55f});  // the way the light travels
    Color color = Color::Hex(0xfff4e6);
    float intensity = 0.55f;
    bool shadows = true;
    float shadowStrength = 0.75f;  // 0: no darkening, 1: shadowed areas get ambient only
};

struct Fog {
    bool enabled = false;
    Color color = Color::Hex(0xcfe6ff);
    float startDistance = 30.f;
    float endDistance = 120.f;
};

struct SceneEnvironment {
    DirectionalLight light;
    // Ambient light from above and from below, blended by each surface's facing.
    Color ambientSky = Color::Hex(0xa3a3b0);
    Color ambientGround = Color::Hex(0x7d7670);
    Fog fog;
    const Material* sky = nullptr;          // a ShaderKind::Sky material; none: `background`
    Color background = Color::Hex(0x7ec8f0);
    float shadowDistance = 40.f;            // shadows are cast this far in front of the camera
};

enum class ClearMode {
    Background,  // clear depth; colour from the sky (or the background colour)
    DepthOnly,   // draw over what the frame holds (a second camera)
    Nothing,
};

enum class LineTextureMode {
    Stretch,  // the texture spans the whole line once
    Tile,     // repeats once a world unit along the line (times the material's texture scale)
};

struct LineDraw {
    std::span<const Vector3> points;
    const Matrix4* transform = nullptr;  // points are local to it; none: world points
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    const Material* material = nullptr;  // colour and texture; none: plain white, alpha blended
    LineTextureMode textureMode = LineTextureMode::Stretch;
    bool loop = false;
};

struct ParticleVertex {
    Vector3 position{0.f};
    float size = 1.f;
    Color color = Color::White();
    float rotation = 0.f;  // degrees, about the view axis
};

struct ParticleDraw {
    std::span<const ParticleVertex> particles;
    const Matrix4* transform = nullptr;  // positions are local to it; none: world positions
    const Material* material = nullptr;  // its blend mode picks additive or alpha; none: soft white, additive
};

// Panels and buttons: rounded corners, an optional darker lower edge (a button's depth), and a
// soft edge for shadows.
struct UiRectStyle {
    float cornerRadius = 0.f;
    float lowerEdge = 0.f;                 // height of the darker band below the face
    Color lowerEdgeColor = Color::Clear();  // alpha 0: the face colour darkened
    float softness = 0.f;                  // blur width of the edge (drop shadows)
};

enum class FillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

// Origins as the usual engine numbers them. Horizontal: 0 left, 1 right. Vertical: 0 bottom,
// 1 top. Radial 90: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right. Radial 180:
// 0 bottom, 1 left, 2 top, 3 right. Radial 360: 0 bottom, 1 right, 2 top, 3 left.
struct ImageFill {
    FillMethod method = FillMethod::None;
    int origin = 0;
    float amount = 1.f;
    bool clockwise = true;
};

struct TextStyle : TextLayoutOptions {
    Color color = Color::Black();
    float outlineWidth = 0.f;              // element units
    Color outlineColor = Color::Black();
    Vector2 shadowOffset{0.f, 0.f};        // element units; a zero offset and clear colour: none
    Color shadowColor = Color::Clear();
    float shadowSoftness = 0.f;            // 0-1
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshesDrawn = 0;    // submitted meshes that passed culling
    int meshesCulled = 0;
};

// Canvas scaling as in "scale with screen size": design units to screen pixels, matching the
// width (0), the height (1) or a logarithmic blend of both.
float CanvasScale(IntSize screen, Vector2 designSize = {1080.f, 1920.f}, float matchWidthOrHeight = 0.5f);

class Renderer {
public:
    // Needs a current GL ES 3 context (Platform::EnsureGraphics). Null with `error` on failure.
    // Destroy it before the platform that owns the context. Meshes, textures and fonts may
    // outlive it: their GPU copies are then simply forgotten (and remade by a new renderer).
    static std::unique_ptr<Renderer> Create(std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // `target` null draws into the window's framebuffer of `windowSize` drawable pixels
    // (headless there is no window worth drawing to: always pass a target).
    void BeginFrame(RenderTarget* target, IntSize windowSize = {}, Color clear = Color::Black());
    IntSize FrameSize() const;
    // Resolves an off-screen target's multisampling; the caller presents the window.
    void EndFrame();

    void BeginScene(const CameraView& camera, const SceneEnvironment& environment,
                    ClearMode clear = ClearMode::Background);
    void DrawMesh(const Mesh& mesh, const Material& material, const Matrix4& transform, bool castShadows = true,
                  bool receiveShadows = true);
    void DrawLine(const LineDraw& line);
    void DrawParticles(const ParticleDraw& particles);
    void EndScene();

    // A canvas whose element transforms map into the space `viewProjection` projects: a world
    // canvas passes its camera's, with depth testing against the scene.
    void BeginCanvas(const Matrix4& viewProjection, bool depthTest = false);
    // The screen overlay: element transforms in canvas units, `unitsToPixels` apart (see
    // CanvasScale), origin at the bottom left of the frame.
    void BeginScreenCanvas(float unitsToPixels = 1.f);
    // Every UI call takes the element's transform (element space to canvas space) and a rect in
    // element space. Drawn in call order.
    void DrawRect(const Matrix4& transform, const Rect& rect, const Color& color, const UiRectStyle& style = {});
    void DrawImage(const Matrix4& transform, const Rect& rect, const Texture* texture, const Color& tint,
                   const ImageFill& fill = {}, float cornerRadius = 0.f, const Rect& uv = {0.f, 0.f, 1.f, 1.f});
    // Returns the text size used (smaller than asked when best fit shrank it).
    float DrawText(const Matrix4& transform, const Rect& rect, const Font& font, std::string_view text,
                   const TextStyle& style);
    void EndCanvas();

    const RenderStats& Stats() const;  // of the current (or last) frame

    struct Impl;

private:
    Renderer();
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
