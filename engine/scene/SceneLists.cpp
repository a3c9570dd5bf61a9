/*
 * Gives each engine its own SceneLists through one function-local static.
 */
#include "engine/scene/SceneLists.h"

namespace engine::detail {

SceneLists& Lists() {
    static PerEngine<SceneLists> lists;
    return lists.Get();
}

}  // namespace engine::detail
