// Clip loading: every WAV encoding we read, OGG Vorbis, resampling at load, and the errors a
// broken or missing file gives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/WavBytes.h"

using namespace engine;

namespace {

// Ends in a slash because file names are appended to it directly; on its own it also serves as the
// folder that must fail to load.
const std::string kDataDir = std::string(LIFTLOAD_SOURCE_DIR) + "/tests/engine/audio/data/";

// Turns a failed load into its message so tests can search the text. Only AudioError is caught, so
// another exception type fails the test. The rate argument 0 keeps the file's own rate, as the
// encoding tests check.
std::string LoadError(const std::vector<std::uint8_t>& bytes, const std::string& name = "bad.wav") {
    try {
        AudioClip::LoadMemory(name, bytes, 0);
    } catch (const AudioError& e) {
        return e.what();
    }
    // Contains none of the fragments the tests look for, so a load that wrongly succeeds fails the
    // search.
    return "(no error)";
}

// Amplitude of the `hz` component of one channel, by correlation over frames [from, to).
double ToneAmplitude(const AudioClip& clip, int channel, double hz, std::int64_t from, std::int64_t to) {
    double s = 0, c = 0;
    for (std::int64_t i = from; i < to; ++i) {
        const double phase = 2 * M_PI * hz * static_cast<double>(i) / clip.SampleRate();
        s += clip.Sample(i, channel) * std::sin(phase);
        c += clip.Sample(i, channel) * std::cos(phase);
    }
    // For a tone of amplitude A and phase p over N frames, s is about A*N/2*cos(p) and c about
    // A*N/2*sin(p). Their hypotenuse is A*N/2 whatever the phase, and 2/N scales it back to A.
    return 2 * std::hypot(s, c) / static_cast<double>(to - from);
}

struct WavCase {
    const char* label;
    wavbytes::Encoding enc;
    double tolerance;  // quantisation step of the encoding
};

class WavEncodings : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavEncodings, DecodeToTheSamplesWritten) {
    const WavCase& c = GetParam();
    std::vector<double> values = {0.0, 0.5, -0.5, 0.25, -0.75, 0.9, -0.125, 0.0625};
    // Stereo values are interleaved left, right, so this pair adds a fifth frame: 10 values over 2
    // channels, against 8 frames for mono.
    if (c.enc.channels == 2) values.insert(values.end(), {0.3, -0.3});
    const ClipPtr clip = AudioClip::LoadMemory(c.label, wavbytes::Wav(c.enc, values), 0);

    ASSERT_EQ(clip->Channels(), c.enc.channels);
    EXPECT_EQ(clip->SampleRate(), static_cast<int>(c.enc.rate));
    // Fatal, unlike the rate check, because the loop below indexes the clip by values.size() and
    // would read past a shorter clip.
    ASSERT_EQ(clip->Frames(), static_cast<std::int64_t>(values.size()) / c.enc.channels);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(clip->Samples()[i], values[i], c.tolerance) << c.label << " sample " << i;
}

