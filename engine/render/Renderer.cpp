// Renderer: creation, frames, uploads of meshes and textures, and the GL state cache.
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/GpuContext.h"
#include "engine/render/RendererInternal.h"
#include "engine/render/ShaderSources.h"

namespace engine {

namespace {

GLint GlWrap(TextureWrap w) {
    switch (w) {
    case TextureWrap::Repeat: return GL_REPEAT;
    case TextureWrap::Mirror: return GL_MIRRORED_REPEAT;
    case TextureWrap::Clamp: break;
    }
    return GL_CLAMP_TO_EDGE;
}

}  // namespace

// Blends the width and height ratios as logarithms, so doubling and halving cancel out. A 1080 x
// 1920 screen with a 540 x 3840 design has ratios 2 and 0.5; at match 0.5 the logs 1 and -1
// average to 0, giving scale 1, where a plain average would give 1.25. Match 0 follows the width
// and 1 the height. Sizes that are not positive return 1, as they have no logarithm to use.
float CanvasScale(IntSize screen, Vector2 design, float match) {
    if (screen.width <= 0 || screen.height <= 0 || design.x <= 0.f || design.y <= 0.f) return 1.f;
    float w = std::log2(screen.width / design.x), h = std::log2(screen.height / design.y);
    return std::exp2(Mathf::LerpUnclamped(w, h, Mathf::Clamp01(match)));
}

// Uniform locations belong to one linked program, so each scene program fills its own copy, even
// where names and shader sources are shared.
void SceneUniforms::Find(const ShaderProgram& p) {
    viewProj = p.Location("uViewProj");
    uvTransform = p.Location("uUvTransform");
    shadowMatrix = p.Location("uShadowMatrix");
    shadowParams = p.Location("uShadowParams");
    lightDir = p.Location("uLightDir");
    lightColor = p.Location("uLightColor");
    ambientSky = p.Location("uAmbientSky");
    ambientGround = p.Location("uAmbientGround");
    cameraPos = p.Location("uCameraPos");
    cameraForward = p.Location("uCameraForward");
    fog = p.Location("uFog");
    fogColor = p.Location("uFogColor");
    cameraRight = p.Location("uCameraRight");
    cameraUp = p.Location("uCameraUp");
    tint = p.Location("uTint");
}

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}

Renderer::~Renderer() { _impl->Shutdown(); }

std::unique_ptr<Renderer> Renderer::Create(std::string* error) {
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->_impl->Init(error)) return nullptr;
    return r;
}

