/*
 * Passes interleaved float frames from one writing thread to one reading thread through a block of
 * memory sized once. Each side advances its own counter after it is done with the slots, and loads
 * the other's to learn how far it may go. Counters only grow and are masked into slots, so a copy
 * may split at the block's end. PullForDevice builds on the reading side to trim a backlog and
 * cover a shortage.
 */
#include "engine/audio/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace engine {

SampleRing::SampleRing(std::int64_t capacityFrames, int channels) : _channels(channels) {
    // A power of two lets a mask turn counters into slots; a request for 24000 frames becomes
    // 32768.
    std::int64_t capacity = 1;
    while (capacity < capacityFrames) capacity <<= 1;
    _capacity = capacity;
    _mask = capacity - 1;
    _data.assign(static_cast<size_t>(capacity * channels), 0.0f);
}

std::int64_t SampleRing::Free() const {
    const std::uint64_t w = _write.load(std::memory_order_relaxed);
    // Pairs with the release stores in Read and Skip, so slots counted as free are no longer being
    // read.
    const std::uint64_t r = _read.load(std::memory_order_acquire);
    return _capacity - static_cast<std::int64_t>(w - r);
}

std::int64_t SampleRing::Available() const {
    const std::uint64_t w = _write.load(std::memory_order_acquire);
    const std::uint64_t r = _read.load(std::memory_order_relaxed);
    return static_cast<std::int64_t>(w - r);
}

std::int64_t SampleRing::Write(const float* frames, std::int64_t count) {
    const std::uint64_t w = _write.load(std::memory_order_relaxed);
    const std::int64_t n = std::min(count, Free());
    if (n <= 0) return 0;
    // With capacity 8, w = 14 and n = 5, start is 6: two frames fill the end and three go to the
    // front.
    const std::int64_t start = static_cast<std::int64_t>(w) & _mask;
    const std::int64_t first = std::min(n, _capacity - start);
    if (frames) {
        std::memcpy(&_data[start * _channels], frames, sizeof(float) * first * _channels);
        std::memcpy(&_data[0], frames + first * _channels, sizeof(float) * (n - first) * _channels);
    } else {
        std::memset(&_data[start * _channels], 0, sizeof(float) * first * _channels);
        std::memset(&_data[0], 0, sizeof(float) * (n - first) * _channels);
    }
    // Stored after the copy, so a reader that sees the new count also sees the samples.
    _write.store(w + static_cast<std::uint64_t>(n), std::memory_order_release);
    return n;
}

std::int64_t SampleRing::WriteSilence(std::int64_t count) { return Write(nullptr, count); }

std::int64_t SampleRing::Read(float* out, std::int64_t count) {
    const std::uint64_t r = _read.load(std::memory_order_relaxed);
    const std::int64_t n = std::min(count, Available());
    if (n <= 0) return 0;
    const std::int64_t start = static_cast<std::int64_t>(r) & _mask;
    const std::int64_t first = std::min(n, _capacity - start);
    std::memcpy(out, &_data[start * _channels], sizeof(float) * first * _channels);
    std::memcpy(out + first * _channels, &_data[0], sizeof(float) * (n - first) * _channels);
    _read.store(r + static_cast<std::uint64_t>(n), std::memory_order_release);
    return n;
}

std::int64_t SampleRing::Skip(std::int64_t count) {
    const std::uint64_t r = _read.load(std::memory_order_relaxed);
    const std::int64_t n = std::min(count, Available());
    if (n <= 0) return 0;
    _read.store(r + static_cast<std::uint64_t>(n), std::memory_order_release);
    return n;
}

void SampleRing::PullForDevice(float* out, std::int64_t count, std::int64_t lead) {
    const std::int64_t available = Available();
    const std::int64_t maxBacklog = 4 * lead;
    // With count 480 and lead 960, 6000 waiting frames exceed 4320, so 4560 are skipped and 960
    // remain after the read.
    if (available > count + maxBacklog) CountDropped(Skip(available - count - lead));
    const std::int64_t got = Read(out, count);
    if (got < count) {
        std::memset(out + got * _channels, 0, sizeof(float) * (count - got) * _channels);
        _underruns.fetch_add(1, std::memory_order_relaxed);
        // A store, not an addition: several dry periods before the producer takes the request
        // still ask for a single lead.
        _primeRequest.store(lead, std::memory_order_release);
    }
}

}  // namespace engine
