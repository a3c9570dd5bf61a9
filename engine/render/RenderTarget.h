#pragma once
// RenderTarget: an off-screen framebuffer of any size, multisampled when asked, that frames
// are drawn into (captures at 1080 x 1920, tests at 64 x 64) and read back from.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

class RenderTarget {
public:
    // Needs the renderer's GL context to be current. Check Valid() afterwards.
    RenderTarget(int width, int height, int samples = 4);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool Valid() const { return _valid; }
    const std::string& Error() const { return _error; }
    IntSize Size() const { return {_width, _height}; }
    int Samples() const { return _samples; }

    // The framebuffer to draw into (the multisampled one when there is one).
    uint32_t DrawFramebuffer() const { return _msaaFbo ? _msaaFbo : _resolveFbo; }
    // Resolves the multisampled image into the readable one; the renderer calls this when a
    // frame drawn into this target ends.
    void Resolve();

    // RGBA8, top row first; the resolved image of the last frame.
    void ReadPixels(std::vector<uint8_t>& rgbaTopFirst) const;
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

    uint32_t ColorTexture() const { return _colorTexture; }

private:
    int _width;
    int _height;
    int _samples;
    bool _valid = false;
    std::string _error;
    uint32_t _generation = 0;
    uint32_t _msaaFbo = 0, _msaaColor = 0, _msaaDepth = 0;
    uint32_t _resolveFbo = 0, _colorTexture = 0, _resolveDepth = 0;
};

}  // namespace engine
