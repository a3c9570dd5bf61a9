/*
 * Builds an off-screen framebuffer, copies multisampled drawing into a plain texture, and hands
 * that texture back as bytes with the top row first or as a PNG. Without multisampling the
 * texture's own framebuffer is drawn into directly; with it, drawing lands in separate
 * renderbuffers, and Resolve has to run before a readback sees the new image. The GL names belong
 * to the context generation noted at construction, so resolving, reading and deleting are skipped
 * once that generation has ended.
 */
#include "engine/render/RenderTarget.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Gl.h"
#include "engine/render/GpuContext.h"
#include "engine/render/ImageIO.h"

namespace engine {

RenderTarget::RenderTarget(int width, int height, int samples)
    : _width(std::max(width, 1)), _height(std::max(height, 1)), _samples(samples) {
    // Generation 0 means there is no context to create names in. The target then stays invalid,
    // with its names at 0 and the reason in _error.
    _generation = gpu::CurrentGeneration();
    if (_generation == 0) {
        _error = "no renderer is running on a GL context";
        return;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    _samples = std::clamp(samples, 0, static_cast<int>(maxSamples));
    // One sample is plain drawing, so it takes the path without a resolve. Where the driver allows
    // 4 samples, a request for 8 becomes 4, and a request for 1 becomes 0.
    if (_samples == 1) _samples = 0;

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

    // The readable image: a colour texture (also usable as a texture, e.g. to show a capture).
    glGenTextures(1, &_colorTexture);
    glBindTexture(GL_TEXTURE_2D, _colorTexture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, _width, _height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &_resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTexture, 0);
    // Depth belongs on this framebuffer only when it is drawn into directly. With multisampling it
    // just receives colour, and depth lives in _msaaDepth.
    if (_samples == 0) {
        glGenRenderbuffers(1, &_resolveDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, _resolveDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _resolveDepth);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (ok && _samples > 0) {
        glGenRenderbuffers(1, &_msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, _msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, _width, _height);
        glGenRenderbuffers(1, &_msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, _msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_DEPTH24_STENCIL8, _width, _height);
        glGenFramebuffers(1, &_msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _msaaDepth);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    _valid = ok;
    if (!ok) _error = "the GL driver refused a " + std::to_string(_width) + " x " + std::to_string(_height) + " framebuffer";
}

RenderTarget::~RenderTarget() {
    // Names from an ended context must not be deleted: a newer context may use the same numbers
    // for its own objects. Within a live one, names still at 0 are ignored by GL, so a half-built
    // target needs no special case.
    if (!gpu::IsLive(_generation)) return;
    GLuint fbos[2] = {_msaaFbo, _resolveFbo};
    GLuint rbs[3] = {_msaaColor, _msaaDepth, _resolveDepth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &_colorTexture);
}

void RenderTarget::Resolve() {
    if (!_valid || !_msaaFbo || !gpu::IsLive(_generation)) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFbo);
    // ES 3 demands identical source and destination rectangles when the source is multisampled, so
    // this copy can neither scale nor flip. Both sides are RGBA8, as a resolve also requires.
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::ReadPixels(std::vector<uint8_t>& out) const {
    const size_t row = static_cast<size_t>(_width) * 4;
    // Sized and zeroed before the checks, so a caller gets a full-size buffer of zeros even when
    // nothing can be read.
    out.assign(row * _height, 0);
    if (!_valid || !gpu::IsLive(_generation)) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL reads the bottom row first; files and tests want the top row first.
    std::vector<uint8_t> swap(row);
    // Half the rows are enough, since each step swaps a pair. With height 5, rows 0 and 4 then 1
    // and 3 trade places, and row 2 stays.
    for (int y = 0; y < _height / 2; ++y) {
        uint8_t* a = out.data() + y * row;
        uint8_t* b = out.data() + (_height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}

bool RenderTarget::SavePng(const std::string& path, std::string* error) const {
    if (!_valid) {
        if (error) *error = "Cannot capture to " + path + ": " + _error;
        return false;
    }
    std::vector<uint8_t> pixels;
    ReadPixels(pixels);
    return WritePng(path, _width, _height, pixels.data(), error);
}

}  // namespace engine
