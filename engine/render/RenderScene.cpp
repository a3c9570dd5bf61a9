// The scene half of the renderer: culling, instancing, the shadow map, the sky, and the
// transparent queue (meshes, line ribbons and particle quads sorted back to front).
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/render/RendererInternal.h"
#include "engine/render/ShaderSources.h"

namespace engine {

namespace {

// The width, in world units, over which a shadow's edge fades.
constexpr float kShadowSoftness = 0.06f;

// A negative location means the program has no such uniform, so the call is skipped. The value
// goes to the program in use, so UseProgram must come first. Alpha is not sent.
void Uniform(GLint loc, const Color& c) {
    if (loc >= 0) glUniform3f(loc, c.r, c.g, c.b);
}
void Uniform(GLint loc, const Vector3& v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}
void Uniform(GLint loc, const Matrix4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}

// Opaque meshes are grouped by everything that needs a GL state change, then by mesh, so
// each run of equal keys is one instanced draw.
bool SameBatch(const Material& a, const Material& b) {
    // These fields must match those BatchOrder compares before the mesh; otherwise equal batches
    // could end up apart in the sorted list and cost extra draws. Colour, emission and the flat
    // flag are left out because they travel per instance, so materials that differ only in them
    // share a draw.
    return a.shader == b.shader && a.cull == b.cull && a.texture == b.texture && a.textureScale == b.textureScale &&
           a.textureOffset == b.textureOffset;
}

// Meshes and textures rank by their serials, not their addresses, so every run draws in the
// same order. Negative, zero or positive, as a sorts before, with or after b.
uint64_t SerialOf(const std::shared_ptr<Texture>& t) { return t ? t->Serial() : 0; }

template <typename T>
int Compare(const T& x, const T& y) {
    return x < y ? -1 : (y < x ? 1 : 0);
}

// The first field that differs decides, and the mesh comes last. A material without a texture
// ranks as serial 0, so against a texture of serial 7 it compares as -1 and sorts first.
int BatchOrder(const Material& a, const Mesh& ma, const Material& b, const Mesh& mb) {
    if (a.shader != b.shader) return Compare(a.shader, b.shader);
    if (a.cull != b.cull) return Compare(a.cull, b.cull);
    if (a.texture != b.texture) return Compare(SerialOf(a.texture), SerialOf(b.texture));
    if (a.textureScale != b.textureScale)
        return Compare(std::tie(a.textureScale.x, a.textureScale.y), std::tie(b.textureScale.x, b.textureScale.y));
    if (a.textureOffset != b.textureOffset)
        return Compare(std::tie(a.textureOffset.x, a.textureOffset.y), std::tie(b.textureOffset.x, b.textureOffset.y));
    return Compare(ma.Serial(), mb.Serial());
}

void FillInstance(MeshInstance& out, const Matrix4& m, const Material& mat, bool receiveShadows) {
    for (int row = 0; row < 3; ++row) {
        // glm indexes by column first, so this writes three rows of four. The translation lands in
        // elements 3, 7 and 11, and the fourth row, constant for an affine transform, is not
        // stored.
        for (int col = 0; col < 4; ++col) out.model[row * 4 + col] = m[col][row];
    }
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a scale
    // of (2,1,1) turns into (0.5,1,1) for normals. The transform must be invertible for this to
    // give usable values.
    const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) out.normal[row * 3 + col] = n[col][row];
    }
    const Color c = mat.GetColor("_Color");
    out.color[0] = c.r;
    out.color[1] = c.g;
    out.color[2] = c.b;
    out.color[3] = c.a;
    const Color e = mat.GetColor("_EmissionColor", Color::Clear());
    out.extra[0] = e.r;
    out.extra[1] = e.g;
    out.extra[2] = e.b;
    // Two flags share one float: 1 for flat and 2 for not receiving shadows, so a flat mesh that
    // ignores shadows stores 3.
    out.extra[3] = (mat.GetFloat("_Flat") > 0.5f ? 1.f : 0.f) + (receiveShadows ? 0.f : 2.f);
}

}  // namespace

void Renderer::BeginScene(const CameraView& camera, const SceneEnvironment& environment, ClearMode clear) {
    Impl& r = *_impl;
    // A scene still open is flushed here, before its camera, environment and lists are overwritten
    // below.
    if (r.inScene) EndScene();
    if (r.inCanvas) EndCanvas();
    r.inScene = true;
    r.camera = camera;
    r.env = environment;
    r.clear = clear;
    r.meshItems.clear();
    r.lineVertices.clear();
    r.lines.clear();
    r.particleInstances.clear();
    r.particleDraws.clear();
    r.transparent.clear();
}

