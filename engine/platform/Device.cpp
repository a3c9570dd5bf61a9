/*
 * Passes vibration and link requests to the current platform, or only logs them when there is
 * none.
 */
#include "engine/platform/Device.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Url.h"

namespace engine {

namespace {
// Not owned: the platform must outlive its use here, or be replaced through `Use`, where null
// restores logging.
Platform* g_platform = nullptr;
}

void Device::Use(Platform* platform) { g_platform = platform; }

void Device::Vibrate(int milliseconds) {
    if (g_platform)
        g_platform->Vibrate(milliseconds);
    else
        Log::Info("vibrate " + std::to_string(milliseconds) + " ms");
}

bool Device::OpenURL(std::string_view url) {
    if (g_platform) return g_platform->OpenUrl(url);
    // Reached only without a platform; otherwise the platform decides.
    if (!IsOpenableUrl(url)) {
        Log::Warning("refused to open '" + std::string(url) + "': only http and https links open");
        return false;
    }
    Log::Info("would open " + std::string(url));
    return true;
}

}  // namespace engine
