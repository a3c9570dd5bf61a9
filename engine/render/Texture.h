#pragma once
// Texture: pixels kept on the CPU (so a texture can be made, edited and drawn headless or
// not) and uploaded lazily. Row 0 is the bottom row, as texture coordinate v = 0.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GpuContext.h"

namespace engine {

enum class TextureFormat { RGBA8, R8 };
enum class TextureWrap { Repeat, Clamp, Mirror };
enum class TextureFilter { Point, Bilinear, Trilinear };

class Texture {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8, Color fill = Color::Clear());
    ~Texture();
    Texture(const Texture& other);  // same pixels, its own GPU texture
    Texture& operator=(const Texture&) = delete;

    // A texture of a known size whose pixels `paint` draws (cleared to transparent, it must not
    // resize it) only when they are first needed: read, written, drawn or copied. A picture a
    // scene is built with but nobody looks at (every one in a headless run) costs no painting.
    static std::shared_ptr<Texture> Painted(int width, int height, std::function<void(Texture&)> paint,
                                            TextureFormat format = TextureFormat::RGBA8);

    // Loads a PNG (or anything stb_image reads) as RGBA8. Null with `error` set on failure.
    static std::shared_ptr<Texture> Load(const std::string& path, std::string* error = nullptr);

    std::string name;
    TextureWrap wrap = TextureWrap::Clamp;
    TextureFilter filter = TextureFilter::Bilinear;

    int Width() const { return _width; }
    int Height() const { return _height; }
    TextureFormat Format() const { return _format; }
    int Channels() const { return _format == TextureFormat::RGBA8 ? 4 : 1; }

    Color GetPixel(int x, int y) const;
    // Out-of-range writes are ignored. Call Apply() when done editing.
    void SetPixel(int x, int y, const Color& c);
    // Raw bytes, row 0 at the bottom, Channels() bytes a pixel.
    const std::vector<uint8_t>& Pixels() const {
        Realize();
        return _pixels;
    }
    std::vector<uint8_t>& EditPixels() {
        Apply();
        return _pixels;
    }
    // Marks the pixels changed: they are uploaded before the texture is next drawn.
    void Apply() {
        Realize();
        ++_version;
    }
    void Resize(int width, int height);  // contents cleared to transparent

    // Whether the pixels are still to be painted (see Painted).
    bool IsPending() const { return static_cast<bool>(_paint); }
    uint64_t Version() const {
        Realize();
        return _version;
    }
    // This texture's place in the order textures were made (a copy is a new one).
    uint64_t Serial() const { return _serial; }
    struct GpuTexture {
        uint32_t generation = 0;
        uint32_t id = 0;
        uint64_t version = 0;
        TextureWrap wrap = TextureWrap::Clamp;
        TextureFilter filter = TextureFilter::Bilinear;
        int width = 0, height = 0;
    };
    GpuTexture& Gpu() const { return _gpu; }

private:
    // Paints a texture made by Painted, the first time its pixels are asked for.
    void Realize() const {
        if (_paint) [[unlikely]]
            PaintNow();
    }
    void PaintNow() const;

    int _width;
    int _height;
    TextureFormat _format;
    mutable std::vector<uint8_t> _pixels;
    uint64_t _version = 1;
    uint64_t _serial = gpu::NextSerial();
    mutable GpuTexture _gpu;
    mutable std::function<void(Texture&)> _paint;
};

// Small textures the game's look is built from.
namespace Textures {
// A round dot with a soft edge in the middle of a transparent square that repeats along u:
// a line drawn with it in tile mode is dotted.
std::shared_ptr<Texture> Dot(int size = 64, float dotRadius = 0.32f);
// A white disc fading to transparent at its rim: the default particle.
std::shared_ptr<Texture> SoftCircle(int size = 64);
// A star field: sparse white points of varied brightness on transparent black; repeats.
std::shared_ptr<Texture> Stars(int size = 256, unsigned seed = 7);
}  // namespace Textures

}  // namespace engine