// Checks the context, builds the programs, then creates the buffers, vertex layouts, shadow map
// and built-in textures. A wrong context or a failed program ends it with false; a failed shadow
// map does not.
bool Renderer::Impl::Init(std::string* error) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // ES version strings start with this prefix, so 3.0 and 3.2 both pass, while desktop GL
    // strings start with a number and fail. The string is null when no context is current, hence
    // the check before the compare.
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        if (error) *error = std::string("the renderer needs an OpenGL ES 3 context, got ") + (version ? version : "none");
        return false;
    }
    // The generation starts before GL objects are made, since BindTexture and PrepareMesh use it
    // to tell live names from stale ones. If a program fails to build, it is ended again below.
    gpu::BeginGeneration();
    bool ok = lit.Build("lit", shaders::kMeshVertex, shaders::kLitFragment, error) &&
              unlit.Build("unlit", shaders::kMeshVertex, shaders::kUnlitFragment, error) &&
              shadow.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error) &&
              sky.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error) &&
              line.Build("line", shaders::kLineVertex, shaders::kUnlitFragment, error) &&
              particle.Build("particle", shaders::kParticleVertex, shaders::kUnlitFragment, error) &&
              ui.Build("ui", shaders::kUiVertex, shaders::kUiFragment, error);
    if (!ok) {
        gpu::EndGeneration();
        return false;
    }
    litU.Find(lit);
    unlitU.Find(unlit);
    lineU.Find(line);
    particleU.Find(particle);
    // Texture units are fixed here once: unit 0 holds the colour texture and unit 1 the shadow
    // map, or the glyph atlas for the UI. Calls to BindTexture have to use the same numbers.
    for (const ShaderProgram* p : {&lit, &unlit, &line, &particle}) p->SetSampler("uTexture", 0);
    lit.SetSampler("uShadowMap", 1);
    shadowViewProj = shadow.Location("uViewProj");
    skyTop = sky.Location("uTop");
    skyHorizon = sky.Location("uHorizon");
    skyBottom = sky.Location("uBottom");
    skyShape = sky.Location("uShape");
    skyStars = sky.Location("uStars");
    skyStarGrid = sky.Location("uStarGrid");
    skyInverseViewProj = sky.Location("uInverseViewProj");
    skyCameraPos = sky.Location("uCameraPos");
    uiViewProj = ui.Location("uViewProj");
    ui.SetSampler("uTexture", 0);
    ui.SetSampler("uAtlas", 1);
    glUseProgram(0);

    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &shadowInstanceVbo);

    // Lines: one dynamic buffer of ribbon vertices.
    glGenVertexArrays(1, &lineVao);
    glGenBuffers(1, &lineVbo);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glEnableVertexAttribArray(shaders::kPosition);
    glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), Offset(0));
    glEnableVertexAttribArray(shaders::kUv);
    // LineVertex is read as three position floats, two uv floats and four colour bytes, so uv
    // starts at byte 12 and colour at byte 20. A change to the struct must be matched here.
    glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, sizeof(LineVertex), Offset(12));
    glEnableVertexAttribArray(shaders::kColor);
    glVertexAttribPointer(shaders::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex), Offset(20));

    // Particles: a unit quad drawn once per particle instance.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &quadVbo);
    glGenBuffers(1, &particleInstanceVbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, Offset(0));
    glBindBuffer(GL_ARRAY_BUFFER, particleInstanceVbo);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), Offset(0));
    // Divisor 1 moves an attribute on once per particle instead of once per vertex. Attribute 0
    // has no divisor, so every particle runs through the same four corners.
    glVertexAttribDivisor(4, 1);
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleInstance), Offset(16));
    glVertexAttribDivisor(5, 1);
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), Offset(20));
    glVertexAttribDivisor(6, 1);

    // UI: quads of four vertices over a shared index buffer.
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glGenBuffers(1, &uiIbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // The vertex array remembers its index buffer, so this must happen while uiVao is bound.
    // EnsureUiIndices relies on it and binds only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    const GLsizei s = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, Offset(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, s, Offset(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, Offset(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, s, Offset(offsetof(UiVertex, local)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, s, Offset(offsetof(UiVertex, shape)));
    glEnableVertexAttribArray(5);
    // The mode bytes are not normalised: a 3 reaches the shader as 3.0. The colour bytes above
    // are, so 255 arrives as 1.0.
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_FALSE, s, Offset(offsetof(UiVertex, mode)));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, s, Offset(offsetof(UiVertex, fill)));
    glBindVertexArray(0);
    EnsureUiIndices(1024);

    // The shadow map: a depth texture read through hardware comparison (filtered = PCF).
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, shadowSize, shadowSize);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling now returns the result of a comparison, not a depth: 1 where the reference is no
    // farther than the stored depth, 0 where something nearer was recorded. Linear filtering
    // blends neighbouring results, which softens the shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    GLenum none = GL_NONE;
    // This framebuffer has depth only, so colour output and reading are switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("Shadow map framebuffer incomplete; drawing without shadows");
        // Losing shadows is not fatal. The framebuffer is deleted and its name set to 0, which
        // Shutdown also checks; the depth texture stays until then.
        glDeleteFramebuffers(1, &shadowFbo);
        shadowFbo = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // White stands in for a missing texture, because multiplying by it leaves the colour
    // unchanged.
    white = std::make_shared<Texture>(1, 1, TextureFormat::RGBA8, Color::White());
    softCircle = Textures::SoftCircle(64);
    // GL takes counter-clockwise as the front by default. Without this, back-face culling in
    // SetCull would remove the sides meant to be seen.
    glFrontFace(GL_CW);  // our meshes wind clockwise seen from the front
    return true;
}

