#pragma once
// The frame's drawing, in passes. The render module begins the frame on its target (the
// window, or an off-screen target for a capture), runs the passes in order, and ends it.
// Cameras draw the scene at order 0; screen interfaces draw at order 100 and above. A pass
// is run once per target a frame is drawn into, so a capture draws exactly what the window
// shows, at the capture's size.
#include <functional>
#include <map>
#include <memory>
#include <vector>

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
        r.dirty = true;
        return id;
    }
    static void Remove(int id) {
        auto& r = Registry();
        for (auto it = r.passes.begin(); it != r.passes.end(); ++it)
            if (it->first.second == id) {
                r.passes.erase(it);
                r.dirty = true;
                return;
            }
    }
    static void RunAll(FrameContext& ctx) {
        auto& r = Registry();
        // Runs over a snapshot (a pass may add or remove passes), rebuilt only when the passes
        // change, so a steady frame allocates nothing here.
        if (r.dirty) {
            r.snapshot.clear();
            for (auto& [key, pass] : r.passes) r.snapshot.push_back(std::make_shared<Pass>(pass));
            r.dirty = false;
        }
        // Only RunAll rebuilds the snapshot, so it stays put while the passes run; a pass
        // removed mid-frame still runs this frame (the snapshot holds it).
        for (size_t i = 0; i < r.snapshot.size(); ++i) (*r.snapshot[i])(ctx);
    }

private:
    struct Table {
        std::map<std::pair<int, int>, Pass> passes;
        std::vector<std::shared_ptr<Pass>> snapshot;
        bool dirty = true;
        int nextId = 0;
    };
    static Table& Registry() {
        static PerEngine<Table> table;
        return table.Get();
    }
};

}  // namespace engine
