#pragma once
// Input as the game reads it: the primary pointer (mouse button 0 or the first finger), keys,
// and the screen size. Platforms, scripted input and the bot feed events at the start of a
// frame; the game reads the state for the rest of it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Key, Quit, Resize };
    Kind kind = Kind::PointerMove;
    Vector2 position{0.f};  // screen pixels, origin bottom left
    std::string key;        // for Key: "Escape", "Space", "A", ...
    int width = 0, height = 0;  // for Resize
};

class Input {
public:
    Input();
    void BeginFrame();
    void Feed(const InputEvent& e);

    bool pointerWentDown() const { return _down; }
    bool pointerIsDown() const { return _held; }
    bool pointerWentUp() const { return _up; }
    Vector2 pointerPosition() const { return _position; }
    bool keyWentDown(std::string_view name) const;
    const std::vector<InputEvent>& frameEvents() const { return _events; }
    int screenWidth() const { return _width; }
    int screenHeight() const { return _height; }
    void SetScreenSize(int w, int h);

    // Shortcuts on the current engine's input, in the usual game-engine words.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static int touchCount();
    static bool GetKeyDown(std::string_view name);

private:
    bool _down = false, _held = false, _up = false;
    Vector2 _position{0.f};
    std::vector<std::string> _keys;
    std::vector<InputEvent> _events;
    int _width = 1080, _height = 1920;
};

class Screen {
public:
    static int width();
    static int height();
    // The interface is laid out for this portrait size and scaled to the screen.
    static constexpr int kDesignWidth = 1080;
    static constexpr int kDesignHeight = 1920;
};

}  // namespace engine