// Only queues the mesh; drawing happens in EndScene. The item keeps pointers to the mesh and the
// material, so both must stay alive and in place until then, and a change made to them in between
// shows up in the draw.
void Renderer::DrawMesh(const Mesh& mesh, const Material& material, const Matrix4& transform, bool castShadows,
                        bool receiveShadows) {
    Impl& r = *_impl;
    if (!r.inScene || mesh.Triangles().empty() || material.shader == ShaderKind::Sky) return;
    Bounds bounds = mesh.GetBounds().Transformed(transform);
    bool visible = r.camera.IsVisible(bounds);
    // A mesh outside the view can still throw a shadow into it, so casters are queued even when
    // not visible. FlushScene skips those for the main pass and RenderShadowMap picks them up.
    bool casts = castShadows && !material.IsTransparent() && r.env.light.shadows;
    if (!visible && !casts) {
        ++r.stats.meshesCulled;
        return;
    }
    r.meshItems.push_back({&mesh, &material, transform, bounds, casts, receiveShadows, visible});
    // An off-screen caster counts as culled although it is queued.
    if (visible) ++r.stats.meshesDrawn;
    else ++r.stats.meshesCulled;
}

// Turns the points into a camera-facing strip, two vertices per point, appended to a vertex list
// shared by all the scene's lines. The strip is built for the current camera, so it is valid for
// this scene only.
void Renderer::DrawLine(const LineDraw& line) {
    Impl& r = *_impl;
    if (!r.inScene || line.points.size() < 2) return;
    std::vector<Vector3>& p = r.worldPoints;
    p.clear();
    for (const Vector3& v : line.points) p.push_back(line.transform ? Vector3(*line.transform * Vector4(v, 1.f)) : v);
    // A loop closes by repeating its first point, so n is one more than the number of points
    // passed in.
    if (line.loop) p.push_back(p.front());
    const size_t n = p.size();

    float total = 0.f;
    for (size_t i = 1; i < n; ++i) total += glm::length(p[i] - p[i - 1]);
    // Points that all coincide have no direction, and total is a divisor below.
    if (total <= 1e-6f) return;

    const auto first = static_cast<uint32_t>(r.lineVertices.size());
    const bool ortho = r.camera.Desc().projection == Projection::Orthographic;
    const Vector3 eye = r.camera.Position(), forward = r.camera.Forward();
    Vector3 centre{0.f};
    float along = 0.f;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += glm::length(p[i] - p[i - 1]);
        // The ribbon turns about its own direction to face the camera.
        Vector3 tangent = Vec::Normalized(p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0]);
        // The tangent above spans both neighbours, clamped at the ends: the first point uses p[1]
        // - p[0], an inner one p[i+1] - p[i-1]. Under an orthographic camera the view rays are
        // parallel, so the direction to the eye is the same at every point.
        Vector3 toEye = ortho ? -forward : Vec::Normalized(eye - p[i]);
        Vector3 side = glm::cross(tangent, toEye);
        // A segment pointing straight at the viewer has a cross product near zero, which cannot be
        // normalised into a side; the camera's up stands in.
        if (glm::dot(side, side) < 1e-10f) side = r.camera.Up();
        side = Vec::Normalized(side);
        const float t = along / total;
        const float width = Mathf::LerpUnclamped(line.startWidth, line.endWidth, t);
        const Color c = Color::LerpUnclamped(line.startColor, line.endColor, t);
        const float u = line.textureMode == LineTextureMode::Tile ? along : t;
        LineVertex a{}, b{};
        const Vector3 pa = p[i] - side * (width * 0.5f), pb = p[i] + side * (width * 0.5f);
        // Copies three floats, so Vector3 has to stay three packed floats.
        std::memcpy(a.position, &pa, 12);
        std::memcpy(b.position, &pb, 12);
        a.uv[0] = b.uv[0] = u;
        a.uv[1] = 0.f;
        b.uv[1] = 1.f;
        PackColor(c, a.color);
        PackColor(c, b.color);
        // Pushing the two sides alternately gives the order a triangle strip needs: 3 points make
        // 6 vertices and 4 triangles.
        r.lineVertices.push_back(a);
        r.lineVertices.push_back(b);
        centre += p[i];
    }
    centre /= static_cast<float>(n);
    // The whole ribbon sorts as one item, by the distance of its mean point along the view
    // direction.
    const float depth = glm::dot(centre - eye, forward);
    // The queue entry refers to this range by its index, so the range is pushed first. A line
    // without a material sorts in queue 0.
    r.lines.push_back({line.material, first, static_cast<uint32_t>(n * 2), depth});
    r.transparent.push_back({Impl::Kind::Line, static_cast<uint32_t>(r.lines.size() - 1), depth,
                             line.material ? line.material->renderQueue : 0});
}