// Each tolerance covers the coarser of the encoding's step and float rounding. An 8-bit step is
// 1/128, about 0.008, under the 0.01 allowed; 0.9 held as a float is off by about 2.4e-8, under
// 1e-7. Labels become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Clip, WavEncodings,
    ::testing::Values(WavCase{"pcm8_mono", {1, 8, 1, 11025, false}, 1.0 / 100},
                      WavCase{"pcm16_mono", {1, 16, 1, 44100, false}, 1.0 / 16000},
                      WavCase{"pcm16_stereo", {1, 16, 2, 48000, false}, 1.0 / 16000},
                      WavCase{"pcm24_stereo", {1, 24, 2, 96000, false}, 1e-6},
                      WavCase{"pcm32_mono", {1, 32, 1, 22050, false}, 1e-7},
                      WavCase{"float32_stereo", {3, 32, 2, 44100, false}, 1e-7},
                      WavCase{"float64_mono", {3, 64, 1, 32000, false}, 1e-7},
                      WavCase{"extensible_pcm16_stereo", {1, 16, 2, 48000, true}, 1.0 / 16000},
                      WavCase{"extensible_float32_mono", {3, 32, 1, 48000, true}, 1e-7}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Clip, SkipsUnknownAndOddSizedChunksBeforeTheSamples) {
    const wavbytes::Encoding enc;
    // The padding byte after LIST is not part of its stated size of 3. A reader that skipped only
    // 3 bytes would look for 'fmt ' one byte early and lose track of the chunks after it.
    const auto bytes = wavbytes::Riff({{"LIST", {1, 2, 3}},  // odd: padded to 4 bytes
                                       {"fmt ", wavbytes::Format(enc)},
                                       {"fact", {0, 0, 0, 0}},
                                       {"data", wavbytes::Encode(enc, {0.5, -0.5})}});
    const ClipPtr clip = AudioClip::LoadMemory("chunks", bytes, 0);
    ASSERT_EQ(clip->Frames(), 2);
    EXPECT_NEAR(clip->Samples()[0], 0.5, 1e-4);
    EXPECT_NEAR(clip->Samples()[1], -0.5, 1e-4);
}

TEST(Clip, TruncatedDataChunkKeepsTheFramesPresentAndWarns) {
    const wavbytes::Encoding enc;
    // The third value is the size the chunk header claims: 1000 bytes, though three 16-bit samples
    // fill only 6. The loader has to go by the bytes that are there.
    const auto bytes = wavbytes::Riff({{"fmt ", wavbytes::Format(enc)},
                                       {"data", wavbytes::Encode(enc, {0.25, 0.5, 0.75}), 1000}});
    LogCapture log;
    const ClipPtr clip = AudioClip::LoadMemory("cut.wav", bytes, 0);
    EXPECT_EQ(clip->Frames(), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cut.wav"));
}

TEST(Clip, LoadFileNamesTheClipAfterTheFileAndResamples) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "liftload_clip_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Chime_2.wav").string();
    {
        std::vector<double> samples(4410, 0.4);  // 0.1 s at 44.1 kHz
        const auto bytes = wavbytes::Wav({1, 16, 1, 44100, false}, samples);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before LoadFile opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    const ClipPtr clip = AudioClip::LoadFile(path, 48000);
    EXPECT_EQ(clip->Name(), "Chime_2");
    EXPECT_EQ(clip->SampleRate(), 48000);
    // 4410 frames * 48000 / 44100 = 4800, so the clip still lasts 0.1 s.
    EXPECT_EQ(clip->Frames(), 4800);
    // The input is constant, so the first and last frames must hold 0.4 too; a resampler that
    // blended in silence at the ends would dip there.
    for (std::int64_t i = 0; i < clip->Frames(); ++i) ASSERT_NEAR(clip->Sample(i, 0), 0.4, 2e-4) << i;
    std::filesystem::remove_all(dir);
}

TEST(Clip, ResamplingKeepsPitchAndLoopsSeamlessly) {
    // 441 whole cycles of 882 Hz in 0.5 s: periodic, so the seam is part of the signal too.
    const int inRate = 44100, outRate = 48000;
    std::vector<float> in(22050);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.8f * static_cast<float>(std::sin(2 * M_PI * 882 * i / inRate));
    const ClipPtr clip = AudioClip::FromSamples("tone", in, 1, inRate, outRate);
    ASSERT_EQ(clip->Frames(), 24000);
    double worst = 0;
    // Compares with the same sine computed directly at the output rate, so an error in pitch,
    // phase or level shows up. The first and last frames count as well: they come out right only
    // if the filter reads across the seam instead of running into silence.
    for (std::int64_t i = 0; i < clip->Frames(); ++i) {
        const double want = 0.8 * std::sin(2 * M_PI * 882 * static_cast<double>(i) / outRate);
        worst = std::max(worst, std::fabs(clip->Sample(i, 0) - want));
    }
    EXPECT_LT(worst, 2e-3);
}

