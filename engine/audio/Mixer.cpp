/*
 * Mixes a fixed pool of voices into stereo frames for the output ring. Setters and transport calls
 * only change a voice's state; Advance turns elapsed seconds into whole frames, runs the playing
 * voices through RunCursor, bends the sum with SoftClip and writes it out. A sounding voice that
 * is cut hands its state to a tail, which fades on its own while the voice is reused. When nothing
 * is rendered, the same calls run with a null buffer, so positions and endings still move on.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The most frames mixed in one go; the scratch buffer is sized for it, so Advance must not pass
// larger pieces.
constexpr std::int64_t kChunkFrames = 512;
// The upper 32 bits hold the clip frame and the lower 32 the fraction: frame 1.5 is stored as
// 6442450944.
constexpr double kFixedOne = 4294967296.0;  // 1.0 in 32.32 fixed point
constexpr float kMaxPitch = 16;

// NaN and both infinities become 0, so a bad volume silences and does not play at full level.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Past the knee the mix bends smoothly toward full scale instead of squaring off: several loud
// sounds at once then thicken rather than crackle. Below it the mix is untouched.
constexpr float kKnee = 0.8f;

// The curve meets the straight part with the same slope and never passes 1: an input of 1.0 gives
// 0.8 + 0.2 * tanh(1), about 0.952.
float SoftClip(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float bent = kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
    return std::copysign(bent, x);
}

// Moves by at most rate and stops exactly on target, so callers may compare the two for equality.
float Approach(float value, float target, float rate) {
    if (value < target) return std::min(value + rate, target);
    return std::max(value - rate, target);
}

}  // namespace

Mixer::Mixer(const MixerDef& def)
    : _sampleRate(std::clamp(def.sampleRate, 8000, 384000)),
      _render(def.render),
      _voices(static_cast<size_t>(std::max(1, def.maxVoices))),
      _tails(_voices.size()),
      _chunk(static_cast<size_t>(kChunkFrames * Channels())),
      _ring(static_cast<std::int64_t>(std::max(0.05, def.bufferSeconds) * _sampleRate), Channels()) {
    const double fadeFrames = std::max(0.0, def.fadeSeconds) * _sampleRate;
    // The gain change per frame: 0.005 s at 44100 Hz is 220.5 frames, or about 0.0045 a frame. A
    // fade shorter than one frame gets 2, more than the whole gain range, so gains jump at once
    // and CutOff makes no tails.
    _gainRate = fadeFrames >= 1 ? static_cast<float>(1.0 / fadeFrames) : 2.0f;
    _freeVoices.reserve(_voices.size());
    // Filled backwards because slots are taken from the back, so slot 0 goes out first.
    for (size_t i = _voices.size(); i-- > 0;) _freeVoices.push_back(static_cast<std::uint32_t>(i));
}

Mixer::~Mixer() = default;

// ---------------------------------------------------------------------------------------------
// Voices

VoiceId Mixer::CreateVoice(const VoiceDef& def) {
    if (_freeVoices.empty()) {
        Log::Warning("audio: all " + std::to_string(_voices.size()) + " voices are in use; a sound is dropped");
        return {};
    }
    const std::uint32_t index = _freeVoices.back();
    _freeVoices.pop_back();
    Voice& v = _voices[index];
    v.clip = def.clip;
    v.cursor = 0;
    v.volume = Clamp01(def.volume);
    v.pitch = std::isfinite(def.pitch) ? std::clamp(def.pitch, 0.0f, kMaxPitch) : 1.0f;
    v.gain = 0;
    v.loop = def.loop;
    v.mute = def.mute;
    v.snapGain = false;
    v.group = def.group;
    v.state = State::Stopped;
    // Needs the clip and pitch set above.
    UpdateStep(v);
    return {index, v.generation};
}

void Mixer::DestroyVoice(VoiceId id) {
    Voice* v = Find(id);
    if (!v) return;
    // Must come before the clip is released, since the tail copies it from the voice.
    if (v->state == State::Playing) CutOff(*v);
    v->clip.reset();
    v->state = State::Free;
    // A new generation makes older ids for this slot fail in Find, even after the slot is reused.
    // The value 0 is skipped on wrap-around.
    if (++v->generation == 0) v->generation = 1;
    _freeVoices.push_back(id.index);
}

bool Mixer::IsValid(VoiceId id) const { return Find(id) != nullptr; }

Mixer::Voice* Mixer::Find(VoiceId id) {
    if (!id || id.index >= _voices.size()) return nullptr;
    Voice& v = _voices[id.index];
    return v.generation == id.generation && v.state != State::Free ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const { return const_cast<Mixer*>(this)->Find(id); }

void Mixer::UpdateStep(Voice& v) const {
    if (!v.clip) {
        v.step = 0;
        return;
    }
    // Clip frames to move per output frame: a 22050 Hz clip at pitch 1 in a 44100 Hz mixer gives
    // 0.5. Pitch 0 gives a step of 0, and the voice stays playing in place.
    const double ratio = static_cast<double>(v.pitch) * v.clip->SampleRate() / _sampleRate;
    v.step = static_cast<std::uint64_t>(std::llround(ratio * kFixedOne));
}

float Mixer::TargetGain(const Voice& v) const {
    return v.mute ? 0.0f : v.volume * _groupVolume[static_cast<int>(v.group)] * _master;
}

// Callers run this before changing the cursor, gain or clip, because the tail continues from those
// values.
void Mixer::CutOff(Voice& v) {
    // A voice that has not sounded yet (started this frame) or is silent has nothing to fade.
    if (!_render || _gainRate >= 1 || !v.clip || v.gain <= 0 || v.snapGain) return;
    for (Tail& t : _tails) {
        if (t.clip) continue;
        t.clip = v.clip;
        t.cursor = v.cursor;
        t.step = v.step;
        t.gain = v.gain;
        t.loop = v.loop;
        return;
    }
    // Every tail slot busy: the cut is abrupt, which is the lesser harm than stealing one.
}

// ---------------------------------------------------------------------------------------------
// Settings

void Mixer::SetClip(VoiceId id, ClipPtr clip) {
    Voice* v = Find(id);
    if (!v) return;
    if (v->state == State::Playing) CutOff(*v);
    v->state = State::Stopped;
    v->cursor = 0;
    v->clip = std::move(clip);
    UpdateStep(*v);
}

ClipPtr Mixer::Clip(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->clip : nullptr;
}

void Mixer::SetVolume(VoiceId id, float volume) {
    if (Voice* v = Find(id)) v->volume = Clamp01(volume);
}

float Mixer::Volume(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->volume : 0.0f;
}

void Mixer::SetPitch(VoiceId id, float pitch) {
    Voice* v = Find(id);
    // An unusable pitch leaves the old one in force, unlike CreateVoice, which falls back to 1.
    if (!v || !std::isfinite(pitch)) return;
    v->pitch = std::clamp(pitch, 0.0f, kMaxPitch);
    UpdateStep(*v);
}

float Mixer::Pitch(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->pitch : 1.0f;
}

void Mixer::SetLoop(VoiceId id, bool loop) {
    if (Voice* v = Find(id)) v->loop = loop;
}

bool Mixer::Loop(VoiceId id) const {
    const Voice* v = Find(id);
    return v && v->loop;
}

void Mixer::SetMute(VoiceId id, bool mute) {
    if (Voice* v = Find(id)) v->mute = mute;
}

bool Mixer::Mute(VoiceId id) const {
    const Voice* v = Find(id);
    return v && v->mute;
}

void Mixer::SetGroup(VoiceId id, AudioGroup group) {
    if (Voice* v = Find(id)) v->group = group;
}

AudioGroup Mixer::Group(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->group : AudioGroup::Effects;
}

// Only stores the level. AdvanceVoices picks it up through TargetGain, and sounding voices ramp to
// it, so a change does not click.
void Mixer::SetMasterVolume(float volume) { _master = Clamp01(volume); }

void Mixer::SetGroupVolume(AudioGroup group, float volume) {
    _groupVolume[static_cast<int>(group)] = Clamp01(volume);
}

// ---------------------------------------------------------------------------------------------
// Transport

void Mixer::Play(VoiceId id) {
    Voice* v = Find(id);
    if (!v || !v->clip) return;
    // Only a playing voice is rewound. A paused one, or a stopped one moved by SetTime, starts
    // from where its cursor stands.
    if (v->state == State::Playing) {
        CutOff(*v);
        v->cursor = 0;
    }
    // From the top the clip's own attack starts cleanly, at full gain from the first frame;
    // mid-clip (resumed, or after SetTime) the gain ramps up so the jump does not click.
    v->snapGain = v->cursor == 0;
    v->gain = 0;
    v->state = State::Playing;
}

void Mixer::Stop(VoiceId id) {
    Voice* v = Find(id);
    if (!v) return;
    if (v->state == State::Playing) CutOff(*v);
    v->state = State::Stopped;
    v->cursor = 0;
}

void Mixer::Pause(VoiceId id) {
    Voice* v = Find(id);
    if (!v || v->state != State::Playing) return;
    // The tail fades on with its own cursor, so the voice keeps the exact place to resume from.
    CutOff(*v);
    v->state = State::Paused;
}

void Mixer::Resume(VoiceId id) {
    Voice* v = Find(id);
    if (!v || v->state != State::Paused) return;
    v->snapGain = false;
    v->gain = 0;
    v->state = State::Playing;
}

bool Mixer::IsPlaying(VoiceId id) const {
    const Voice* v = Find(id);
    return v && v->state == State::Playing;
}

bool Mixer::IsPaused(VoiceId id) const {
    const Voice* v = Find(id);
    return v && v->state == State::Paused;
}

double Mixer::Time(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v || !v->clip) return 0;
    // This is the place in the clip, not the time spent playing: at pitch 2 it gains two seconds
    // for each second that passes.
    return static_cast<double>(v->cursor) / kFixedOne / v->clip->SampleRate();
}

std::int64_t Mixer::Position(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? static_cast<std::int64_t>(v->cursor >> 32) : 0;
}

void Mixer::SetTime(VoiceId id, double seconds) {
    Voice* v = Find(id);
    if (!v || !v->clip || !std::isfinite(seconds)) return;
    // A time past the end lands on the last frame, also for a looping voice: 5 s into a one-second
    // 44100 Hz clip becomes frame 44099. The clip must have at least one frame.
    const double last = static_cast<double>(v->clip->Frames() - 1);
    const double frame = std::clamp(seconds * v->clip->SampleRate(), 0.0, last);
    if (v->state == State::Playing) {
        CutOff(*v);
        v->snapGain = false;
        v->gain = 0;
    }
    v->cursor = static_cast<std::uint64_t>(frame * kFixedOne);
}

// ---------------------------------------------------------------------------------------------
// Mixing

bool Mixer::RunCursor(const AudioClip& clip, std::uint64_t& cursor, std::uint64_t step, bool loop,
                      std::int64_t frames, float* mix, float& gain, float target) const {
    // Cursor and gain are updated in place. The result is false once a clip that does not loop has
    // run out, and the caller then rewinds or drops it.
    const std::uint64_t end = static_cast<std::uint64_t>(clip.Frames()) << 32;
    if (!mix) {
        // Same arithmetic as mixing frame by frame, in one go (and safe for any span of time).
        const unsigned __int128 total = static_cast<unsigned __int128>(cursor) +
                                        static_cast<unsigned __int128>(step) * static_cast<std::uint64_t>(frames);
        // Nobody hears this span, so the ramp is skipped.
        gain = target;
        if (total >= end && !loop) return false;
        // Looping over 1000 frames, an advance of 2500 from the start ends at frame 500. The
        // 128-bit total cannot overflow before the remainder is taken.
        cursor = static_cast<std::uint64_t>(total % end);
        return true;
    }

    const float* samples = clip.Samples();
    const int channels = clip.Channels();
    const std::int64_t clipFrames = clip.Frames();
    std::int64_t done = 0;
    while (done < frames) {
        if (cursor >= end) {
            if (!loop) return false;
            cursor %= end;
        }
        std::int64_t span = frames - done;
        // Rounds up to the number of output frames that still start inside the clip, so the inner
        // loop needs no end check. With 10 frames left and a step of 1.5 that is 7, the last one
        // read at 9.0. A step of 0 must not reach the division.
        if (step > 0) span = std::min<std::int64_t>(span, static_cast<std::int64_t>((end - cursor + step - 1) / step));
        float* out = mix + done * 2;
        std::uint64_t c = cursor;
        for (std::int64_t i = 0; i < span; ++i, c += step) {
            if (gain != target) gain = Approach(gain, target, _gainRate);
            const std::int64_t idx = static_cast<std::int64_t>(c >> 32);
            const float* a = samples + idx * channels;
            float left = a[0];
            // For a mono clip this is the same sample as the left, which puts it on both sides.
            float right = a[channels - 1];
            // The cast keeps the low 32 bits, the fraction. At 0 the sample is used as it is, so a
            // clip at the mixer's rate and pitch 1 is not altered by interpolation.
            const std::uint32_t frac = static_cast<std::uint32_t>(c);
            if (frac != 0) {
                // Linear interpolation toward the next frame (the first again when looping).
                const float f = static_cast<float>(frac * (1.0 / kFixedOne));
                const std::int64_t next = idx + 1;
                // After the last frame of a clip that does not loop, the neighbour is silence.
                float nl = 0, nr = 0;
                if (next < clipFrames || loop) {
                    const float* b = samples + (next < clipFrames ? next : 0) * channels;
                    nl = b[0];
                    nr = b[channels - 1];
                }
                left += (nl - left) * f;
                right += (nr - right) * f;
            }
            out[2 * i] += left * gain;
            out[2 * i + 1] += right * gain;
        }
        cursor = c;
        done += span;
    }
    // A clip that ends exactly with this block is reported now and not one call later, as in the
    // branch without a buffer.
    if (cursor >= end) {
        if (!loop) return false;
        cursor %= end;
    }
    return true;
}

void Mixer::AdvanceVoices(std::int64_t frames, float* mix) {
    for (Voice& v : _voices) {
        if (v.state != State::Playing) continue;
        const float target = TargetGain(v);
        // Taken here and not in Play, so volume changes made between Play and the next Advance
        // count from the first frame.
        if (v.snapGain) {
            v.gain = target;
            v.snapGain = false;
        }
        if (!RunCursor(*v.clip, v.cursor, v.step, v.loop, frames, mix, v.gain, target)) {
            v.state = State::Stopped;
            v.cursor = 0;
        }
    }
    for (Tail& t : _tails) {
        if (!t.clip) continue;
        // Only as long as the fade lasts; a tail never outlives its ramp to silence.
        const std::int64_t fadeLeft = static_cast<std::int64_t>(std::ceil(t.gain / _gainRate));
        // A tail at gain 0.5 with a 220.5-frame fade needs 110.25 frames, rounded up to 111.
        const std::int64_t n = std::min(frames, fadeLeft);
        const bool sounding = RunCursor(*t.clip, t.cursor, t.step, t.loop, n, mix, t.gain, 0.0f);
        // Without a buffer the tail is dropped at once, as its fade would not be heard.
        if (!sounding || t.gain <= 0 || !mix) t.clip.reset();
    }
}

void Mixer::Advance(double seconds) {
    if (!(seconds > 0)) return;  // also refuses NaN
    // The fraction carries over so that no time is lost: at 44100 Hz, frames of 1/144 s are 306.25
    // samples long and come out as 306, 306, 306, 307.
    _carry += seconds * _sampleRate;
    // A frame time such as 1/60 s is not exact in binary; without the allowance 800 frames
    // could come out as 799 and then 801.
    const double whole = std::floor(_carry + 1e-6);
    _carry -= whole;
    std::int64_t frames = static_cast<std::int64_t>(whole);
    if (frames <= 0) return;
    _framesMixed += static_cast<std::uint64_t>(frames);

    if (!_render) {
        AdvanceVoices(frames, nullptr);
        return;
    }
    // Done before the free room is read, so that the silence is counted in it.
    if (const std::int64_t prime = _ring.TakePrimeRequest(); prime > 0) _ring.WriteSilence(prime);
    // More than the ring can take (a long hitch, or nobody reading): the oldest part is never
    // heard, but the voices still move through it so they stay in step with the game.
    const std::int64_t room = _ring.Free();
    if (frames > room) {
        // With 1000 frames due and room for 600, the voices first skip 400 unheard and the last
        // 600 are mixed.
        AdvanceVoices(frames - room, nullptr);
        _ring.CountDropped(frames - room);
        frames = room;
    }
    while (frames > 0) {
        const std::int64_t n = std::min(frames, kChunkFrames);
        float* chunk = _chunk.data();
        // Voices and tails add to the buffer, so it has to start at zero for each piece.
        std::fill(chunk, chunk + n * 2, 0.0f);
        AdvanceVoices(n, chunk);
        // Applied to the finished sum, because it is the voices together that overshoot.
        for (std::int64_t i = 0; i < n * 2; ++i) chunk[i] = SoftClip(chunk[i]);
        _ring.Write(chunk, n);
        frames -= n;
    }
}

MixerStats Mixer::Stats() const {
    MixerStats s;
    for (const Voice& v : _voices) {
        if (v.state != State::Free) ++s.voicesInUse;
        if (v.state == State::Playing) ++s.voicesPlaying;
    }
    // Counts every frame advanced, including those dropped or passed without rendering.
    s.framesMixed = _framesMixed;
    s.framesDropped = _ring.DroppedFrames();
    s.underruns = _ring.Underruns();
    return s;
}

}  // namespace engine