void Renderer::Impl::Shutdown() {
    // With no generation running there are no live names to delete. Names that are still 0 are
    // ignored by GL, so this also copes with objects that were not created.
    if (!gpu::CurrentGeneration()) return;
    GLuint vaos[4] = {emptyVao, lineVao, particleVao, uiVao};
    glDeleteVertexArrays(4, vaos);
    GLuint buffers[7] = {instanceVbo, shadowInstanceVbo, lineVbo, quadVbo, particleInstanceVbo, uiVbo, uiIbo};
    glDeleteBuffers(7, buffers);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTexture);
    for (ShaderProgram* p : {&lit, &unlit, &shadow, &sky, &line, &particle, &ui}) p->Release();
    // The two built-in textures delete their GL names while the generation is still live.
    white.reset();
    softCircle.reset();
    gpu::EndGeneration();
}

// Grows the shared index buffer to cover at least this many quads and does nothing if it already
// does. The pattern is the same for every quad, so it is rewritten only on growth. Growth at least
// doubles: from 1024, a need for 1500 gives 2048, and a need for 5000 gives 5000.
void Renderer::Impl::EnsureUiIndices(size_t quads) {
    if (quads <= uiIndexQuads) return;
    size_t n = std::max(quads, uiIndexQuads * 2);
    std::vector<uint32_t> indices(n * 6);
    for (size_t q = 0; q < n; ++q) {
        auto b = static_cast<uint32_t>(q * 4);
        // Corners go bottom-left, bottom-right, top-right, top-left: clockwise on screen.
        uint32_t* i = &indices[q * 6];
        // Two triangles share the diagonal from bottom-left to top-right. For the second quad b is
        // 4, so the indices are 4, 7, 6 and 4, 6, 5.
        i[0] = b; i[1] = b + 3; i[2] = b + 2; i[3] = b; i[4] = b + 2; i[5] = b + 1;
    }
    // Binding the vertex array also brings back its index buffer, which is what the upload writes
    // to.
    glBindVertexArray(uiVao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    uiIndexQuads = n;
}

// Skips the GL call when the program is already in use. Code that calls glUseProgram directly must
// keep boundProgram in step, or a needed switch may be skipped.
void Renderer::Impl::UseProgram(const ShaderProgram& p) {
    if (boundProgram == p.Id()) return;
    glUseProgram(p.Id());
    boundProgram = p.Id();
}

void Renderer::Impl::SetBlend(BlendMode mode) {
    int state = static_cast<int>(mode);
    if (state == blendState) return;
    blendState = state;
    if (mode == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    // In Alpha mode, a source alpha of 0.5 over a destination of 1 gives 0.5 + 1 x 0.5 = 1. Modes
    // other than Opaque and Alpha add the source colour, scaled by its alpha, and leave the
    // destination alpha alone.
    glEnable(GL_BLEND);
    // Destination alpha is kept at 1 so captures stay opaque.
    if (mode == BlendMode::Alpha) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
}

void Renderer::Impl::SetDepth(bool test, bool write) {
    // Both flags are packed into one number: test is bit 1 and write is bit 2, so testing without
    // writing is 1. BeginFrame stores -1, which equals none of these and forces the next call
    // through.
    int state = (test ? 1 : 0) | (write ? 2 : 0);
    if (state == depthState) return;
    depthState = state;
    if (test) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    // GL writes no depth while the depth test is disabled, so write has an effect only together
    // with test.
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void Renderer::Impl::SetCull(CullMode mode) {
    int state = static_cast<int>(mode);
    if (state == cullState) return;
    cullState = state;
    if (mode == CullMode::Back) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

// Binds a texture to a unit, first bringing its GL copy up to date: created if missing in this
// context, uploaded if the version changed, and its sampling settings refreshed if they differ.
// The fallback must not be null when the texture is.
void Renderer::Impl::BindTexture(const Texture* texture, int unit, const Texture* fallback) {
    const Texture& t = texture ? *texture : *fallback;
    Texture::GpuTexture& g = t.Gpu();
    glActiveTexture(GL_TEXTURE0 + unit);
    // The old name went away with its context, so the record is reset without deleting anything. A
    // filter of -1 matches no real filter, which forces the sampling settings to be set on the new
    // name.
    if (!gpu::IsLive(g.generation)) {
        g = {};
        g.generation = gpu::CurrentGeneration();
        glGenTextures(1, &g.id);
        g.version = 0;
        g.filter = static_cast<TextureFilter>(-1);
    }
    glBindTexture(GL_TEXTURE_2D, g.id);
    const bool rgba = t.Format() == TextureFormat::RGBA8;
    bool uploaded = false;
    if (g.version != t.Version()) {
        // Rows are tightly packed. GL's default alignment of 4 would expect a 5-pixel R8 row to
        // take 8 bytes and skew the image.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A new size needs new storage; at the same size the pixels are overwritten in place.
        if (g.width != t.Width() || g.height != t.Height()) {
            glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, t.Width(), t.Height(), 0, rgba ? GL_RGBA : GL_RED,
                         GL_UNSIGNED_BYTE, t.Pixels().data());
            g.width = t.Width();
            g.height = t.Height();
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.Width(), t.Height(), rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE,
                            t.Pixels().data());
        }
        g.version = t.Version();
        uploaded = true;
    }
    // Wrap and filter are compared on every bind, apart from the version, so changing them costs
    // no pixel upload. An upload also comes through here, because its mipmaps have to be rebuilt
    // from the new pixels.
    if (uploaded || g.wrap != t.wrap || g.filter != t.filter) {
        const GLint wrap = GlWrap(t.wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        GLint mag = t.filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR;
        GLint min = t.filter == TextureFilter::Point      ? GL_NEAREST
                    : t.filter == TextureFilter::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                           : GL_LINEAR;
        // Only Trilinear reads smaller levels, so only it pays for them. Its minification filter
        // would leave the texture incomplete without a full set.
        if (t.filter == TextureFilter::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        g.wrap = t.wrap;
        g.filter = t.filter;
    }
}

// Brings a mesh's GL buffers up to date before it is drawn. Layouts are set once per context
// generation, while vertices and indices are sent again only when the mesh's version changes.
void Renderer::Impl::PrepareMesh(const Mesh& mesh) {
    Mesh::GpuBuffers& g = mesh.Gpu();
    if (!gpu::IsLive(g.generation)) {
        g = {};
        g.generation = gpu::CurrentGeneration();
        glGenVertexArrays(1, &g.vao);
        glGenVertexArrays(1, &g.shadowVao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        const GLsizei s = sizeof(MeshVertex);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glEnableVertexAttribArray(shaders::kPosition);
        glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, s, Offset(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(shaders::kNormal);
        glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, s, Offset(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(shaders::kUv);
        glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, s, Offset(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(shaders::kColor);
        glVertexAttribPointer(shaders::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, Offset(offsetof(MeshVertex, color)));
        // The per-instance attributes are only switched on here. No buffer is attached to them
        // yet, so an instance buffer has to be pointed at before drawing.
        for (GLuint a = shaders::kModel0; a <= shaders::kInstanceExtra; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        // The shadow pass reads just the position and three model attributes, so it gets a smaller
        // layout over the same vertex and index buffers.
        glBindVertexArray(g.shadowVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glEnableVertexAttribArray(shaders::kPosition);
        glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, s, Offset(offsetof(MeshVertex, position)));
        for (GLuint a = shaders::kModel0; a < shaders::kModel0 + 3; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    if (g.version == mesh.Version()) return;
    g.version = mesh.Version();

    const auto& pos = mesh.Vertices();
    const auto& nrm = mesh.Normals();
    const auto& uv = mesh.Uv();
    const auto& col = mesh.Colors();
    // The scratch vectors are kept between uploads, so their memory is reused.
    std::vector<MeshVertex>& verts = uploadVertices;
    verts.resize(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        MeshVertex& v = verts[i];
        std::memcpy(v.position, &pos[i], 12);
        // Normals, uvs and colours may be shorter than the positions. Missing entries become an
        // upward normal, uv 0 and white, and extra ones are ignored.
        const Vector3 n = i < nrm.size() ? nrm[i] : Vector3{0.f, 1.f, 0.f};
        std::memcpy(v.normal, &n, 12);
        const Vector2 t = i < uv.size() ? uv[i] : Vector2{0.f};
        std::memcpy(v.uv, &t, 8);
        PackColor(i < col.size() ? col[i] : Color::White(), v.color);
    }
    // Indices that point past the vertices would read out of bounds on some drivers: drop
    // whole triangles that do.
    const auto& tri = mesh.Triangles();
    std::vector<uint32_t>& indices = uploadIndices;
    indices.clear();
    // Only complete triples are read, so 7 indices give two triangles and the last index is
    // dropped. In a mesh of 4 vertices, a triangle 0, 1, 4 is left out because the highest valid
    // index is 3.
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        if (tri[i] < pos.size() && tri[i + 1] < pos.size() && tri[i + 2] < pos.size())
            indices.insert(indices.end(), {tri[i], tri[i + 1], tri[i + 2]});
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(),
                 GL_DYNAMIC_DRAW);
    // The index buffer is reached through the vertex array, so g.vao must be bound for this
    // upload. The shadow layout shares that buffer and needs no second one.
    glBindVertexArray(g.vao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
    // Counts the indices that were kept, which can be fewer than the mesh holds.
    g.indexCount = static_cast<int>(indices.size());
}

// Picks where the frame goes and clears it. A null or invalid target falls back to the window's
// framebuffer and size.
void Renderer::BeginFrame(RenderTarget* target, IntSize windowSize, Color clear) {
    Impl& r = *_impl;
    r.stats = {};
    r.target = target && target->Valid() ? target : nullptr;
    r.frameSize = r.target ? r.target->Size() : windowSize;
    // A minimised window can report size 0, and the projection in BeginScreenCanvas would then
    // divide by zero.
    if (r.frameSize.width <= 0 || r.frameSize.height <= 0) r.frameSize = {1, 1};
    r.frameFbo = r.target ? r.target->DrawFramebuffer() : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, r.frameFbo);
    glViewport(0, 0, r.frameSize.width, r.frameSize.height);
    // glClear obeys the depth mask, and a canvas leaves depth writing off, so without this line
    // the old depth would survive. The mask is changed behind SetDepth's back, so its cached state
    // is then made unknown.
    glDepthMask(GL_TRUE);
    r.depthState = -1;
    // The clear colour's own alpha is ignored: starting at 1 is what lets SetBlend keep captures
    // opaque.
    glClearColor(clear.r, clear.g, clear.b, 1.f);
    glClearDepthf(1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

IntSize Renderer::FrameSize() const { return _impl->frameSize; }

void Renderer::EndFrame() {
    Impl& r = *_impl;
    // Open work is ended first, because queued canvas quads are drawn only in EndCanvas. Resolving
    // earlier would leave them out of the readable image.
    if (r.inScene) EndScene();
    if (r.inCanvas) EndCanvas();
    if (r.target) r.target->Resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        // The counter is static, so at most five warnings are logged over the whole run, not per
        // frame. An error repeated every frame would otherwise flood the log.
        static int reported = 0;
        if (reported++ < 5) Log::Warning("GL error " + std::to_string(err) + " during the frame");
    }
    r.target = nullptr;
}

const RenderStats& Renderer::Stats() const { return _impl->stats; }

}  // namespace engine
