#pragma once
// The painter behind the pictures the game draws at run time (popup icons, skin icons): shapes
// given by signed distance functions in pixels (negative inside), anti-aliased over one pixel,
// painted over each other into a texture.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace content::look {

using engine::Color;
namespace Mathf = engine::Mathf;
using engine::Texture;
using engine::Vector2;

class Painter {
public:
    Painter(int w, int h) : _w(w), _h(h), _px(static_cast<size_t>(w) * h, Color::Clear()) {}

    template <class F>
    void Fill(F&& sdf, Color c) {
        for (int y = 0; y < _h; ++y)
            for (int x = 0; x < _w; ++x) {
                const float cov = std::clamp(0.5f - sdf(Vector2{x + 0.5f, y + 0.5f}), 0.f, 1.f);
                if (cov > 0.f) Over(_px[static_cast<size_t>(y) * _w + x], c, cov);
            }
    }
    // Paints a colour computed per pixel.
    template <class F>
    void Each(F&& shade) {
        for (int y = 0; y < _h; ++y)
            for (int x = 0; x < _w; ++x) Over(_px[static_cast<size_t>(y) * _w + x], shade(Vector2{x + 0.5f, y + 0.5f}), 1.f);
    }

    // Into a texture of the painter's size.
    void Bake(Texture& t) {
        Bleed();
        for (int y = 0; y < _h; ++y)
            for (int x = 0; x < _w; ++x) t.SetPixel(x, y, _px[static_cast<size_t>(y) * _w + x]);
        t.Apply();
    }

private:
    static void Over(Color& dst, const Color& src, float cov) {
        const float a = src.a * cov;
        const float out = a + dst.a * (1.f - a);
        if (out <= 0.f) return;
        const float keep = dst.a * (1.f - a);
        dst = {(src.r * a + dst.r * keep) / out, (src.g * a + dst.g * keep) / out, (src.b * a + dst.b * keep) / out, out};
    }
    // Transparent pixels take the colour of the painted ones next to them, so that bilinear
    // filtering does not pull a dark fringe into the edges.
    void Bleed() {
        std::vector<char> known(_px.size());
        for (size_t i = 0; i < _px.size(); ++i) known[i] = _px[i].a > 0.f;
        for (int pass = 0; pass < 4; ++pass) {
            std::vector<char> next = known;
            for (int y = 0; y < _h; ++y)
                for (int x = 0; x < _w; ++x) {
                    const size_t i = static_cast<size_t>(y) * _w + x;
                    if (known[i]) continue;
                    float r = 0, g = 0, b = 0;
                    int n = 0;
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= _w || ny >= _h) continue;
                        const size_t j = static_cast<size_t>(ny) * _w + nx;
                        if (!known[j]) continue;
                        r += _px[j].r, g += _px[j].g, b += _px[j].b, ++n;
                    }
                    if (n == 0) continue;
                    _px[i] = {r / n, g / n, b / n, 0.f};
                    next[i] = 1;
                }
            known = std::move(next);
        }
    }

    int _w, _h;
    std::vector<Color> _px;
};

inline float Circle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) - r; }
inline float Box(Vector2 p, Vector2 c, Vector2 half, float r) {
    const Vector2 q = glm::abs(p - c) - half + Vector2(r);
    return glm::length(glm::max(q, Vector2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
// A convex polygon, corners counter-clockwise; exact on the edges, which is what the
// anti-aliasing needs.
inline float Convex(Vector2 p, std::initializer_list<Vector2> corners) {
    const Vector2* v = corners.begin();
    const size_t n = corners.size();
    float d = -1e9f;
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = v[i], b = v[(i + 1) % n];
        const Vector2 normal = glm::normalize(Vector2{b.y - a.y, a.x - b.x});
        d = std::max(d, glm::dot(p - a, normal));
    }
    return d;
}
// A five-pointed star pointing up: outer radius r, inner radius as a fraction rf.
inline float Star5(Vector2 p, Vector2 c, float r, float rf) {
    p -= c;
    const Vector2 k1{0.809016994f, -0.587785252f};
    const Vector2 k2{-k1.x, k1.y};
    p.x = std::fabs(p.x);
    p -= 2.f * std::max(glm::dot(k1, p), 0.f) * k1;
    p -= 2.f * std::max(glm::dot(k2, p), 0.f) * k2;
    p.x = std::fabs(p.x);
    p.y -= r;
    const Vector2 ba = rf * Vector2{-k1.y, k1.x} - Vector2{0.f, 1.f};
    const float h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.f, r);
    const float s = p.y * ba.x - p.x * ba.y;
    return glm::length(p - ba * h) * (s < 0.f ? -1.f : 1.f);
}
// A ring segment around +x, within `halfAngle` degrees of it.
inline float Arc(Vector2 p, Vector2 c, float radius, float width, float halfAngle) {
    const Vector2 q = p - c;
    const float ring = std::fabs(glm::length(q) - radius) - width * 0.5f;
    const float a = halfAngle * Mathf::Deg2Rad;
    const float wedge = std::max(glm::dot(q, Vector2{-std::sin(a), std::cos(a)}), glm::dot(q, Vector2{-std::sin(a), -std::cos(a)}));
    return std::max(ring, wedge);
}

// A picture made to be painted when first read (Texture::Painted) is painted at once when a
// window will show it, while its scene is built: left to its first showing, a big one (the
// dial's rings) would cost the frame it appears in. A headless run shows none of them and
// paints only what it reads (a capture's).
inline void PaintNowIfWindowed(Texture& t) {
    if (engine::Engine::HasCurrent() && !engine::Engine::Current().options().headless) (void)t.Pixels();
}

// A w x h picture that `paint` paints on a painter, baked into a texture when the texture is
// first drawn or read (at once in a windowed game, see PaintNowIfWindowed): painting is most of
// what building a scene costs, and a headless run shows none of it. `paint` is kept until then,
// so it captures by value.
template <class F>
std::shared_ptr<Texture> PaintedWhenShown(int w, int h, std::string name, F paint) {
    auto t = Texture::Painted(w, h, [w, h, paint = std::move(paint)](Texture& into) {
        Painter p(w, h);
        paint(p);
        p.Bake(into);
    });
    t->name = std::move(name);
    PaintNowIfWindowed(*t);
    return t;
}

// A picture made once per engine and key, then shared: every copy of a popup or an effect shows
// the same texture, and a fresh engine (each test's) makes its own. Each call site passes its own
// lambda, so each keeps its own pictures.
template <class Key, class Make>
auto MadeOnce(const Key& key, Make&& make) -> decltype(make()) {
    static engine::PerEngine<std::map<Key, decltype(make())>> cache;
    auto& made = cache.Get();
    if (auto it = made.find(key); it != made.end()) return it->second;
    return made[key] = make();
}

}  // namespace content::look