TEST(Clip, DownsamplingRemovesWhatTheNewRateCannotHold) {
    // 15 kHz is above the Nyquist limit of 22.05 kHz; it must not fold back as a 7 kHz alias.
    std::vector<float> in(48000);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 15000 * i / 48000.0));
    const ClipPtr clip = AudioClip::FromSamples("high", in, 1, 48000, 22050);
    ASSERT_EQ(clip->Frames(), 22050);
    double energy = 0;
    for (std::int64_t i = 0; i < clip->Frames(); ++i) energy += clip->Sample(i, 0) * clip->Sample(i, 0);
    // This is the RMS level. A 0.5 sine has an RMS of about 0.354, and an unfiltered alias at
    // 22050 - 15000 = 7050 Hz would keep roughly that, so the limit asks for about 51 dB of
    // rejection.
    EXPECT_LT(std::sqrt(energy / clip->Frames()), 1e-3);
}

TEST(Clip, OggVorbisDecodesBothChannelsAtTheMixerRate) {
    // tones_440_660_stereo.ogg: 0.25 s at 44.1 kHz, left 440 Hz at 0.5, right 660 Hz at 0.25
    // (made with sox and oggenc -q 3).
    const ClipPtr clip = AudioClip::LoadFile(kDataDir + "tones_440_660_stereo.ogg", 48000);
    ASSERT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 48000);
    EXPECT_EQ(clip->Frames(), 12000);
    // The 9600 frames are 0.2 s, which holds 88 whole cycles of 440 Hz and 132 of 660 Hz. Over
    // whole cycles the two tones cancel in each other's correlation, so the cross-channel checks
    // below measure real leakage and not an effect of the window.
    const std::int64_t from = 1200, to = 10800;  // away from the codec's edges
    EXPECT_NEAR(ToneAmplitude(*clip, 0, 440, from, to), 0.5, 0.03);
    EXPECT_NEAR(ToneAmplitude(*clip, 1, 660, from, to), 0.25, 0.03);
    // Each channel is also tested for the other's tone, which catches channels that were swapped
    // or mixed together. The looser 0.03 above allows for lossy coding.
    EXPECT_LT(ToneAmplitude(*clip, 0, 660, from, to), 0.01);
    EXPECT_LT(ToneAmplitude(*clip, 1, 440, from, to), 0.01);
}

// One broken input: its label, which also becomes the sound's name, its raw bytes, and a fragment
// the error message must contain.
struct BadFile {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* says;
};

