#pragma once
// Connects a platform back end to the engine's frame: events become input at the start of a
// frame, and the window shows the frame at its end.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/platform/Platform.h"

namespace app {

class PlatformModule : public engine::EngineModule {
public:
    explicit PlatformModule(engine::Platform& platform) : _platform(platform) {}
    void PollInput(engine::Input& input) override;
    void AfterRender() override;

private:
    engine::Platform& _platform;
    std::vector<engine::PlatformEvent> _events;
};

}  // namespace app