// Appends one instance per particle to a list shared by the scene and queues the whole set as one
// transparent item. The set sorts by its mean position; its particles are drawn in the order
// given.
void Renderer::DrawParticles(const ParticleDraw& draw) {
    Impl& r = *_impl;
    if (!r.inScene || draw.particles.empty()) return;
    const auto first = static_cast<uint32_t>(r.particleInstances.size());
    Vector3 centre{0.f};
    for (const ParticleVertex& v : draw.particles) {
        // The transform moves the position only; size and rotation are taken as they are.
        Vector3 p = draw.transform ? Vector3(*draw.transform * Vector4(v.position, 1.f)) : v.position;
        ParticleInstance inst{};
        inst.centreSize[0] = p.x;
        inst.centreSize[1] = p.y;
        inst.centreSize[2] = p.z;
        inst.centreSize[3] = v.size;
        PackColor(v.color, inst.color);
        inst.rotation = v.rotation * Mathf::Deg2Rad;
        r.particleInstances.push_back(inst);
        centre += p;
    }
    // The early return on an empty set keeps this from dividing by zero.
    centre /= static_cast<float>(draw.particles.size());
    const float depth = glm::dot(centre - r.camera.Position(), r.camera.Forward());
    r.particleDraws.push_back({draw.material, first, static_cast<uint32_t>(draw.particles.size()), depth});
    r.transparent.push_back({Impl::Kind::Particles, static_cast<uint32_t>(r.particleDraws.size() - 1), depth,
                             draw.material ? draw.material->renderQueue : 0});
}

// Does nothing without an open scene, so a second call is harmless.
void Renderer::EndScene() {
    Impl& r = *_impl;
    if (!r.inScene) return;
    r.FlushScene();
    r.inScene = false;
}

// Sorts the queued items, uploads their instance data in that same order, renders the shadow map
// and then draws opaque meshes, sky and transparent items. The draw methods find their instances
// by position, so the lists must not be reordered once the data is filled in.
void Renderer::Impl::FlushScene() {
    // Opaque visible meshes in batch order; transparent ones join the sorted queue.
    order.clear();
    for (uint32_t i = 0; i < meshItems.size(); ++i) {
        const MeshItem& m = meshItems[i];
        if (!m.visible) continue;
        if (m.material->IsTransparent()) {
            // Depth is taken at the centre of the world bounds, so a large mesh sorts by its
            // middle and not by its nearest point.
            float depth = glm::dot(m.bounds.center - camera.Position(), camera.Forward());
            transparent.push_back({Kind::Mesh, i, depth, m.material->renderQueue});
        } else {
            order.push_back(i);
        }
    }
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        // Within a batch, submission order: two equally deep surfaces overlap the same way
        // every frame.
        const MeshItem& x = meshItems[a];
        const MeshItem& y = meshItems[b];
        const int c = BatchOrder(*x.material, *x.mesh, *y.material, *y.mesh);
        // Falling back to the index means that no two entries compare equal, so the result does
        // not depend on how std::sort treats ties.
        return c != 0 ? c < 0 : a < b;
    });
    // Back to front; equal depths keep submission order (kind, then index, is that order
    // within each kind). std::sort, not stable_sort, which would allocate every frame.
    std::sort(transparent.begin(), transparent.end(), [](const Transparent& a, const Transparent& b) {
        // The render queue outranks depth: an item in queue 3000 at depth 5 is drawn before one in
        // queue 3100 at depth 50.
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.index < b.index;
    });

    // Instance data: the opaque ones in batch order, then transparent meshes in queue order.
    instances.clear();
    // The opaque mesh at order[k] gets instance k, which DrawOpaque relies on. Transparent meshes
    // follow from order.size() on, where DrawTransparent starts counting.
    for (uint32_t i : order) {
        const MeshItem& m = meshItems[i];
        FillInstance(instances.emplace_back(), m.transform, *m.material, m.receiveShadows);
    }
    for (const Transparent& t : transparent) {
        if (t.kind != Kind::Mesh) continue;
        const MeshItem& m = meshItems[t.index];
        FillInstance(instances.emplace_back(), m.transform, *m.material, m.receiveShadows);
    }
    if (!instances.empty()) {
        // The buffer is filled once for the scene; each draw then points its attributes at its own
        // part.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance)),
                     instances.data(), GL_STREAM_DRAW);
    }

    RenderShadowMap();

    // The shadow pass may have left its own framebuffer and viewport bound, so both are set again
    // before anything is cleared or drawn.
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glViewport(0, 0, frameSize.width, frameSize.height);
    if (clear == ClearMode::Background) {
        // glClear obeys the depth write mask, so depth writes must be on or the depth buffer would
        // keep its old contents.
        SetDepth(true, true);
        const Color& bg = env.background;
        glClearColor(bg.r, bg.g, bg.b, 1.f);
        // With a sky the colour clear is skipped, because DrawSky covers the background in this
        // mode.
        glClear(GL_DEPTH_BUFFER_BIT | (env.sky ? 0 : GL_COLOR_BUFFER_BIT));
    } else if (clear == ClearMode::DepthOnly) {
        SetDepth(true, true);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // At equal depth the later draw wins, which is why the submission order used to break ties in
    // the opaque sort is visible on screen.
    glDepthFunc(GL_LEQUAL);
    // Opaque meshes go first so that their depth hides sky and transparent pixels behind them;
    // transparent items go last because they blend with what is already there.
    DrawOpaque();
    DrawSky();
    DrawTransparent();
    glBindVertexArray(0);
}

