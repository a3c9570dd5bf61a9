// The canvas half of the renderer: UI quads in submission order, batched while the textures
// they need allow it. Panels are signed-distance rounded rects, text is signed-distance glyphs,
// fills are cut in the fragment shader, so one vertex format and one program draw it all.
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

#include "engine/render/RendererInternal.h"

namespace engine {

namespace {

enum UiMode : uint8_t { kImage = 0, kText = 1, kShape = 2 };

// Everything WriteQuad needs for one quad. The meaning of shape depends on mode[0]: shapes and
// images store half width, half height, corner radius and softness, while text stores the distance
// threshold and softness. The other mode bytes carry the fill method, its origin and its
// direction.
struct QuadSpec {
    Rect rect;          // element space
    float margin = 0.f;  // grown by this on every side (room for soft and anti-aliased edges)
    Rect uv{0.f, 0.f, 1.f, 1.f};
    Color color = Color::White();
    float shape[4] = {0.f, 0.f, 0.f, 0.f};
    uint8_t mode[4] = {kShape, 0, 0, 0};
    float fill = 1.f;
};

// Corners are written bottom-left, bottom-right, top-right, top-left. EnsureUiIndices builds its
// triangles on that order, so the two must change together.
void WriteQuad(UiVertex* v, const Matrix4& m, const QuadSpec& q) {
    const Rect& r = q.rect;
    const float x0 = r.x - q.margin, x1 = r.x + r.width + q.margin;
    const float y0 = r.y - q.margin, y1 = r.y + r.height + q.margin;
    const Vector2 centre = r.Center();
    const float cx[4] = {x0, x1, x1, x0};
    const float cy[4] = {y0, y0, y1, y1};
    uint8_t color[4];
    PackColor(q.color, color);
    for (int k = 0; k < 4; ++k) {
        const Vector4 p = m * Vector4(cx[k], cy[k], 0.f, 1.f);
        UiVertex& o = v[k];
        o.position[0] = p.x;
        o.position[1] = p.y;
        o.position[2] = p.z;
        // Texture coordinates run past the uv rect in the margin, so the image keeps its size
        // inside rect. With width 100 and margin 2, the left corners get tu = -0.02 and the right
        // ones 1.02. A zero width or height gives 0 and avoids the division.
        const float tu = r.width != 0.f ? (cx[k] - r.x) / r.width : 0.f;
        const float tv = r.height != 0.f ? (cy[k] - r.y) / r.height : 0.f;
        o.uv[0] = q.uv.x + tu * q.uv.width;
        o.uv[1] = q.uv.y + tv * q.uv.height;
        std::copy(color, color + 4, o.color);
        // The offset from the centre is taken before the transform, so it is in the same units as
        // the half sizes and radius in shape.
        o.local[0] = cx[k] - centre.x;
        o.local[1] = cy[k] - centre.y;
        std::copy(q.shape, q.shape + 4, o.shape);
        std::copy(q.mode, q.mode + 4, o.mode);
        o.fill = q.fill;
    }
}

}  // namespace

// Adds room for one quad, extending the last batch if its textures allow. A null texture means the
// quad doesn't care, so image A, text with atlas F and image A again share one batch, while image
// B then opens another. Only the last batch is tried, which keeps the submission order. The
// returned pointer lasts until the next push, because the resize may move the vertices.
UiVertex* Renderer::Impl::PushQuad(const Texture* image, const Texture* atlas) {
    const auto quad = static_cast<uint32_t>(uiVertices.size() / 4);
    UiBatch* b = uiBatches.empty() ? nullptr : &uiBatches.back();
    const bool fits = b && (!image || !b->image || b->image == image) && (!atlas || !b->atlas || b->atlas == atlas);
    if (!fits) {
        uiBatches.push_back({image, atlas, quad, 0});
        b = &uiBatches.back();
    } else {
        if (image) b->image = image;
        if (atlas) b->atlas = atlas;
    }
    ++b->quadCount;
    uiVertices.resize(uiVertices.size() + 4);
    return &uiVertices[uiVertices.size() - 4];
}

void Renderer::BeginCanvas(const Matrix4& viewProjection, bool depthTest) {
    Impl& r = *_impl;
    // An open scene or canvas is ended first. EndCanvas draws the queued quads, so it has to run
    // before the clears below and before the new matrix is stored.
    if (r.inScene) EndScene();
    if (r.inCanvas) EndCanvas();
    r.inCanvas = true;
    r.canvasViewProj = viewProjection;
    r.canvasDepthTest = depthTest;
    r.uiVertices.clear();
    r.uiBatches.clear();
}

void Renderer::BeginScreenCanvas(float unitsToPixels) {
    const IntSize s = _impl->frameSize;
    // Points are scaled to pixels first, then projected, with the origin at the bottom-left. A
    // frame 1080 pixels wide at 2 pixels per unit gives a canvas 540 units wide.
    Matrix4 vp = glm::ortho(0.f, float(s.width), 0.f, float(s.height), -1.f, 1.f) *
                 glm::scale(Matrix4{1.f}, Vector3{unitsToPixels, unitsToPixels, 1.f});
    BeginCanvas(vp, false);
}

void Renderer::DrawRect(const Matrix4& transform, const Rect& rect, const Color& color, const UiRectStyle& style) {
    Impl& r = *_impl;
    if (!r.inCanvas || rect.width <= 0.f || rect.height <= 0.f || color.a <= 0.f) return;
    const float radius = std::max(style.cornerRadius, 0.f);
    const float soft = std::max(style.softness, 0.f);
    auto shape = [&](const Rect& rc, const Color& c) {
        QuadSpec q;
        q.rect = rc;
        // Rounded or soft edges need room outside the rect for their fade. Square, hard rects end
        // exactly at the quad's edge and need none.
        q.margin = (radius > 0.f || soft > 0.f) ? soft + 2.f : 0.f;
        q.color = c;
        q.shape[0] = rc.width * 0.5f;
        q.shape[1] = rc.height * 0.5f;
        q.shape[2] = radius;
        q.shape[3] = soft;
        WriteQuad(r.PushQuad(nullptr, nullptr), transform, q);
    };
    // The body fills the whole rect and the face is drawn over it, shortened from below. A rect at
    // y 10 with height 50 and a lower edge of 6 gets a face at y 16 with height 44. An edge as
    // tall as the rect would leave no face, so that case draws one plain shape.
    if (style.lowerEdge > 0.f && style.lowerEdge < rect.height) {
        // The darker body shows below the face: a button standing up from the screen.
        Color edge = style.lowerEdgeColor.a > 0.f ? style.lowerEdgeColor
                                                  : Color{color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, color.a};
        shape(rect, edge);
        shape({rect.x, rect.y + style.lowerEdge, rect.width, rect.height - style.lowerEdge}, color);
    } else {
        shape(rect, color);
    }
}

void Renderer::DrawImage(const Matrix4& transform, const Rect& rect, const Texture* texture, const Color& tint,
                         const ImageFill& fill, float cornerRadius, const Rect& uv) {
    Impl& r = *_impl;
    if (!r.inCanvas || rect.width <= 0.f || rect.height <= 0.f || tint.a <= 0.f) return;
    if (fill.method != FillMethod::None && fill.amount <= 0.f) return;  // nothing of it shows
    QuadSpec q;
    q.rect = rect;
    q.margin = cornerRadius > 0.f ? 2.f : 0.f;
    q.uv = uv;
    q.color = tint;
    q.shape[0] = rect.width * 0.5f;
    q.shape[1] = rect.height * 0.5f;
    q.shape[2] = std::max(cornerRadius, 0.f);
    // With no texture the quad becomes a plain tinted shape, which still honours the fill and the
    // corner radius.
    q.mode[0] = texture ? kImage : kShape;
    q.mode[1] = static_cast<uint8_t>(fill.method);
    q.mode[2] = static_cast<uint8_t>(std::clamp(fill.origin, 0, 3));
    q.mode[3] = fill.clockwise ? 1 : 0;
    q.fill = Mathf::Clamp01(fill.amount);
    WriteQuad(r.PushQuad(texture, nullptr), transform, q);
}

// Lays the text out once, then draws the same glyphs up to three times from back to front: shadow,
// outline, face. Returns the size the layout settled on, or the style's own size when there is
// nothing to draw.
float Renderer::DrawText(const Matrix4& transform, const Rect& rect, const Font& font, std::string_view text,
                         const TextStyle& style) {
    Impl& r = *_impl;
    if (!r.inCanvas || text.empty()) return style.size;
    r.glyphs.clear();
    const float size = font.Layout(text, rect, style, r.glyphs, true);
    const Texture* atlas = &font.Atlas();
    // A glyph's edge lies at distance value 0.5, and a lower threshold makes the letter fatter. An
    // offset of 0.2 gives 0.3; an offset of 0.6 would give -0.1 and is held at 0.02, since a
    // threshold of zero or less would fill the whole quad.
    const float outline = std::max(0.02f, 0.5f - Font::OutlineOffset(style.outlineWidth, size));
    auto pass = [&](const Color& color, float threshold, float softness, Vector2 offset) {
        if (color.a <= 0.f) return;
        for (const PlacedGlyph& g : r.glyphs) {
            QuadSpec q;
            q.rect = {g.x0 + offset.x, g.y0 + offset.y, g.x1 - g.x0, g.y1 - g.y0};
            q.uv = {g.u0, g.v0, g.u1 - g.u0, g.v1 - g.v0};
            q.color = color;
            q.shape[0] = threshold;
            q.shape[1] = softness;
            q.mode[0] = kText;
            WriteQuad(r.PushQuad(nullptr, atlas), transform, q);
        }
    };
    const bool outlined = style.outlineWidth > 0.f;
    // A shadow without offset or softness would be hidden behind the letters, so it is skipped.
    // With an outline, the shadow uses the fatter threshold to match the outlined shape.
    if (style.shadowColor.a > 0.f && (style.shadowOffset.x != 0.f || style.shadowOffset.y != 0.f || style.shadowSoftness > 0.f))
        pass(style.shadowColor, outlined ? outline : 0.5f, Mathf::Clamp01(style.shadowSoftness) * 0.25f, style.shadowOffset);
    if (outlined) pass(style.outlineColor, outline, 0.f, {0.f, 0.f});
    pass(style.color, 0.5f, 0.f, {0.f, 0.f});
    return size;
}

void Renderer::EndCanvas() {
    Impl& r = *_impl;
    if (!r.inCanvas) return;
    r.FlushCanvas();
    r.inCanvas = false;
}

void Renderer::Impl::FlushCanvas() {
    if (uiVertices.empty()) return;
    // This may leave vertex array 0 bound after growing the buffer, so it comes before uiVao is
    // bound.
    EnsureUiIndices(uiVertices.size() / 4);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)), uiVertices.data(),
                 GL_STREAM_DRAW);
    UseProgram(ui);
    glUniformMatrix4fv(uiViewProj, 1, GL_FALSE, glm::value_ptr(canvasViewProj));
    SetBlend(BlendMode::Alpha);
    SetDepth(canvasDepthTest, false);
    // A mirroring transform reverses a quad's winding, so culling would make flipped elements
    // vanish.
    SetCull(CullMode::Off);
    for (const UiBatch& b : uiBatches) {
        BindTexture(b.image, 0, white.get());
        BindTexture(b.atlas, 1, white.get());
        glBindVertexArray(uiVao);
        // The offset is in bytes: six indices per quad, four bytes each. A batch starting at quad
        // 10 begins at byte 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(b.firstQuad) * 6 * 4));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(b.quadCount) * 2;
    }
    glBindVertexArray(0);
}

}  // namespace engine
