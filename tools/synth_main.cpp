// synth: renders every clip of the game's sound catalogue into assets/sounds/ as 16-bit
// 44.1 kHz WAV. Deterministic: the same bytes on every run, so the committed files can always be
// regenerated and compared.
//
//   build/synth                 write all clips into the source tree's assets/sounds/
//   build/synth --out DIR       write them elsewhere
//   build/synth --only Click    only the clips whose file name starts with "Click"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "tools/synth/Music.h"
#include "tools/synth/WavFile.h"

namespace {

using synth::Mono;

struct Entry {
    std::string file;  // without ".wav"
    bool loop;         // loops keep their exact length and get no fades
    double peakDb;
    std::function<std::vector<Mono>()> render;
};

std::function<std::vector<Mono>()> MonoClip(std::function<Mono()> f) {
    return [f] { return std::vector<Mono>{f()}; };
}

std::vector<Entry> Catalogue() {
    using namespace synth;
    std::vector<Entry> list;
    auto variants = [&](const std::string& name, int count, double peakDb, Mono (*f)(int)) {
        for (int v = 0; v < count; ++v)
            list.push_back({name + "_" + std::to_string(v + 1), false, peakDb, MonoClip([f, v] { return f(v); })});
    };
    variants("Click", 3, -3, &Click);
    variants("TapMinigame", 3, -5, &TapMinigame);  // tapped over and over: a touch softer
    list.push_back({"StartFly", false, -3, MonoClip(&StartFly)});
    // A loop sounds for seconds on end: levelled by loudness with the one-shots, not by peak.
    list.push_back({"Fly", true, -10, MonoClip(&Fly)});
    list.push_back({"StopFly", false, -3, MonoClip(&StopFly)});
    variants("BeltRemoved", 3, -3, &BeltRemoved);
    list.push_back({"Win", false, -3, MonoClip(&Win)});
    list.push_back({"Lose", false, -6.5, MonoClip(&Lose)});  // dense and sustained: a lower peak for equal loudness
    variants("StepPopup", 2, -4, &StepPopup);
    variants("SkinChanged", 3, -3, &SkinChanged);
    list.push_back({"BackgroundMusic", true, -7, [] {
                        Stereo s = BackgroundMusic();
                        return std::vector<Mono>{std::move(s.left), std::move(s.right)};
                    }});
    return list;
}

std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Below 40 Hz there is nothing a phone can play, only headroom lost (and any offset left by
// the instruments). A loop is filtered round twice so its seam stays continuous.
void RemoveSubsonics(Mono& m, bool loop) {
    synth::OnePoleHP a, b;
    Mono out(m.size());
    for (int pass = 0; pass < (loop ? 2 : 1); ++pass)
        for (size_t i = 0; i < m.size(); ++i) out[i] = static_cast<float>(b(a(m[i], 40), 40));
    m = std::move(out);
}

void Finish(const Entry& e, std::vector<Mono>& channels) {
    for (Mono& c : channels) RemoveSubsonics(c, e.loop);
    synth::Level(channels, e.peakDb);
    if (e.loop) return;
    for (Mono& c : channels) {
        synth::TrimTail(c);
        synth::FadeIn(c, 0.0005);
        synth::FadeOut(c, std::min(0.08, 0.2 * static_cast<double>(c.size()) / synth::kRate));
    }
}

int Usage() {
    std::fprintf(stderr, "usage: synth [--out DIR] [--only PREFIX]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir = std::string(LIFTLOAD_SOURCE_DIR) + "/assets/sounds";
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) outDir = argv[++i];
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
        else return Usage();
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "synth: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }

    std::printf("%-18s %3s %8s %9s %9s %6s\n", "clip", "ch", "seconds", "peak dB", "rms dB", "seam");
    int written = 0;
    for (const Entry& e : Catalogue()) {
        if (e.file.rfind(only, 0) != 0) continue;
        std::vector<Mono> channels = e.render();
        Finish(e, channels);
        const synth::Measure m = synth::Analyse(channels);
        const std::string path = outDir + "/" + e.file + ".wav";
        try {
            synth::WriteWav(path, channels, Fnv1a(e.file));
            // Read it back through the engine's loader, as the game will.
            const engine::ClipPtr clip = engine::AudioClip::LoadFile(path, 0);
            if (clip->Frames() != static_cast<std::int64_t>(channels[0].size()))
                throw std::runtime_error("read back " + std::to_string(clip->Frames()) + " frames");
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "synth: %s: %s\n", e.file.c_str(), ex.what());
            return 1;
        }
        std::printf("%-18s %3zu %8.3f %9.2f %9.2f %6s\n", e.file.c_str(), channels.size(), m.seconds, m.peakDb,
                    m.rmsDb, e.loop ? std::to_string(m.seamJump).substr(0, 5).c_str() : "-");
        ++written;
    }
    if (written == 0) {
        std::fprintf(stderr, "synth: no clip matches '%s'\n", only.c_str());
        return 2;
    }
    std::printf("%d clips written to %s\n", written, outDir.c_str());
    return 0;
}