void Renderer::Impl::SetSceneUniforms(const ShaderProgram& p, const SceneUniforms& u, const Material* material,
                                      bool additive) {
    // glUniform writes to the program in use, so this precedes every uniform below.
    UseProgram(p);
    Uniform(u.viewProj, camera.ViewProjection());
    Uniform(u.cameraPos, camera.Position());
    Uniform(u.cameraForward, camera.Forward());
    Uniform(u.cameraRight, camera.Right());
    Uniform(u.cameraUp, camera.Up());
    Uniform(u.fogColor, env.fog.color);
    SetMaterialUniforms(u, material, additive);
    // The light and shadow uniforms belong to the lit program alone. The test compares addresses,
    // so the member itself must be passed, not a copy.
    if (&p == &lit) {
        const DirectionalLight& l = env.light;
        // The light's direction is the way it travels; the shader receives the opposite, pointing
        // towards the light.
        Uniform(u.lightDir, -Vec::Normalized(l.direction));
        Uniform(u.lightColor, l.color * l.intensity);
        Uniform(u.ambientSky, env.ambientSky);
        Uniform(u.ambientGround, env.ambientGround);
        Uniform(u.shadowMatrix, shadowMatrix);
        // The first component switches shadows off when no map was drawn for this scene;
        // shadowMatrix and the bias may then still hold values from an earlier one.
        if (u.shadowParams >= 0)
            glUniform4f(u.shadowParams, shadowsThisScene ? 1.f : 0.f, l.shadowStrength, shadowFilterStep,
                        shadowNormalBias * 1.5f);
        // The shadow map sits on unit 1, apart from the material's texture, which the draw methods
        // bind with 0.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
    }
}

// The part of the uniforms that changes from batch to batch, kept apart so that DrawOpaque can
// update it alone while the program stays the same. The program must already be in use. Without a
// material the scale is 1, the offset 0 and the tint white.
void Renderer::Impl::SetMaterialUniforms(const SceneUniforms& u, const Material* material, bool additive) {
    if (u.fog >= 0)
        glUniform4f(u.fog, env.fog.startDistance, env.fog.endDistance, env.fog.enabled ? 1.f : 0.f, additive ? 1.f : 0.f);
    if (u.uvTransform >= 0) {
        Vector2 s = material ? material->textureScale : Vector2{1.f}, o = material ? material->textureOffset : Vector2{0.f};
        glUniform4f(u.uvTransform, s.x, s.y, o.x, o.y);
    }
    if (u.tint >= 0) {
        Color c = material ? material->GetColor("_Color") : Color::White();
        glUniform4f(u.tint, c.r, c.g, c.b, c.a);
    }
}

