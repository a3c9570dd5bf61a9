#pragma once
// The engine: owns the scenes, the clocks, the routine scheduler, the tweens and the modules
// (physics, presentation, audio) and runs one frame in a fixed, written-down order:
//   1 input  2 clocks  3 fixed steps (OnPhysicsStep, physics tweens, physics, contacts,
//   routines waiting for a step)  4 UI events, OnFirstFrame, OnFrame  5 routines, frame tweens,
//   animators  6 OnLateFrame, particles, cameras  7 deferred destruction  8 render, end-of-frame
//   routines, captures  9 scene switch.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class TweenManager;
class Input;
class RandomGenerator;

// A back end hooked into the frame. Modules run in the order they were added.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void PollInput(Input&) {}                 // phase 1
    virtual void FixedStep(float) {}                  // phase 3, after OnPhysicsStep and physics tweens
    virtual void UIEvents() {}                        // phase 4, before OnFirstFrame/OnFrame
    virtual void Animate(float) {}                    // phase 5, after routines and tweens
    virtual void LateFrame(float) {}                  // phase 6, after OnLateFrame
    virtual void Render(bool) {}                      // phase 8; the flag: GL work wanted this frame
    virtual void AfterRender() {}                     // phase 8, after end-of-frame routines
    virtual void ObjectDestroyed(GameObject&) {}      // phase 7, just before an object is freed
    virtual void ComponentDestroyed(Component&) {}    // before a component is freed
    virtual void SceneSwitched() {}                   // phase 9, after a new scene became active
};

struct EngineOptions {
    bool headless = true;
    bool virtualClock = true;  // headless runs always use it
    uint64_t seed = 0;
    std::string dataDir;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();
    // Bumped by every new engine; per-engine statics compare against it to start clean.
    static uint64_t Generation();

    const EngineOptions& options() const { return _options; }

    // ---- the frame ----
    void Frame();
    void RunFrames(int64_t n) {
        for (int64_t i = 0; i < n && !_quitRequested; ++i) Frame();
    }
    bool quitRequested() const { return _quitRequested; }
    void RequestQuit() { _quitRequested = true; }
    // The real time the coming frame stands for: measured by a windowed run's platform, or a
    // recorded frame's on a virtual clock replaying it. Negative: a virtual clock's 1/fps.
    void SetMeasuredDelta(double seconds) { _measuredDelta = seconds; }

    // ---- modules ----
    template <class M, class... Args>
    M& AddModule(Args&&... args) {
        auto m = std::make_unique<M>(std::forward<Args>(args)...);
        M& ref = *m;
        _modules.push_back(std::move(m));
        return ref;
    }
    template <class M>
    M* GetModule() const {
        for (auto& m : _modules)
            if (auto* p = dynamic_cast<M*>(m.get())) return p;
        return nullptr;
    }

    // ---- scenes ----
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    // A scene built in steps, in order: a load at once runs them all, an asynchronous load one
    // a frame, so that its progress tells how far it has come.
    void RegisterScene(int buildIndex, std::string name, std::vector<SceneBuilder> steps);
    bool HasScene(int buildIndex) const { return _sceneBuilders.count(buildIndex) != 0; }
    // Switches at the end of this frame.
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Builds and activates a scene at once (start-up and tests).
    void LoadSceneNow(int buildIndex);
    Scene& ActiveScene() { return *_active; }
    Scene& PersistentScene() { return *_persistent; }
    void DontDestroyOnLoad(GameObject& go);
    // The scene new objects go to: the one being built, else the active one.
    Scene& CreationScene() { return _buildingScene ? *_buildingScene : *_active; }

    // ---- objects ----
    GameObject& CreateObject(Scene& scene, std::string_view name, Transform* parent = nullptr);
    GameObject& CreateObject(std::string_view name, Transform* parent = nullptr) {
        return CreateObject(parent ? *parent->gameObject().scene() : CreationScene(), name, parent);
    }
    // Deferred: torn down at the end of this frame, children first.
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    // Tears down everything destroyed so far (the frame does this in phase 7).
    void FlushDestroyed();

