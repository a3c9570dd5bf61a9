#pragma once
// SampleRing: the lock-free single-producer / single-consumer queue of mixed frames between the
// main thread (which mixes, in Mixer::Advance) and the audio device's thread (which only copies
// frames out). Frames are `channels` interleaved floats. Indices are monotonic 64-bit counters,
// so full and empty never look alike.
#include <atomic>
#include <cstdint>
#include <vector>

namespace engine {

class SampleRing {
public:
    // Capacity is rounded up to a power of two frames.
    explicit SampleRing(std::int64_t capacityFrames, int channels = 2);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    int Channels() const { return _channels; }
    std::int64_t Capacity() const { return _capacity; }

    // --- producer (main thread) ---
    std::int64_t Free() const;
    // Appends up to `count` frames; returns how many fitted.
    std::int64_t Write(const float* frames, std::int64_t count);
    std::int64_t WriteSilence(std::int64_t count);
    // Frames of silence the device asked for after it ran dry (see PullForDevice); resets to 0.
    std::int64_t TakePrimeRequest() { return _primeRequest.exchange(0, std::memory_order_acq_rel); }

    // --- consumer (device thread, or a test standing in for it) ---
    std::int64_t Available() const;
    // Copies out up to `count` frames; returns how many there were.
    std::int64_t Read(float* out, std::int64_t count);
    std::int64_t Skip(std::int64_t count);
    // One device period: fills all `count` frames of `out`, with silence where the queue runs
    // dry. A backlog beyond a few `lead`s (left by a main-thread hitch) is dropped down to `lead`
    // so latency cannot creep up; a dry queue asks the producer to queue `lead` frames of
    // silence before its next mix, so the device has a cushion again.
    void PullForDevice(float* out, std::int64_t count, std::int64_t lead);

    // Counters for diagnostics: device periods that ran dry, and frames dropped either way.
    std::uint64_t Underruns() const { return _underruns.load(std::memory_order_relaxed); }
    std::uint64_t DroppedFrames() const { return _dropped.load(std::memory_order_relaxed); }
    void CountDropped(std::int64_t frames) { _dropped.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed); }

private:
    std::vector<float> _data;
    std::int64_t _capacity;
    std::int64_t _mask;
    int _channels;
    alignas(64) std::atomic<std::uint64_t> _write{0};
    alignas(64) std::atomic<std::uint64_t> _read{0};
    alignas(64) std::atomic<std::int64_t> _primeRequest{0};
    std::atomic<std::uint64_t> _underruns{0};
    std::atomic<std::uint64_t> _dropped{0};
};

}  // namespace engine
