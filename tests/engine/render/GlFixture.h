#pragma once
// One headless GL ES context and renderer for the whole test program (making and tearing down
// EGL contexts per test is slow and gains nothing), and small helpers to render into an
// off-screen target and read its pixels.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine::testing {

struct Rgba {
    int r, g, b, a;
    int Brightness() const { return r + g + b; }
};

class Capture {
public:
    Capture(int width, int height, std::vector<uint8_t> pixels)
        : _width(width), _height(height), _pixels(std::move(pixels)) {}
    int Width() const { return _width; }
    int Height() const { return _height; }
    // (x, y) with y counted from the TOP row, as in the PNG file.
    Rgba At(int x, int y) const {
        const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Same pixel addressed from the bottom left, as screen coordinates are.
    Rgba AtScreen(float x, float y) const { return At(static_cast<int>(x), _height - 1 - static_cast<int>(y)); }

private:
    int _width, _height;
    std::vector<uint8_t> _pixels;
};

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    static Renderer& R();
    static const std::shared_ptr<Font>& TestFont();
    // Renders `draw` between BeginFrame and EndFrame on a fresh width x height target cleared
    // to `clear`, and returns the resolved pixels.
    static Capture Render(int width, int height, const std::function<void(Renderer&)>& draw,
                          Color clear = Color::Black());
};

}  // namespace engine::testing