// glDrawElementsInstanced starts at the first element the attributes point to, so a batch further
// into the buffer is reached by moving the pointers by firstInstance strides. They are stored in
// the mesh's vertex array, so this must run before each draw, even for a mesh drawn just before.
void Renderer::Impl::BindMeshInstances(const Mesh& mesh, uint32_t firstInstance) {
    glBindVertexArray(mesh.Gpu().vao);
    // glVertexAttribPointer records the array buffer bound at that moment, so the instance buffer
    // must be bound before the pointers are set.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t base = firstInstance * sizeof(MeshInstance);
    const GLsizei s = sizeof(MeshInstance);
    for (GLuint k = 0; k < 3; ++k) {
        // Each matrix row is its own attribute: model rows are four floats, 16 bytes apart, and
        // normal rows three floats, 12 bytes apart.
        glVertexAttribPointer(shaders::kModel0 + k, 4, GL_FLOAT, GL_FALSE, s,
                              Offset(base + offsetof(MeshInstance, model) + k * 16));
        glVertexAttribPointer(shaders::kNormal0 + k, 3, GL_FLOAT, GL_FALSE, s,
                              Offset(base + offsetof(MeshInstance, normal) + k * 12));
    }
    glVertexAttribPointer(shaders::kInstanceColor, 4, GL_FLOAT, GL_FALSE, s, Offset(base + offsetof(MeshInstance, color)));
    glVertexAttribPointer(shaders::kInstanceExtra, 4, GL_FLOAT, GL_FALSE, s, Offset(base + offsetof(MeshInstance, extra)));
}

