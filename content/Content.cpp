#include "content/Content.h"

#include "content/Scenes.h"

namespace content {

void Install(engine::Engine& engine, const std::string& assetsDir) {
    (void)assetsDir;
    RegisterScenes(engine);
}

}  // namespace content
