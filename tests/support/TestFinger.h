#pragma once
// The tests' finger: pointer events queued here reach Input at the start of the next frame,
// through the same phase a platform's events take.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace testsupport {

class TestFinger : public engine::EngineModule {
public:
    std::vector<engine::InputEvent> next;
    void PollInput(engine::Input& in) override {
        for (auto& e : next) in.Feed(e);
        next.clear();
    }
    void Add(engine::InputEvent::Kind kind, engine::Vector2 p) {
        engine::InputEvent e;
        e.kind = kind;
        e.position = p;
        next.push_back(e);
    }
};

}  // namespace testsupport
