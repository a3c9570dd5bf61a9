#pragma once
// AudioModule: the audio server hooked into the engine's frame. It owns the device and the
// mixer, advances the mixer once a frame after rendering by the frame's real (unscaled) time,
// and loads the game's clips by name from `<assets root>/sounds/<name>.wav` (or `.ogg`), once
// per name. Audio sources reach it through AudioModule::Current().
//
//   engine.AddModule<AudioModule>();           // silent device when the engine is headless
//   ClipPtr click = AudioModule::Current()->LoadClip("Click_1");
//
// Data files name clips the same way: an AudioClipRef field reads `"Click_1"` (or null for an
// empty slot) and checks at load time that the file is there.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioServer.h"
#include "engine/core/Engine.h"

namespace engine {

class AssetReader;

class AudioModule : public EngineModule {
public:
    // The SDL device, or the silent one when the current engine is headless.
    AudioModule();
    explicit AudioModule(const AudioServerDef& def);
    ~AudioModule() override;

    // The current engine's audio module, or null when it has none.
    static AudioModule* Current();

    AudioServer& Server() { return _server; }
    Mixer& GetMixer() { return _server.GetMixer(); }
    // Tells this module apart from one that happened to reuse its address; voices belong to
    // the mixer of the module that made them.
    std::uint64_t Serial() const { return _serial; }

    // The clip `<assets root>/sounds/<name>.wav` (or .ogg), decoded on first use and shared
    // after. Null when there is no such file or it cannot be decoded; that is logged once per
    // name, so a broken file does not flood the log every time its sound is asked for.
    ClipPtr LoadClip(std::string_view name);
    // The file a clip name stands for, or empty when neither `.wav` nor `.ogg` exists (or the
    // name is not a plain file name).
    static std::filesystem::path FindClipFile(std::string_view name);

    void AfterRender() override;

private:
    AudioServer _server;
    std::map<std::string, ClipPtr, std::less<>> _clips;  // null entries: failed, already logged
    std::uint64_t _serial;
};

// A clip named by a data file, resolved through the current audio module when used.
class AudioClipRef {
public:
    AudioClipRef() = default;
    explicit AudioClipRef(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    bool IsEmpty() const { return _name.empty(); }
    // The loaded clip; null for an empty slot, without an audio module, or when the file
    // cannot be loaded.
    ClipPtr Get() const;

    friend bool operator==(const AudioClipRef&, const AudioClipRef&) = default;

private:
    std::string _name;
};

// Reads a clip name (a string) or an empty slot (null); a name whose file is not under
// `sounds/` is a load error naming the field.
void ReadAssetValue(AssetReader& reader, const nlohmann::json& j, AudioClipRef& out, const std::string& path);

}  // namespace engine
