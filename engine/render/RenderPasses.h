#pragma once
// The frame's drawing, in passes. The render module begins the frame on its target (the
// window, or an off-screen target for a capture), runs the passes in order, and ends it.
// Cameras draw the scene at order 0; screen interfaces draw at order 100 and above. A pass
// is run once per target a frame is drawn into, so a capture draws exactly what the window
// shows, at the capture's size.
#include <functional>
#include <map>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"

namespace engine {

class Renderer;

struct FrameContext {
    Renderer& renderer;
    IntSize target;     // pixels of the target being drawn
    bool offscreen;     // a capture (not the window)
};

class RenderPasses {
public:
    using Pass = std::function<void(FrameContext&)>;
    // Returns an id for Remove. Passes of equal order run in the order they were added.
    static int Add(int order, Pass pass) {
        auto& r = Registry();
        int id = ++r.nextId;
        r.passes.emplace(std::make_pair(order, id), std::move(pass));
        return id;
    }
    static void Remove(int id) {
        auto& r = Registry();
        for (auto it = r.passes.begin(); it != r.passes.end(); ++it)
            if (it->first.second == id) {
                r.passes.erase(it);
                return;
            }
    }
    static void RunAll(FrameContext& ctx) {
        auto snapshot = Registry().passes;  // a pass may add or remove passes
        for (auto& [key, pass] : snapshot) pass(ctx);
    }

private:
    struct Table {
        std::map<std::pair<int, int>, Pass> passes;
        int nextId = 0;
    };
    static Table& Registry() {
        static PerEngine<Table> table;
        return table.Get();
    }
};

}  // namespace engine
