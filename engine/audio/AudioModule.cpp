/*
 * Finds, loads and caches the game's clips by name and moves the mixer on once a frame. An
 * AudioClipRef holds only a name: ReadAssetValue checks that its file exists when data is read,
 * and Get asks the current module for the clip when it is needed. LoadClip then answers from its
 * cache or decodes the file through the server.
 */
#include "engine/audio/AudioModule.h"

#include "engine/assets/AssetReader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Starts at 1 so that a source's initial serial of 0 matches no module.
std::uint64_t g_nextSerial = 1;

AudioServerDef DefForCurrentEngine() {
    AudioServerDef def;
    def.headless = Engine::HasCurrent() ? Engine::Current().options().headless : true;
    // The game's clips are made at 44.1 kHz: mixing at their rate spares resampling them at load
    // (the music alone would take a good part of the start-up budget).
    def.sampleRate = 44100;
    return def;
}

// Clip names are plain file names: a data file must not reach outside the sounds folder.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string_view::npos;
}
}  // namespace

AudioModule::AudioModule() : AudioModule(DefForCurrentEngine()) {}

AudioModule::AudioModule(const AudioServerDef& def) : _server(def), _serial(g_nextSerial++) {}

AudioModule::~AudioModule() = default;

AudioModule* AudioModule::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    return Engine::Current().GetModule<AudioModule>();
}

// When both files exist the .wav wins, being tried first. A file system error counts as no file
// instead of throwing.
fs::path AudioModule::FindClipFile(std::string_view name) {
    if (!IsPlainName(name)) return {};
    const fs::path folder = Resources::Root() / "sounds";
    std::error_code ec;
    for (const char* ext : {".wav", ".ogg"}) {
        fs::path file = folder / (std::string(name) + ext);
        if (fs::is_regular_file(file, ec)) return file;
    }
    return {};
}

ClipPtr AudioModule::LoadClip(std::string_view name) {
    // A null entry is a hit too, which is what keeps a failed name from being tried and logged
    // again.
    auto it = _clips.find(name);
    if (it != _clips.end()) return it->second;
    ClipPtr clip;
    const fs::path file = FindClipFile(name);
    if (file.empty()) {
        Log::Error("sound clip '" + std::string(name) + "': no file sounds/" + std::string(name) +
                   ".wav or .ogg under " + Resources::Root().string());
    } else {
        try {
            clip = _server.LoadClip(file.string());
        } catch (const AudioError& e) {
            Log::Error(e.what());
        }
    }
    _clips.emplace(std::string(name), clip);
    return clip;
}

// Unscaled time keeps sounds at their own speed whatever the game's time scale is.
void AudioModule::AfterRender() { _server.Advance(Time::unscaledDeltaTime()); }

ClipPtr AudioClipRef::Get() const {
    if (_name.empty()) return nullptr;
    AudioModule* module = AudioModule::Current();
    return module ? module->LoadClip(_name) : nullptr;
}

void ReadAssetValue(AssetReader& reader, const Json& j, AudioClipRef& out, const std::string& path) {
    if (j.is_null()) {
        out = AudioClipRef();
        return;
    }
    if (!j.is_string()) reader.Fail(path, "a clip name such as \"Click_1\" (a file in sounds/), or null", j);
    const std::string& name = j.get_ref<const std::string&>();
    // Only the file's presence is checked here; a file that cannot be decoded shows up later, as a
    // logged error and a null clip from LoadClip.
    if (AudioModule::FindClipFile(name).empty())
        reader.Fail(path, "expected a clip name, but there is no sounds/" + name + ".wav or .ogg");
    out = AudioClipRef(name);
}

}  // namespace engine
