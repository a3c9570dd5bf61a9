#pragma once
// What a capture shows where the end-to-end tests look: the mean colour of a patch of it, and
// which launch-site scenery lies in front of the pad.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/ImageIO.h"

namespace e2e {

// The mean colour of the pixels in [x0, x1) x [y0, y1), top row first, of a PNG.
inline engine::Color MeanColour(const std::filesystem::path& png, int x0, int y0, int x1, int y1) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string error;
    EXPECT_TRUE(engine::ReadPng(png.string(), w, h, px, &error)) << png << ": " << error;
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = y0; y < y1 && y < h; ++y)
        for (int x = x0; x < x1 && x < w; ++x, ++n)
            for (int k = 0; k < 3; ++k) sum[k] += px[(static_cast<size_t>(y) * w + x) * 4 + k] / 255.0;
    if (n == 0) return engine::Color::Clear();
    return engine::Color(float(sum[0] / n), float(sum[1] / n), float(sum[2] / n), 1.f);
}

// The scenery whose ground fills the strip along the bottom of a 1080 x 1920 capture of the
// pad (below the LAUNCH button): the one whose ground, as it is drawn there, is nearest.
inline std::string SceneryShown(const std::filesystem::path& png) {
    struct Ground {
        const char* name;
        engine::Color drawn;
    };
    const Ground grounds[] = {{"Meadow", {0.57f, 0.98f, 0.43f, 1.f}},
                              {"Desert", {1.f, 0.78f, 0.51f, 1.f}},
                              {"Snow", {0.93f, 1.f, 1.f, 1.f}},
                              {"Island", {1.f, 1.f, 0.72f, 1.f}}};
    const engine::Color c = MeanColour(png, 100, 1760, 980, 1900);
    std::string nearest = "nothing";
    float best = 0.1f;  // farther from every ground than this: none of them is shown
    for (const Ground& g : grounds) {
        const float d = std::hypot(c.r - g.drawn.r, c.g - g.drawn.g, c.b - g.drawn.b);
        if (d < best) best = d, nearest = g.name;
    }
    return nearest;
}

}  // namespace e2e
