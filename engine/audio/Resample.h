#pragma once
// Band-limited sample-rate conversion (Kaiser-windowed sinc), done once when a clip loads.
// The signal is treated as periodic, so a clip cut to loop stays seamless after conversion; a
// one-shot's edges are near silence, where wrapping is inaudible. A constant stays constant.
#include <span>
#include <vector>

namespace engine::audio_detail {

// Returns round(frames * dstRate / srcRate) frames of `channels` interleaved samples.
std::vector<float> Resample(std::span<const float> interleaved, int channels, int srcRate, int dstRate);

}  // namespace engine::audio_detail
