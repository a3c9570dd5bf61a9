#pragma once
// The renderer's private state, shared by Renderer.cpp (frames, uploads, GL state),
// RenderScene.cpp (meshes, shadows, sky, lines, particles) and RenderUi.cpp (canvases).
// Every vector here is cleared, not freed, between frames: after the first frames the
// renderer allocates nothing.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace engine {

inline void PackColor(const Color& c, uint8_t out[4]) {
    out[0] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.r) * 255.f));
    out[1] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.g) * 255.f));
    out[2] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.b) * 255.f));
    out[3] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.a) * 255.f));
}

// A byte offset into the bound buffer, as GL's pointer-typed parameters want it.
inline void* Offset(size_t bytes) { return reinterpret_cast<void*>(bytes); }

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

struct MeshInstance {
    float model[12];   // rows of the 3x4 model matrix
    float normal[9];   // rows of the normal matrix
    float color[4];
    float extra[4];    // emission rgb, flags (1 faceted, 2 no shadows received)
};

struct ShadowInstance {
    float model[12];
};

struct LineVertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
};

struct ParticleInstance {
    float centreSize[4];
    uint8_t color[4];
    float rotation;  // radians
};

struct UiVertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
    float local[2];    // position relative to the rect's centre, element units
    float shape[4];    // half width, half height, radius, softness (text: threshold, softness)
    uint8_t mode[4];   // mode, fill method, fill origin, clockwise
    float fill;
};

// Uniform locations of one scene program.
struct SceneUniforms {
    GLint viewProj = -1, uvTransform = -1, shadowMatrix = -1, shadowParams = -1, lightDir = -1, lightColor = -1,
          ambientSky = -1, ambientGround = -1, cameraPos = -1, cameraForward = -1, fog = -1, fogColor = -1,
          cameraRight = -1, cameraUp = -1, tint = -1;
    void Find(const ShaderProgram& p);
};

struct Renderer::Impl {
    // Programs.
    ShaderProgram lit, unlit, shadow, sky, line, particle, ui;
    SceneUniforms litU, unlitU, lineU, particleU;
    GLint shadowViewProj = -1;
    GLint skyTop = -1, skyHorizon = -1, skyBottom = -1, skyShape = -1, skyStars = -1, skyStarGrid = -1,
          skyInverseViewProj = -1, skyCameraPos = -1;
    GLint uiViewProj = -1;

    // Fixed GPU objects.
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0, shadowInstanceVbo = 0;
    GLuint lineVao = 0, lineVbo = 0;
    GLuint particleVao = 0, quadVbo = 0, particleInstanceVbo = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    size_t uiIndexQuads = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 2048;
    std::shared_ptr<Texture> white, softCircle;

    // Frame.
    RenderTarget* target = nullptr;
    IntSize frameSize{1, 1};
    GLuint frameFbo = 0;
    RenderStats stats;

    // Scene.
    bool inScene = false;
    CameraView camera;
    SceneEnvironment env;
    ClearMode clear = ClearMode::Background;
    struct MeshItem {
        const Mesh* mesh;
        const Material* material;
        Matrix4 transform;
        Bounds bounds;  // world
        bool castShadows, receiveShadows, visible;
    };
    std::vector<MeshItem> meshItems;
    struct DrawRange {
        const Material* material;
        uint32_t first, count;
        float depth;
    };
    std::vector<LineVertex> lineVertices;
    std::vector<DrawRange> lines;
    std::vector<ParticleInstance> particleInstances;
    std::vector<DrawRange> particleDraws;
    enum class Kind : uint8_t { Mesh, Line, Particles };
    struct Transparent {
        Kind kind;
        uint32_t index;
        float depth;
        int queue;
    };
    std::vector<Transparent> transparent;
    std::vector<uint32_t> order;
    std::vector<MeshInstance> instances;
    std::vector<ShadowInstance> shadowInstances;
    std::vector<Vector3> worldPoints;
    std::vector<MeshVertex> uploadVertices;
    std::vector<uint32_t> uploadIndices;
    std::vector<uint32_t> shadowOrder;
    Matrix4 shadowMatrix{1.f};
    float shadowNormalBias = 0.f;  // the filter's reach in the world: the lookup leaves the surface by it
    float shadowFilterStep = 0.f;  // between the filter's taps, in shadow map coordinates
    bool shadowsThisScene = false;

    // Canvas.
    bool inCanvas = false;
    Matrix4 canvasViewProj{1.f};
    bool canvasDepthTest = false;
    std::vector<UiVertex> uiVertices;
    struct UiBatch {
        const Texture* image;  // null: not yet fixed (shapes and text fit any)
        const Texture* atlas;
        uint32_t firstQuad, quadCount;
    };
    std::vector<UiBatch> uiBatches;
    std::vector<PlacedGlyph> glyphs;

    // GL state cache.
    GLuint boundProgram = 0;
    int blendState = -1;
    int depthState = -1;
    int cullState = -1;

    // Renderer.cpp
    bool Init(std::string* error);
    void Shutdown();
    void UseProgram(const ShaderProgram& p);
    void SetBlend(BlendMode mode);
    void SetDepth(bool test, bool write);
    void SetCull(CullMode mode);
    void BindTexture(const Texture* texture, int unit, const Texture* fallback);
    void PrepareMesh(const Mesh& mesh);
    void EnsureUiIndices(size_t quads);

    // RenderScene.cpp
    void FlushScene();
    void RenderShadowMap();
    void DrawOpaque();
    void DrawSky();
    void DrawTransparent();
    void SetSceneUniforms(const ShaderProgram& p, const SceneUniforms& u, const Material* material, bool additive);
    void SetMaterialUniforms(const SceneUniforms& u, const Material* material, bool additive);
    void BindMeshInstances(const Mesh& mesh, uint32_t firstInstance);

    // RenderUi.cpp
    UiVertex* PushQuad(const Texture* image, const Texture* atlas);
    void FlushCanvas();
};

}  // namespace engine
