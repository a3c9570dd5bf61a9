/*
 * Keeps a texture's pixels in one CPU byte array, filled from a colour, an image file or a
 * deferred painter, and draws three small procedural pictures. A painted texture starts with its
 * size but no pixels: the accessors call Realize, which runs PaintNow once and afterwards finds
 * _paint empty. Edits touch only the CPU array, and Apply raises _version so that the state
 * recorded in _gpu can be seen to be out of date. New code that reaches _pixels must call Realize
 * first.
 */
#include "engine/render/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>

#include "engine/render/Gl.h"
#include "engine/render/GpuContext.h"

namespace engine {

namespace {
// Rounded to the nearest byte; the value is never negative, so adding a half and cutting off
// rounds as lround would, without its call (painting a texture calls this for every channel).
uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f); }
}  // namespace

// Sizes below 1 are raised to 1, so the buffer holds at least one pixel. R8 keeps only the fill's
// red channel.
Texture::Texture(int width, int height, TextureFormat format, Color fill)
    : _width(std::max(width, 1)), _height(std::max(height, 1)), _format(format) {
    const size_t count = static_cast<size_t>(_width) * _height;
    if (format == TextureFormat::RGBA8) {
        _pixels.resize(count * 4);
        const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
        for (size_t i = 0; i < count; ++i) std::memcpy(&_pixels[i * 4], px, 4);
    } else {
        _pixels.assign(count, ToByte(fill.r));
    }
}

// Pixels() paints a pending source first, so the copy gets finished pixels and needs no painter.
// _gpu is left at its default because a shared id would be deleted by both destructors.
Texture::Texture(const Texture& o)
    : name(o.name), wrap(o.wrap), filter(o.filter), _width(o._width), _height(o._height), _format(o._format),
      _pixels(o.Pixels()) {}

std::shared_ptr<Texture> Texture::Painted(int width, int height, std::function<void(Texture&)> paint, TextureFormat format) {
    // Made 1 x 1 and given its size, so the cleared pixels are only allocated when painted.
    auto t = std::make_shared<Texture>(1, 1, format);
    t->_width = std::max(width, 1);
    t->_height = std::max(height, 1);
    t->_pixels.clear();
    t->_paint = std::move(paint);
    return t;
}

void Texture::PaintNow() const {
    // Taken out first: the painter's own reads and writes must find the pixels there.
    auto paint = std::move(_paint);
    // A moved-from std::function may still hold a target, so it is emptied explicitly; otherwise a
    // SetPixel inside the painter would call Realize and come back here.
    _paint = nullptr;
    _pixels.assign(static_cast<size_t>(_width) * _height * Channels(), 0);
    Texture& self = const_cast<Texture&>(*this);
    paint(self);
    self.Apply();
}

Texture::~Texture() {
    // A GL name has meaning only in the context that made it, so the id is deleted only if the
    // generation stored with it is still live.
    if (gpu::IsLive(_gpu.generation)) {
        GLuint id = _gpu.id;
        glDeleteTextures(1, &id);
    }
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string* error) {
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load_thread(1);  // files are top row first; we keep the bottom first
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    // The flag stays set for later loads on this thread, so it is reset before the failure return
    // below.
    stbi_set_flip_vertically_on_load_thread(0);
    if (!data) {
        if (error) *error = "Could not load the image " + path + ": " + stbi_failure_reason();
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h);
    // Four channels were requested whatever the file holds, so w * h * 4 bytes fill the RGBA8
    // buffer exactly.
    std::memcpy(tex->_pixels.data(), data, static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    tex->name = path;
    return tex;
}

// The range test precedes Realize, so a read outside the texture does not trigger painting.
Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::Clear();
    Realize();
    // Row-major byte offset: in an RGBA8 texture 8 wide, pixel (3, 2) starts at (2 * 8 + 3) * 4 =
    // 76.
    const size_t i = (static_cast<size_t>(y) * _width + x) * Channels();
    if (_format == TextureFormat::R8) {
        float v = _pixels[i] / 255.f;
        return {v, v, v, 1.f};
    }
    return {_pixels[i] / 255.f, _pixels[i + 1] / 255.f, _pixels[i + 2] / 255.f, _pixels[i + 3] / 255.f};
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    Realize();
    const size_t i = (static_cast<size_t>(y) * _width + x) * Channels();
    if (_format == TextureFormat::R8) {
        _pixels[i] = ToByte(c.r);
        return;
    }
    // Values are clamped and rounded to bytes, so 0.5 is stored as 128 and reads back as about
    // 0.502.
    _pixels[i] = ToByte(c.r);
    _pixels[i + 1] = ToByte(c.g);
    _pixels[i + 2] = ToByte(c.b);
    _pixels[i + 3] = ToByte(c.a);
}