    // ---- templates ----
    using TemplateBuilder = std::function<void(GameObject& root)>;
    void RegisterTemplate(std::string name, TemplateBuilder builder);
    bool HasTemplate(std::string_view name) const;
    // A fresh copy of a template; its root is named after it. The whole tree is built first,
    // then OnCreate and OnEnable run for it, parents before children, inside this call.
    GameObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);
    // A copy of a live object tree; references inside the tree point at the copies.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

    // ---- services ----
    RoutineScheduler& routines() { return *_routines; }
    TweenManager& tweens() { return *_tweens; }
    Input& input() { return *_input; }
    RandomGenerator& random() { return *_random; }

    // ---- clocks (read through Time) ----
    struct Clock {
        double time = 0, fixedTime = 0, realTime = 0;
        // The real time the last frame stood for, before the cap on a frame's time (what a
        // recording of the run writes, and what its replay gives back through SetMeasuredDelta).
        double frameDelta = 0;
        float deltaTime = 0, fixedDeltaTime = 0.02f, unscaledDeltaTime = 0;
        int64_t frameCount = 0;
        bool inFixedStep = false;
        int targetFrameRate = 60;
        double dateStart = 0;
    };
    const Clock& clock() const { return _clock; }
    Clock& clockMutable() { return _clock; }

    // Every behaviour in creation order (holes are nullptr until compacted).
    const std::vector<Behaviour*>& behaviours() const { return _behaviours; }

    // Hash of every live object's name, active flag and world transform in hierarchy order,
    // of its behaviours' enabled flags and of what each component adds (Component::DigestState),
    // combined with `extra` (the prefs rows, from the caller). Equal runs, equal hashes.
    uint64_t StateHash(std::string_view extra = {}) const;

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;

    void CountHooks(uint32_t state, int delta);
    void SetBits(Behaviour& b, uint32_t bits);
    void ClearBits(Behaviour& b, uint32_t bits);
    template <uint32_t Want, class Call>
    void DispatchHook(Call call);
    void RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void RefreshBehaviour(Behaviour& b);
    void UpdateActivation(GameObject& go, bool force);
    void ActivateBuilt(GameObject& root);
    bool IsLive(const GameObject& go) const;
    void Teardown(GameObject& go);
    void RunTeardownHooks(GameObject& go);
    void FreeObject(GameObject& go);
    void TeardownComponent(Component& c);
    void UnloadScene(std::unique_ptr<Scene>& scene);
    std::unique_ptr<Scene> BuildScene(int buildIndex, bool live);
    // Runs one build step into `scene`; a step that throws unloads the scene and passes it on.
    void RunBuildStep(std::unique_ptr<Scene>& scene, const SceneBuilder& step);
    void ActivateScene(std::unique_ptr<Scene> scene);
    void CompactBehaviours();

    void AdvanceClocks();
    void RunFixedSteps();
    void DispatchFirstFrames();
    void SwitchSceneIfReady();

    EngineOptions _options;
    Clock _clock;
    double _fixedAccumulator = 0;
    double _measuredDelta = -1;
    bool _quitRequested = false;

    std::unique_ptr<RoutineScheduler> _routines;
    std::unique_ptr<TweenManager> _tweens;
    std::unique_ptr<Input> _input;
    std::unique_ptr<RandomGenerator> _random;
    std::vector<std::unique_ptr<EngineModule>> _modules;

    std::unique_ptr<Scene> _active, _persistent, _staging;
    Scene* _buildingScene = nullptr;
    int _buildDepth = 0;
    std::map<int, std::pair<std::string, std::vector<SceneBuilder>>> _sceneBuilders;
    std::map<std::string, TemplateBuilder, std::less<>> _templates;
    int _pendingScene = -1;
    std::shared_ptr<AsyncOperation> _pendingAsync;
    int _pendingAsyncIndex = -1;
    size_t _stagingSteps = 0;  // build steps of the asynchronous load done so far

    std::vector<Behaviour*> _behaviours;
    std::vector<uint32_t> _hookState;  // each behaviour's flags, mirrored densely for dispatch
    int _hookWanted[3] = {0, 0, 0};     // behaviours not (yet) known to skip each hook
    size_t _behaviourHoles = 0;
    std::vector<Ref<Behaviour>> _firstFrameQueue;
    std::vector<Ref<Object>> _destroyQueue;
    bool _tearingDown = false;
    Engine* _previous = nullptr;
};

// Shortcuts on the current engine.
inline void Destroy(GameObject* go) { Engine::Current().Destroy(go); }
inline void Destroy(GameObject& go) { Engine::Current().Destroy(&go); }
inline void Destroy(Component* c) { Engine::Current().Destroy(c); }
inline GameObject* Instantiate(std::string_view templateName, Transform* parent = nullptr) {
    return Engine::Current().Instantiate(templateName, parent);
}
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return Engine::Current().Instantiate(original, parent);
}
inline void DontDestroyOnLoad(GameObject& go) { Engine::Current().DontDestroyOnLoad(go); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    Engine& e = Engine::Current();
    if (T* t = e.ActiveScene().FindObjectOfType<T>(includeInactive)) return t;
    return e.PersistentScene().FindObjectOfType<T>(includeInactive);
}

// A value that starts fresh under every new engine: statics the game keeps for the run
// ("created empty when first used") are reachable from a fresh Engine in each test.
template <class T>
class PerEngine {
public:
    T& Get() {
        uint64_t g = Engine::Generation();
        if (_generation != g) {
            _value = T{};
            _generation = g;
        }
        return _value;
    }
    T* operator->() { return &Get(); }

private:
    T _value{};
    uint64_t _generation = 0;
};

}  // namespace engine