void Renderer::Impl::RenderShadowMap() {
    // Cleared first and set only at the very end, so each early return leaves the scene drawn
    // without shadows.
    shadowsThisScene = false;
    if (!env.light.shadows || !shadowFbo || env.light.shadowStrength <= 0.f) return;

    // The light's box covers only where a shadow can be seen: a shadow falls straight along the
    // light, so it lies inside its caster's outline seen from the light. The box is the view
    // (up to the shadow distance) seen from the light, cut down to the outlines of the casters
    // in it. A scene of a few objects near the camera then gets the whole map for them, and
    // shadow edges stay smooth instead of showing the map's texels as steps.
    const CameraDesc& d = camera.Desc();
    // The far distance stays at least 0.1 beyond the near one, so the view volume keeps some depth
    // even with a tiny shadow distance. With near 0.3, far 1000 and a shadow distance of 50, farD
    // is 50.
    const float nearD = d.nearClip, farD = std::max(std::min(d.farClip, env.shadowDistance), nearD + 0.1f);
    const Vector3 dir = Vec::Normalized(env.light.direction);
    // A view matrix cannot be built from an up vector parallel to its direction, so a nearly
    // vertical light uses z instead of y.
    const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3{0.f, 0.f, 1.f} : Vector3{0.f, 1.f, 0.f};
    // The eye stays at the origin, so light space only turns with the light and never moves with
    // the camera. The texel snapping below depends on that.
    const Matrix4 lightView = glm::lookAtLH(Vector3{0.f}, dir, up);
    Vector3 viewMin{std::numeric_limits<float>::max()}, viewMax{-std::numeric_limits<float>::max()};
    for (int k = 0; k < 8; ++k) {
        // The bits of k pick the corner: k = 5 sets bits 0 and 2, which gives x = 1, y = 0 at the
        // far distance.
        const Vector3 corner = camera.ViewportToWorldPoint({float(k & 1), float((k >> 1) & 1), (k & 4) ? farD : nearD});
        const Vector3 l = Vector3(lightView * Vector4(corner, 1.f));
        viewMin = glm::min(viewMin, l);
        viewMax = glm::max(viewMax, l);
    }
    shadowOrder.clear();
    Vector3 castMin{std::numeric_limits<float>::max()}, castMax{-std::numeric_limits<float>::max()};
    for (uint32_t i = 0; i < meshItems.size(); ++i) {
        const MeshItem& m = meshItems[i];
        if (!m.castShadows) continue;
        // Light-space z grows along the light. A caster is therefore dropped for lying past
        // viewMax.z, but kept when it lies before viewMin.z, since its shadow falls forward into
        // the view.
        const Bounds lb = m.bounds.Transformed(lightView);
        const Vector3 lo = lb.Min(), hi = lb.Max();
        // Casters beside the view or beyond everything it shows throw no shadow into it.
        if (hi.x < viewMin.x || lo.x > viewMax.x || hi.y < viewMin.y || lo.y > viewMax.y || lo.z > viewMax.z) continue;
        castMin = glm::min(castMin, lo);
        castMax = glm::max(castMax, hi);
        shadowOrder.push_back(i);
    }
    if (shadowOrder.empty()) return;
    // The overlap of the two rectangles cannot be inverted, because each caster kept above touches
    // the view's rectangle on both axes.
    const Vector2 lo = glm::max(Vector2(viewMin), Vector2(castMin)), hi = glm::min(Vector2(viewMax), Vector2(castMax));
    // A square box, its size rounded up to steps and its centre moved in whole texels, so that
    // shadow edges hold still while the camera or the casters move a little.
    const float step = 0.5f;
    // For an overlap of 3.2 by 2 the half size is 1.6, rounded up to 2, and the extra step makes
    // the radius 2.5. That last step leaves a margin for the shift of the centre below.
    const float radius = std::max(std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f / step) * step, step) + step;
    const float texel = 2.f * radius / static_cast<float>(shadowSize);
    Vector2 c = (lo + hi) * 0.5f;
    // Moving the centre by less than a texel leaves the map's grid at the same places in the
    // world. This holds as long as the radius, and with it the texel size, stays the same.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // The range starts at the nearest caster, which may lie before the view, and reaches past the
    // farthest visible point, so that receivers within the shadow distance get a depth inside the
    // map.
    const float nearZ = castMin.z - 1.f, farZ = std::max(viewMax.z, castMax.z) + 1.f;
    const Matrix4 lightProj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, nearZ, farZ);
    const Matrix4 lightViewProj = lightProj * lightView;

    // Puts casters of the same mesh next to each other for instancing; the index breaks ties to
    // keep the order repeatable.
    std::sort(shadowOrder.begin(), shadowOrder.end(), [this](uint32_t a, uint32_t b) {
        const uint64_t x = meshItems[a].mesh->Serial(), y = meshItems[b].mesh->Serial();
        return x != y ? x < y : a < b;
    });
    shadowInstances.clear();
    // Instances follow shadowOrder, so a position in that list is also the instance number used by
    // the draws below. Only the transform is needed, as the pass writes nothing but depth.
    for (uint32_t i : shadowOrder) {
        ShadowInstance& s = shadowInstances.emplace_back();
        const Matrix4& m = meshItems[i].transform;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) s.model[row * 4 + col] = m[col][row];
        }
    }

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    SetDepth(true, true);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_DEPTH_BUFFER_BIT);
    SetBlend(BlendMode::Opaque);
    // Both faces cast, so open shapes (planes, quads) cast too.
    SetCull(CullMode::Off);
    // The offset pushes stored depths slightly away from the light so that surfaces do not shadow
    // themselves. It is switched off again after the loop, or it would shift the main pass too.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    UseProgram(shadow);
    Uniform(shadowViewProj, lightViewProj);
    if (!shadowInstances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, shadowInstanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowInstances.size() * sizeof(ShadowInstance)),
                     shadowInstances.data(), GL_STREAM_DRAW);
    }
    // Each run from i up to j shares one mesh and becomes one draw: meshes A, A, A, B make two
    // draws, of 3 instances and 1.
    for (size_t i = 0; i < shadowOrder.size();) {
        const Mesh& mesh = *meshItems[shadowOrder[i]].mesh;
        size_t j = i + 1;
        while (j < shadowOrder.size() && meshItems[shadowOrder[j]].mesh == &mesh) ++j;
        PrepareMesh(mesh);
        glBindVertexArray(mesh.Gpu().shadowVao);
        glBindBuffer(GL_ARRAY_BUFFER, shadowInstanceVbo);
        for (GLuint k = 0; k < 3; ++k) {
            // Moves the start to instance i, in the same way as BindMeshInstances.
            glVertexAttribPointer(shaders::kModel0 + k, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance),
                                  Offset(i * sizeof(ShadowInstance) + k * 16));
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh.Gpu().indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++stats.drawCalls;
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);

    // Texture space: [-1, 1] clip to [0, 1].
    const Matrix4 bias = glm::translate(Matrix4{1.f}, Vector3{0.5f}) * glm::scale(Matrix4{1.f}, Vector3{0.5f});
    // Takes a world position straight to map coordinates and depth; SetSceneUniforms hands it to
    // the lit program.
    shadowMatrix = bias * lightViewProj;
    // The soft edge keeps one width in the world however finely the map is drawn. The lookup
    // leaves the surface by as much as the filter reaches, or the outer taps would find the
    // surface itself nearer the light than the point and shade it in stripes.
    const float tap = std::max(1.25f * texel, kShadowSoftness / 3.f);
    // At radius 2.5 and a map 2048 wide a texel is about 0.0024, so the softness decides and tap
    // is 0.02. With texels of 0.04 the other term wins and tap is 0.05.
    shadowNormalBias = tap;
    // The map spans 2 * radius world units, so dividing by that turns the world distance into
    // texture coordinates: 0.02 over 5 units is 0.004.
    shadowFilterStep = tap / (2.f * radius);
    shadowsThisScene = true;
}