void Texture::Resize(int width, int height) {
    _paint = nullptr;  // cleared anyway: nothing left to paint
    _width = std::max(width, 1);
    _height = std::max(height, 1);
    _pixels.assign(static_cast<size_t>(_width) * _height * Channels(), 0);
    Apply();
}

namespace Textures {

std::shared_ptr<Texture> Dot(int size, float dotRadius) {
    auto t = std::make_shared<Texture>(size, size);
    t->name = "Dot";
    t->wrap = TextureWrap::Repeat;
    const float edge = 1.5f / size;  // a pixel and a half of soft rim
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
            float d = std::sqrt(dx * dx + dy * dy);
            // Alpha is 0.5 exactly at dotRadius and ramps over `edge`: at size 64 it falls from 1
            // to 0 between about 0.308 and 0.332.
            float a = Mathf::Clamp01((dotRadius - d) / edge + 0.5f);
            t->SetPixel(x, y, {1.f, 1.f, 1.f, a});
        }
    }
    return t;
}

std::shared_ptr<Texture> SoftCircle(int size) {
    auto t = std::make_shared<Texture>(size, size);
    t->name = "SoftCircle";
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2.f - 1.f, dy = (y + 0.5f) / size * 2.f - 1.f;
            // Distance is 1 at the middle of each side; the clamp keeps the corners, where it
            // exceeds 1, fully transparent.
            float d = Mathf::Clamp01(std::sqrt(dx * dx + dy * dy));
            float a = 1.f - d * d * (3.f - 2.f * d);  // smoothstep falloff
            t->SetPixel(x, y, {1.f, 1.f, 1.f, a});
        }
    }
    return t;
}

std::shared_ptr<Texture> Stars(int size, unsigned seed) {
    auto t = std::make_shared<Texture>(size, size, TextureFormat::RGBA8, Color::Clear());
    t->name = "Stars";
    t->wrap = TextureWrap::Repeat;
    // The + 1 keeps seed 0 from giving state 0, which the xorshift steps below could never leave.
    unsigned state = seed * 2654435761u + 1u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
        return (state & 0xffffff) / float(0x1000000);
    };
    const int count = size * size / 180;
    for (int i = 0; i < count; ++i) {
        // The draws run in a fixed order (x, y, brightness, radius); changing it changes the
        // picture a seed gives.
        int cx = static_cast<int>(next() * size), cy = static_cast<int>(next() * size);
        float brightness = 0.35f + 0.65f * next();
        float radius = next() < 0.12f ? 1.6f : 0.9f;
        // Two pixels each way are enough: the larger radius, 1.6, gives 0.1 at distance 2 and
        // nothing from 2.1 on.
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                float d = std::sqrt(float(dx * dx + dy * dy));
                float a = Mathf::Clamp01(radius - d + 0.5f) * brightness;
                // Stars wrap across the edges so the picture tiles. Adding size keeps the
                // remainder non-negative: at size 256, x = -2 becomes 254.
                int x = (cx + dx + size) % size, y = (cy + dy + size) % size;
                Color old = t->GetPixel(x, y);
                // Where stars overlap the stronger alpha wins, so a faint rim cannot dim a bright
                // centre.
                if (a > old.a) t->SetPixel(x, y, {1.f, 1.f, 1.f, a});
            }
        }
    }
    return t;
}

}  // namespace Textures

}  // namespace engine