std::vector<BadFile> BadFiles() {
    using namespace wavbytes;
    // The valid base. Each variant below changes a single field of it, so the resulting error can
    // only be about that field.
    const Encoding ok;
    Encoding adpcm = ok;
    adpcm.tag = 2;
    Encoding bits12 = ok;
    bits12.bits = 12;
    Encoding six = ok;
    six.channels = 6;
    Encoding noRate = ok;
    noRate.rate = 0;
    Encoding float16 = ok;
    float16.tag = 3;
    auto fmt = Format(ok);
    auto misaligned = fmt;
    // Block align is at bytes 12 and 13 of the format, low byte first. One 16-bit sample needs 2,
    // so 3 contradicts the other fields.
    misaligned[12] = 3;  // block align 3 for 16-bit mono
    std::vector<std::uint8_t> ogg;
    {
        std::ifstream f(kDataDir + "tones_440_660_stereo.ogg", std::ios::binary);
        ogg.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        ogg.resize(120);  // inside the Vorbis headers
    }
    // Begins with the Ogg page signature, so it looks like OGG until the bytes after it are
    // parsed.
    std::vector<std::uint8_t> oggGarbage = {'O', 'g', 'g', 'S', 0, 2, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    // Near pairs are kept apart on purpose: a missing 'data' chunk and an empty one give different
    // messages, as do a 'fmt ' chunk that states a size of 4 and one that claims 64 bytes but
    // holds fewer.
    return {
        {"empty", {}, "the file is empty"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV or OGG Vorbis file"},
        {"riff_not_wave", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF WAVE file"},
        {"no_fmt", Riff({{"data", {0, 0}}}), "no 'fmt ' chunk"},
        {"no_data", Riff({{"fmt ", fmt}}), "no 'data' chunk"},
        {"empty_data", Riff({{"fmt ", fmt}, {"data", {}}}), "has no samples"},
        {"short_fmt", Riff({{"fmt ", {1, 0, 1, 0}}, {"data", {0, 0}}}), "'fmt ' chunk is too short"},
        {"truncated_fmt", Riff({{"fmt ", fmt, 64}}), "'fmt ' chunk is truncated"},
        {"adpcm", Wav(adpcm, {0}), "unsupported WAV encoding 2"},
        {"12_bit", Riff({{"fmt ", Format(bits12)}, {"data", {0, 0}}}), "sample size of 12 bits"},
        {"float_16_bit", Riff({{"fmt ", Format(float16)}, {"data", {0, 0}}}), "16 bits for float samples"},
        {"six_channels", Wav(six, {0, 0, 0, 0, 0, 0}), "channel count 6"},
        {"rate_0", Wav(noRate, {0}), "invalid WAV sample rate 0"},
        {"block_align", Riff({{"fmt ", misaligned}, {"data", {0, 0}}}), "block alignment 3"},
        {"ogg_cut_in_headers", ogg, "OGG"},
        {"ogg_garbage", oggGarbage, "OGG"},
    };
}

TEST(Clip, MalformedFilesSayWhichFileAndWhatIsWrong) {
    for (const BadFile& bad : BadFiles()) {
        // The .snd ending names no known format, so the WAV and OGG errors expected here show that
        // the loader goes by content, not by extension.
        const std::string name = std::string(bad.label) + ".snd";
        const std::string message = LoadError(bad.bytes, name);
        // Non-fatal checks let one run report all the bad files that fail instead of stopping at
        // the first.
        EXPECT_NE(message.find("cannot load sound '" + name + "'"), std::string::npos) << message;
        EXPECT_NE(message.find(bad.says), std::string::npos) << bad.label << ": " << message;
    }
}

TEST(Clip, MissingFileOrFolderIsAnErrorNamingThePath) {
    const std::string missing = "/nonexistent/sounds/Click_9.wav";
    try {
        AudioClip::LoadFile(missing, 48000);
        // Reached only if nothing was thrown. FAIL records the failure and returns, so the catch
        // below does not swallow it.
        FAIL() << "no error";
    } catch (const AudioError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
    // On Linux a folder can often be opened for reading and fails only when read, so checking the
    // open alone would not be enough to pass this.
    EXPECT_THROW(AudioClip::LoadFile(kDataDir, 48000), AudioError);
}

TEST(Clip, FromSamplesRejectsWhatCannotPlay) {
    const std::vector<float> three = {0, 0, 0};
    // Three samples would make exactly one frame of three channels, so only the channel count can
    // be the reason for refusal. The next two lines isolate a zero rate and an empty clip in the
    // same way.
    EXPECT_THROW(AudioClip::FromSamples("a", three, 3, 48000), AudioError);
    EXPECT_THROW(AudioClip::FromSamples("b", three, 1, 0), AudioError);
    EXPECT_THROW(AudioClip::FromSamples("c", {}, 1, 48000), AudioError);
    const std::vector<float> odd = {0.1f, 0.2f, 0.3f};  // a stereo clip with half a frame over
    // 3 samples / 2 channels gives 1 whole frame; the leftover sample is dropped rather than
    // refused.
    EXPECT_EQ(AudioClip::FromSamples("d", odd, 2, 48000)->Frames(), 1);
}

TEST(Clip, NonFiniteSamplesBecomeSilence) {
    const std::vector<float> bad = {0.5f, NAN, INFINITY, -0.5f};
    const ClipPtr clip = AudioClip::FromSamples("nan", bad, 1, 48000);
    // NaN compares unequal to everything, so this equality also fails if the NaN survived. It
    // matters because one NaN in a mix makes the whole sum NaN.
    EXPECT_EQ(clip->Samples()[1], 0.0f);
    EXPECT_EQ(clip->Samples()[2], 0.0f);
    EXPECT_EQ(clip->Samples()[3], -0.5f);
}

}  // namespace