void Renderer::Impl::DrawOpaque() {
    SetBlend(BlendMode::Opaque);
    SetDepth(true, true);
    const ShaderProgram* current = nullptr;
    // i is both the place in the sorted list and the number of the batch's first instance, because
    // FlushScene filled the instances in this order.
    for (size_t i = 0; i < order.size();) {
        const MeshItem& first = meshItems[order[i]];
        const Material& mat = *first.material;
        size_t j = i + 1;
        while (j < order.size() && meshItems[order[j]].mesh == first.mesh &&
               SameBatch(*meshItems[order[j]].material, mat))
            ++j;
        const ShaderProgram& p = mat.shader == ShaderKind::Lit ? lit : unlit;
        const SceneUniforms& u = mat.shader == ShaderKind::Lit ? litU : unlitU;
        // The scene's uniforms stay in the program once set, so they are sent only when the
        // program changes. The sort puts the shader kind first, which keeps such changes few.
        if (current != &p) {
            SetSceneUniforms(p, u, &mat, false);
            current = &p;
        } else {
            SetMaterialUniforms(u, &mat, false);
        }
        SetCull(mat.cull);
        BindTexture(mat.texture.get(), 0, white.get());
        PrepareMesh(*first.mesh);
        BindMeshInstances(*first.mesh, static_cast<uint32_t>(i));
        const auto count = static_cast<GLsizei>(j - i);
        glDrawElementsInstanced(GL_TRIANGLES, first.mesh->Gpu().indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats.drawCalls;
        // A mesh of 36 indices drawn 10 times adds 120 triangles.
        stats.triangles += first.mesh->Gpu().indexCount / 3 * count;
        i = j;
    }
}

void Renderer::Impl::DrawSky() {
    // In the other clear modes the sky would paint over what earlier drawing left in the frame.
    if (!env.sky || clear != ClearMode::Background) return;
    const Material& m = *env.sky;
    UseProgram(sky);
    const Color top = m.GetColor("_TopColor", Color::Hex(0x4aa8ff));
    const Color bottom = m.GetColor("_BottomColor", Color::Hex(0xcdeeff));
    const bool threeStops = m.HasColor("_HorizonColor");
    // An orthographic camera looks the same way everywhere: only the screen gradient shows.
    const bool screen = m.GetFloat("_ScreenSpace") > 0.5f || camera.Desc().projection == Projection::Orthographic;
    Uniform(skyTop, top);
    Uniform(skyBottom, bottom);
    // Without a horizon colour the midpoint between bottom and top is sent, along with a flag that
    // only two stops were given.
    Uniform(skyHorizon, m.GetColor("_HorizonColor", Color::LerpUnclamped(bottom, top, 0.5f)));
    if (skyShape >= 0)
        glUniform4f(skyShape, m.GetFloat("_HorizonHeight", 0.5f), threeStops ? 1.f : 0.f, screen ? 1.f : 0.f,
                    m.GetFloat("_Exponent", 0.5f));
    const Color stars = m.GetColor("_StarColor", Color::Clear());
    if (skyStars >= 0) glUniform4f(skyStars, stars.r, stars.g, stars.b, stars.a);
    if (skyStarGrid >= 0) {
        // The star field slides as the camera turns, about as far as the scene does.
        const Vector3 f = camera.Forward();
        // Yaw is 0 when looking along +z. The clamp guards against a forward vector whose y rounds
        // to just over 1, for which asin returns NaN.
        const float yaw = std::atan2(f.x, f.z), pitch = std::asin(Mathf::Clamp(f.y, -1.f, 1.f));
        // Converts an angle to pixels at the current field of view: 1080 pixels over 60 degrees is
        // about 1031 per radian. The lower limit avoids a division by zero.
        const float perRadian = frameSize.height / std::max(camera.Desc().fieldOfView * Mathf::Deg2Rad, 0.01f);
        glUniform4f(skyStarGrid, yaw * perRadian, pitch * perRadian, 0.f, float(frameSize.height));
    }
    Uniform(skyInverseViewProj, camera.InverseViewProjection());
    Uniform(skyCameraPos, camera.Position());
    SetBlend(BlendMode::Opaque);
    // Depth is tested so that the sky stays behind opaque meshes, but not written, so that
    // transparent items drawn later are not hidden by it.
    SetDepth(true, false);
    SetCull(CullMode::Off);
    glBindVertexArray(emptyVao);
    // The triangle has no vertex buffers behind it; the vertex array is bound because a core
    // profile refuses to draw without one.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

void Renderer::Impl::DrawTransparent() {
    if (transparent.empty()) return;
    // Lines and particles are each uploaded in one go; the loop then draws every entry from its
    // own range, in whatever order the sort gave.
    if (!lineVertices.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices.size() * sizeof(LineVertex)),
                     lineVertices.data(), GL_STREAM_DRAW);
    }
    if (!particleInstances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, particleInstanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleInstances.size() * sizeof(ParticleInstance)),
                     particleInstances.data(), GL_STREAM_DRAW);
    }
    // Transparent meshes were filled in after the opaque ones in this same queue order, so the
    // counter advances on meshes alone; lines and particles do not use that buffer.
    auto instance = static_cast<uint32_t>(order.size());
    for (const Transparent& t : transparent) {
        if (t.kind == Kind::Mesh) {
            const MeshItem& m = meshItems[t.index];
            const Material& mat = *m.material;
            const bool litKind = mat.shader == ShaderKind::Lit;
            // Neighbours in the queue can use different programs, so everything is set again for
            // each item.
            SetSceneUniforms(litKind ? lit : unlit, litKind ? litU : unlitU, &mat, mat.blend == BlendMode::Additive);
            SetBlend(mat.blend);
            // Without depth writes a transparent surface does not block others drawn after it; the
            // sorting alone decides how they overlap.
            SetDepth(true, false);
            SetCull(mat.cull);
            BindTexture(mat.texture.get(), 0, white.get());
            PrepareMesh(*m.mesh);
            BindMeshInstances(*m.mesh, instance++);
            glDrawElementsInstanced(GL_TRIANGLES, m.mesh->Gpu().indexCount, GL_UNSIGNED_INT, nullptr, 1);
            stats.triangles += m.mesh->Gpu().indexCount / 3;
        } else if (t.kind == Kind::Line) {
            const DrawRange& d = lines[t.index];
            const BlendMode blend = d.material ? d.material->blend : BlendMode::Alpha;
            SetSceneUniforms(line, lineU, d.material, blend == BlendMode::Additive);
            SetBlend(blend);
            // A line with an opaque material hides what lies behind it like a solid surface, so it
            // does write depth.
            SetDepth(true, blend == BlendMode::Opaque);
            SetCull(CullMode::Off);
            BindTexture(d.material ? d.material->texture.get() : nullptr, 0, white.get());
            glBindVertexArray(lineVao);
            glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(d.first), static_cast<GLsizei>(d.count));
            // A strip has two triangles fewer than vertices. DrawLine queues at least two points,
            // which is four vertices, so this is at least 2.
            stats.triangles += static_cast<int>(d.count) - 2;
        } else {
            const DrawRange& d = particleDraws[t.index];
            // Without a material particles add their light and use the soft circle, whereas lines
            // blend by alpha over plain white.
            const BlendMode blend = d.material ? d.material->blend : BlendMode::Additive;
            SetSceneUniforms(particle, particleU, d.material, blend == BlendMode::Additive);
            SetBlend(blend);
            SetDepth(true, blend == BlendMode::Opaque);
            SetCull(CullMode::Off);
            BindTexture(d.material ? d.material->texture.get() : nullptr, 0, softCircle.get());
            glBindVertexArray(particleVao);
            glBindBuffer(GL_ARRAY_BUFFER, particleInstanceVbo);
            const size_t base = d.first * sizeof(ParticleInstance);
            const GLsizei s = sizeof(ParticleInstance);
            // The offsets follow ParticleInstance: four floats of centre and size, then the packed
            // colour at byte 16 and the rotation at byte 20. A change to that struct must be
            // matched here. GL_TRUE maps the colour's bytes from 0 to 255 onto 0 to 1.
            glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, s, Offset(base));
            glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, Offset(base + 16));
            glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, s, Offset(base + 20));
            // Each particle is a strip of four vertices, hence the two triangles counted for each
            // below.
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(d.count));
            stats.triangles += static_cast<int>(d.count) * 2;
        }
        ++stats.drawCalls;
    }
}

}  // namespace engine
