/*
 * Runs the frame loop and owns the scenes, objects and behaviours it drives. Objects are built
 * inert, then activation walks the tree and fires their lifecycle hooks; a dense array of flags,
 * parallel to the behaviour list, decides who gets the per-frame hooks. Destruction is split in
 * two: Destroy marks and queues, and FlushDestroyed later runs the hooks and frees memory. Scene
 * loads are likewise requested at any time but carried out at the end of a frame. Because hooks
 * can change nearly anything, loops that call them work on snapshots of weak references or on
 * indices.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StateDigest.h"
#include "engine/core/Tween.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
uint64_t g_generation = 0;

// Headless runs start their local clock at a fixed moment: 2026-01-01 12:00:00.
constexpr double kVirtualDateStart = 1767268800.0;

constexpr uint32_t kMaxFixedStepsPerFrame = 17;  // a frame never stands for more than 1/3 s
// Caps game time per frame, so a long stall does not turn into one huge step.
constexpr double kMaxDeltaTime = 1.0 / 3.0;

// Eight behaviours' hook flags at a time, as two vectors of four lanes.
constexpr size_t kHookBlock = 8;
using FlagLanes = uint32_t __attribute__((vector_size(16)));

// Whether any of the eight flags at `flags` reads `need` under `mask`.
inline bool AnyDue(const uint32_t* flags, uint32_t mask, uint32_t need) {
    FlagLanes a, b;
    std::memcpy(&a, flags, sizeof a);
    std::memcpy(&b, flags + 4, sizeof b);
    const FlagLanes due = ((a & mask) == need) | ((b & mask) == need);
    return (due[0] | due[1] | due[2] | due[3]) != 0;
}

// Copies raw pointers into references that read as null once their object is gone, so a caller can
// run hooks while objects are added or destroyed.
template <class T>
std::vector<Ref<T>> Snapshot(const std::vector<T*>& v) {
    std::vector<Ref<T>> out;
    out.reserve(v.size());
    for (T* p : v) out.emplace_back(p);
    return out;
}
}  // namespace

Engine::Engine(EngineOptions options) : _options(std::move(options)) {
    // Engines nest: the new one becomes current and the destructor puts the former one back, so
    // they must be destroyed in reverse order of creation.
    _previous = g_current;
    g_current = this;
    ++g_generation;
    // Must come before the clock is set up below, which picks its start date from this option.
    if (_options.headless) _options.virtualClock = true;
    _routines = std::make_unique<RoutineScheduler>();
    _tweens = std::make_unique<TweenManager>();
    _input = std::make_unique<Input>();
    _random = std::make_unique<RandomGenerator>(_options.seed);
    _active = std::make_unique<Scene>(-1, "Untitled", true);
    _persistent = std::make_unique<Scene>(-2, "DontDestroyOnLoad", true);
    _clock.dateStart = _options.virtualClock ? kVirtualDateStart : DateTime::LocalWallClock();
}

Engine::~Engine() {
    // Scenes go before the tweens, routines and modules because teardown hooks and FreeObject may
    // still use those. The current pointer is restored last, since destroyed behaviours unregister
    // through it.
    FlushDestroyed();
    UnloadScene(_staging);
    UnloadScene(_active);
    UnloadScene(_persistent);
    _tweens.reset();
    _routines.reset();
    while (!_modules.empty()) _modules.pop_back();
    g_current = _previous;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}
bool Engine::HasCurrent() { return g_current != nullptr; }
uint64_t Engine::Generation() { return g_generation; }

// ---------------------------------------------------------------- behaviours and activation

void Engine::CountHooks(uint32_t state, int delta) {
    constexpr uint32_t kHookBits[3] = {Behaviour::kWantsPhysicsStep, Behaviour::kWantsFrame, Behaviour::kWantsLateFrame};
    for (int h = 0; h < 3; ++h)
        if (state & kHookBits[h]) _hookWanted[h] += delta;
}

// Counts only bits that were not yet set, so setting one twice does not skew the hook counters.
// Flag changes on a registered behaviour must go through here or ClearBits, or its entry in
// _hookState goes stale.
void Engine::SetBits(Behaviour& b, uint32_t bits) {
    CountHooks(bits & ~b._state, +1);
    b._state |= bits;
    if (b._order < _behaviours.size() && _behaviours[b._order] == &b) _hookState[b._order] = b._state;
}

void Engine::ClearBits(Behaviour& b, uint32_t bits) {
    CountHooks(bits & b._state, -1);
    b._state &= ~bits;
    // The slot check covers behaviours that are not registered, whose _order may point at somebody
    // else's entry.
    if (b._order < _behaviours.size() && _behaviours[b._order] == &b) _hookState[b._order] = b._state;
}

template <uint32_t Want, class Call>
void Engine::DispatchHook(Call call) {
    // Nobody left who wants this hook (every behaviour kept the default): skip the scan.
    constexpr int h = Want == Behaviour::kWantsPhysicsStep ? 0 : (Want == Behaviour::kWantsFrame ? 1 : 2);
    if (_hookWanted[h] == 0) return;
    // The mask includes kDestroying but the required value does not, so a behaviour marked for
    // destruction stops matching at once, even later in the same pass.
    constexpr uint32_t mask = Behaviour::kLive | Behaviour::kStarted | Behaviour::kDestroying | Want;
    constexpr uint32_t need = Behaviour::kLive | Behaviour::kStarted | Want;
    // The flags sit in one dense array, so behaviours that skip a hook cost a load, not a
    // visit. Indexed, not iterated: hooks may add behaviours (they wait for their first frame).
    // Most behaviours want none of the hooks, so eight flags are tested at once and a run of eight
    // that are not due is passed in one go; nothing changes flags while no hook is called, so
    // this visits exactly the behaviours the one-by-one scan visits, in the same order.
    size_t i = 0;
    while (i < _hookState.size()) {
        if (i + kHookBlock <= _hookState.size() && !AnyDue(_hookState.data() + i, mask, need)) {
            i += kHookBlock;
            continue;
        }
        // Flags are read again before each call, so a hook that disables a later behaviour in this
        // block prevents that one's call.
        const size_t end = i + kHookBlock;
        for (; i < end && i < _hookState.size(); ++i)
            if ((_hookState[i] & mask) == need) call(_behaviours[i]);
    }
}

void Engine::RegisterBehaviour(Behaviour* b) {
    b->_order = static_cast<uint32_t>(_behaviours.size());
    _behaviours.push_back(b);
    _hookState.push_back(b->_state);
    CountHooks(b->_state, +1);
}

// Leaves a hole instead of shifting the list, so indices held by a running dispatch stay correct.
// A zero flag word never matches in DispatchHook, which therefore does not reach the null pointer.
void Engine::UnregisterBehaviour(Behaviour* b) {
    if (b->_order < _behaviours.size() && _behaviours[b->_order] == b) {
        _behaviours[b->_order] = nullptr;
        _hookState[b->_order] = 0;
        CountHooks(b->_state, -1);
        ++_behaviourHoles;
    }
}

void Engine::CompactBehaviours() {
    // Compacts only with at least 64 holes that make up a quarter of the list: 100 holes among 400
    // entries qualify, among 401 they do not.
    if (_behaviourHoles < 64 || _behaviourHoles * 4 < _behaviours.size()) return;
    size_t w = 0;
    for (Behaviour* b : _behaviours) {
        if (!b) continue;
        // Moves survivors down in their original order and renumbers them, so an index taken
        // before this call is stale after it.
        b->_order = static_cast<uint32_t>(w);
        _hookState[w] = b->_state;
        _behaviours[w++] = b;
    }
    _behaviours.resize(w);
    _hookState.resize(w);
    _behaviourHoles = 0;
}

// Hooks may run on an object only when its scene is live and its build has finished.
bool Engine::IsLive(const GameObject& go) const {
    return !go._awaitingActivation && go._scene && go._scene->_live;
}

// Brings a behaviour's lifecycle in line with its enabled flag and its object's active state.
// Calling it when nothing has changed does nothing.
void Engine::RefreshBehaviour(Behaviour& b) {
    if (b._state & Behaviour::kDestroying) return;
    GameObject& go = b.gameObject();
    // OnCreate depends on the object being active and not on the behaviour being enabled, so a
    // disabled behaviour is created too.
    if (go._activeInHierarchy && !(b._state & Behaviour::kCreated)) {
        // Each bit is set before its hook runs, so a nested refresh from inside the hook does not
        // run that hook a second time.
        SetBits(b, Behaviour::kCreated);
        b.OnCreate();
        if (b._state & Behaviour::kDestroying) return;
    }
    // Worked out after OnCreate, which may have disabled the behaviour or deactivated its object.
    bool shouldLive = go._activeInHierarchy && b._enabled;
    bool live = (b._state & Behaviour::kLive) != 0;
    if (shouldLive && !live) {
        SetBits(b, Behaviour::kLive);
        // A behaviour enters the first-frame queue once, however often it is toggled before its
        // turn comes.
        if (!(b._state & (Behaviour::kStarted | Behaviour::kQueuedFirstFrame))) {
            SetBits(b, Behaviour::kQueuedFirstFrame);
            _firstFrameQueue.emplace_back(&b);
        }
        b.OnEnable();
    } else if (!shouldLive && live) {
        ClearBits(b, Behaviour::kLive);
        b.OnDisable();
    }
}

// Recomputes whether an object is active from its own flag and its parent's state, then refreshes
// its behaviours before going down to the children. force makes the walk continue where the state
// did not change, as when a new tree is activated.
void Engine::UpdateActivation(GameObject& go, bool force) {
    if (!IsLive(go) || go._destroying) return;
    Transform* p = go._transform->parent();
    bool now = go._activeSelf && (!p || p->gameObject()._activeInHierarchy);
    bool was = go._activeInHierarchy;
    if (now == was && !force) return;
    go._activeInHierarchy = now;

    // Collected first because the hooks called below may add or remove components.
    std::vector<Ref<Behaviour>> behaviours;
    for (auto& c : go._components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            if (!now && was) ++b->_routineEpoch;  // routines stop with their object
            behaviours.emplace_back(b);
        }
    for (auto& r : behaviours)
        if (Behaviour* b = r.Get()) RefreshBehaviour(*b);
    // A hook may have flipped this object again; that nested call has handled the subtree.
    if (go._activeInHierarchy != now) return;

    Ref<GameObject> self(&go);
    for (auto& child : Snapshot(go._transform->_children)) {
        if (!self) return;
        Transform* c = child.Get();
        // A hook may have moved the child elsewhere, in which case this subtree no longer decides
        // its state.
        if (c && c->parent() == go._transform) UpdateActivation(c->gameObject(), force);
    }
}

// Clears the waiting mark on the whole tree before any hook runs; UpdateActivation turns back at
// an object that still carries it.
void Engine::ActivateBuilt(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->_awaitingActivation = false;
        for (Transform* c : g->_transform->_children) stack.push_back(&c->gameObject());
    }
    UpdateActivation(root, true);
}

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(Scene& scene, std::string_view name, Transform* parent) {
    std::unique_ptr<GameObject> owned(new GameObject(&scene, name));
    GameObject* go = owned.get();
    // During a build or in a scene that is not live, the object stays inert until ActivateBuilt
    // reaches it.
    go->_awaitingActivation = _buildDepth > 0 || !scene._live;
    // A parent's scene takes precedence over the scene argument, so a child lives in the same
    // scene as its parent.
    Scene* home = parent ? parent->gameObject()._scene : &scene;
    home->Adopt(std::move(owned));
    if (parent) {
        go->_transform->_parent = parent;
        parent->_children.push_back(go->_transform);
        // A child must not become active ahead of a parent that is still being built.
        if (parent->gameObject()._awaitingActivation) go->_awaitingActivation = true;
    } else {
        home->AddRoot(go->_transform);
    }
    if (!go->_awaitingActivation) UpdateActivation(*go, true);
    return *go;
}

// Marks the whole subtree immediately, which stops its frame hooks, but queues only the top
// object, since teardown takes the children along. Memory stays valid until the queue is flushed.
void Engine::Destroy(GameObject* go) {
    if (!go || go->_destroying) return;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->_destroying = true;
        for (auto& c : g->_components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) SetBits(*b, Behaviour::kDestroying);
        for (Transform* c : g->_transform->_children) stack.push_back(&c->gameObject());
    }
    _destroyQueue.emplace_back(go);
}

void Engine::Destroy(Component* c) {
    if (!c) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("a Transform cannot be destroyed; destroy its object instead ('" + c->gameObject().name + "')");
        return;
    }
    // Plain components carry no destroying flag and may be queued twice; the second entry reads as
    // null once the first has been handled.
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (b->_state & Behaviour::kDestroying) return;
        SetBits(*b, Behaviour::kDestroying);
    }
    _destroyQueue.emplace_back(c);
}

void Engine::FlushDestroyed() {
    while (!_destroyQueue.empty()) {
        std::vector<Ref<Object>> queue;
        // Swapped out because teardown hooks may call Destroy and grow the queue. The outer loop
        // repeats until no hook adds anything more.
        queue.swap(_destroyQueue);
        for (auto& r : queue) {
            Object* o = r.Get();
            // An earlier entry may have freed this one already, for example when a parent was
            // queued before its child.
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                Teardown(*go);
            else if (auto* c = dynamic_cast<Component*>(o))
                TeardownComponent(*c);
        }
    }
    CompactBehaviours();
}

// Runs the closing hooks of a subtree, children before parents, without freeing anything. Within
// one object the OnDisable calls come first and the OnDestroy calls follow.
void Engine::RunTeardownHooks(GameObject& go) {
    go._destroying = true;
    for (auto& child : Snapshot(go._transform->_children))
        if (Transform* c = child.Get()) RunTeardownHooks(c->gameObject());
    std::vector<Ref<Behaviour>> behaviours;
    for (auto& c : go._components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
    for (auto& r : behaviours) {
        Behaviour* b = r.Get();
        if (!b) continue;
        SetBits(*b, Behaviour::kDestroying);
        ++b->_routineEpoch;
        if (b->_state & Behaviour::kLive) {
            ClearBits(*b, Behaviour::kLive);
            b->OnDisable();
        }
    }
    go._activeInHierarchy = false;
    for (auto& r : behaviours) {
        Behaviour* b = r.Get();
        // A behaviour whose OnCreate never ran gets no OnDestroy, so the two stay paired.
        if (b && (b->_state & Behaviour::kCreated)) {
            ClearBits(*b, Behaviour::kCreated);  // OnDestroy runs once
            b->OnDestroy();
        }
    }
}

// Frees a subtree from the leaves up and runs no lifecycle hooks, so RunTeardownHooks must come
// first. The loop ends because each freed child removes itself from its parent's list.
void Engine::FreeObject(GameObject& go) {
    while (!go._transform->_children.empty()) FreeObject(go._transform->_children.back()->gameObject());
    // Modules are told while the object and its components still exist, so they can look up what
    // they hold for it.
    for (auto& m : _modules) m->ObjectDestroyed(go);
    Transform* t = go._transform;
    if (t->_parent) {
        auto& sib = t->_parent->_children;
        sib.erase(std::find(sib.begin(), sib.end(), t));
        t->_parent = nullptr;
    } else if (go._scene) {
        go._scene->RemoveRoot(t);
    }
    if (go._scene) {
        std::unique_ptr<GameObject> owned = go._scene->Release(&go);
        // Deletes the object, after which go is a dangling reference.
        owned.reset();
    }
}

void Engine::Teardown(GameObject& go) {
    Ref<GameObject> self(&go);
    RunTeardownHooks(go);
    if (self) FreeObject(go);
}

void Engine::TeardownComponent(Component& c) {
    Ref<Component> self(&c);
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        ++b->_routineEpoch;
        if (b->_state & Behaviour::kLive) {
            ClearBits(*b, Behaviour::kLive);
            b->OnDisable();
        }
        // OnDisable may have led to the component being freed, so self is tested before b is
        // touched again.
        if (self && (b->_state & Behaviour::kCreated)) {
            ClearBits(*b, Behaviour::kCreated);
            b->OnDestroy();
        }
    }
    if (!self) return;
    for (auto& m : _modules) m->ComponentDestroyed(c);
    auto& list = c._gameObject->_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    // Erasing the owning pointer deletes the component; c must not be used afterwards.
    if (it != list.end()) list.erase(it);
}

// ---------------------------------------------------------------- templates

void Engine::RegisterTemplate(std::string name, TemplateBuilder builder) { _templates[std::move(name)] = std::move(builder); }

bool Engine::HasTemplate(std::string_view name) const { return _templates.find(name) != _templates.end(); }

// Builds a registered template as a parentless object, attaches it, then activates it, so hooks
// first run on the finished tree in its final place. An unknown name is logged and gives null.
GameObject* Engine::Instantiate(std::string_view templateName, Transform* parent) {
    auto it = _templates.find(templateName);
    if (it == _templates.end()) {
        Log::Error("no template named '" + std::string(templateName) + "'");
        return nullptr;
    }
    Scene& scene = parent ? *parent->gameObject().scene() : CreationScene();
    // While the depth is above zero, CreateObject leaves new objects inert.
    ++_buildDepth;
    GameObject* root = &CreateObject(scene, templateName, nullptr);
    Ref<GameObject> rootRef(root);
    try {
        it->second(*root);
    } catch (...) {
        // A throwing builder leaves no half-built tree behind, and the depth is restored so that
        // later objects activate normally.
        --_buildDepth;
        if (rootRef) {
            RunTeardownHooks(*root);
            FreeObject(*root);
        }
        throw;
    }
    if (parent) root->transform().SetParent(parent, false);
    --_buildDepth;
    // Reads the scene from the root again, because the builder may have moved it, for instance
    // with DontDestroyOnLoad. A parent still awaiting activation will activate this tree along
    // with itself.
    if (_buildDepth == 0 && root->scene()->_live && !(parent && parent->gameObject()._awaitingActivation))
        ActivateBuilt(*root);
    return root;
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    Scene& scene = parent ? *parent->gameObject().scene() : CreationScene();
    // Maps each original object, transform and component to its copy, for redirecting references
    // once the whole tree exists.
    std::unordered_map<const Object*, Object*> copies;
    detail::CloneFixups fixups;
    ++_buildDepth;

    std::function<GameObject*(const GameObject&, Transform*)> copyTree = [&](const GameObject& src,
                                                                              Transform* under) -> GameObject* {
        GameObject& dst = CreateObject(scene, src.name, under);
        dst.tag = src.tag;
        dst._layer = src._layer;
        dst._activeSelf = src._activeSelf;
        dst._transform->_localPosition = src._transform->_localPosition;
        dst._transform->_localRotation = src._transform->_localRotation;
        dst._transform->_localScale = src._transform->_localScale;
        copies[&src] = &dst;
        copies[src._transform] = dst._transform;
        for (auto& c : src._components) {
            // CreateObject has already given the copy a transform, and its values were copied
            // above.
            if (c.get() == src._transform) continue;
            std::unique_ptr<Component> copy;
            if (c->_cloner) {
                // The previous collector is put back afterwards, so a copy that starts another
                // Instantiate does not mix up the two sets of references.
                detail::CloneFixups* previous = detail::g_cloneFixups;
                detail::g_cloneFixups = &fixups;
                copy = c->_cloner(*c);
                detail::g_cloneFixups = previous;
            }
            if (!copy) {
                Log::Error("a component of '" + src.name + "' cannot be copied; the copy goes without it");
                continue;
            }
            // Component's copy constructor leaves _cloner empty; without this line a copy could
            // not itself be copied.
            copy->_cloner = c->_cloner;
            copies[c.get()] = copy.get();
            dst.AttachComponent(std::move(copy));
        }
        for (Transform* child : src._transform->_children) copyTree(child->gameObject(), dst._transform);
        return &dst;
    };
    // Copied without a parent and attached later, so copying an object beneath itself does not
    // make the walk run into its own copy.
    GameObject* root = copyTree(original, nullptr);
    // References into the copied tree now point at the copies; others stay as they were.
    for (detail::RefBase* r : fixups.refs) {
        auto it = copies.find(r->Resolve());
        if (it != copies.end()) r->Assign(it->second);
    }
    if (parent) root->transform().SetParent(parent, false);
    --_buildDepth;
    if (_buildDepth == 0 && root->scene()->_live && !(parent && parent->gameObject()._awaitingActivation))
        ActivateBuilt(*root);
    return root;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    std::vector<SceneBuilder> steps;
    steps.push_back(std::move(builder));
    RegisterScene(buildIndex, std::move(name), std::move(steps));
}

void Engine::RegisterScene(int buildIndex, std::string name, std::vector<SceneBuilder> steps) {
    _sceneBuilders[buildIndex] = {std::move(name), std::move(steps)};
}

// Runs one builder with _buildingScene set and restores the former value either way. If the
// builder throws, the partial scene is unloaded and the caller's pointer becomes null.
void Engine::RunBuildStep(std::unique_ptr<Scene>& scene, const SceneBuilder& step) {
    Scene* previous = _buildingScene;
    _buildingScene = scene.get();
    try {
        if (step) step(*scene);
    } catch (...) {
        _buildingScene = previous;
        UnloadScene(scene);
        throw;
    }
    _buildingScene = previous;
}

// Runs all the build steps in one go. Unlike LoadScene, it throws for an unknown index.
std::unique_ptr<Scene> Engine::BuildScene(int buildIndex, bool live) {
    auto it = _sceneBuilders.find(buildIndex);
    if (it == _sceneBuilders.end()) throw std::runtime_error("no scene registered at index " + std::to_string(buildIndex));
    auto scene = std::make_unique<Scene>(buildIndex, it->second.first, live);
    for (const SceneBuilder& step : it->second.second) RunBuildStep(scene, step);
    return scene;
}

void Engine::UnloadScene(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    FlushDestroyed();
    // Runs the hooks of all roots before freeing any of them, so an OnDestroy can still reach
    // other objects of the same scene.
    for (auto& root : Snapshot(scene->_roots))
        if (Transform* t = root.Get()) RunTeardownHooks(t->gameObject());
    while (!scene->_roots.empty()) FreeObject(scene->_roots.back()->gameObject());
    // Objects made by OnDestroy hooks while the scene was going away go with it.
    FlushDestroyed();
    while (!scene->_roots.empty()) {
        GameObject& g = scene->_roots.back()->gameObject();
        RunTeardownHooks(g);
        FreeObject(g);
    }
    scene.reset();
}

// Replaces the active scene with one already built. The old scene is torn down completely before
// the first hook of the new one runs.
void Engine::ActivateScene(std::unique_ptr<Scene> scene) {
    UnloadScene(_active);
    // Routines and tweens of the old scene are dealt with here, ahead of activation, so those
    // started by the new scene's hooks are not caught.
    _routines->BumpSceneEpoch();
    _tweens->KillSceneOwned();
    _active = std::move(scene);
    // Must be set before ActivateBuilt, because UpdateActivation ignores objects whose scene is
    // not live.
    _active->_live = true;
    for (auto& root : Snapshot(_active->_roots))
        if (Transform* t = root.Get()) ActivateBuilt(t->gameObject());
    // Objects the builder marked to survive loads moved out of the scene before it went live.
    for (auto& root : Snapshot(_persistent->_roots))
        if (Transform* t = root.Get(); t && t->gameObject()._awaitingActivation) ActivateBuilt(t->gameObject());
    for (auto& m : _modules) m->SceneSwitched();
}

void Engine::LoadSceneNow(int buildIndex) { ActivateScene(BuildScene(buildIndex, false)); }

// Only records the index; the switch happens at the end of the frame. If called several times in a
// frame, the last valid request wins.
void Engine::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Error("no scene registered at index " + std::to_string(buildIndex));
        return;
    }
    _pendingScene = buildIndex;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (!HasScene(buildIndex)) {
        Log::Error("no scene registered at index " + std::to_string(buildIndex));
        return op;
    }
    UnloadScene(_staging);
    _stagingSteps = 0;
    _pendingAsync = op;
    _pendingAsyncIndex = buildIndex;
    return op;
}

void Engine::DontDestroyOnLoad(GameObject& go) {
    Transform* root = go._transform->root();
    if (root != go._transform) Log::Warning("'" + go.name + "' is not a root object; its root survives loads instead");
    GameObject& r = root->gameObject();
    if (r._scene == _persistent.get()) return;
    // Only roots are listed by a scene, so the transform leaves one list and joins the other
    // around the move.
    r._scene->RemoveRoot(root);
    r.MoveToScene(_persistent.get());
    _persistent->AddRoot(root);
}

void Engine::SwitchSceneIfReady() {
    if (_pendingScene >= 0) {
        int index = _pendingScene;
        // Cleared before loading, so a LoadScene call from one of the new scene's hooks is kept
        // for the next frame.
        _pendingScene = -1;
        LoadSceneNow(index);
        return;
    }
    if (!_pendingAsync) return;
    if (!_pendingAsync->isDone) {
        // One build step a frame; the last one readies the scene.
        const auto& [name, steps] = _sceneBuilders.at(_pendingAsyncIndex);
        if (!_staging) _staging = std::make_unique<Scene>(_pendingAsyncIndex, name, false);
        if (_stagingSteps < steps.size()) RunBuildStep(_staging, steps[_stagingSteps++]);
        // Building accounts for the first 0.9 of the progress: after one of four steps it reads
        // 0.225. The rest is added on activation.
        _pendingAsync->progress = steps.empty() ? 0.9f : 0.9f * static_cast<float>(_stagingSteps) / static_cast<float>(steps.size());
        if (_stagingSteps >= steps.size()) {
            _pendingAsync->progress = 0.9f;
            _pendingAsync->isDone = true;
        }
        if (!_pendingAsync->isDone) return;
    }
    // While activation is not allowed, the finished scene waits in _staging and this test is
    // repeated each frame.
    if (_pendingAsync->allowSceneActivation) {
        // The operation is moved out first, so a hook of the new scene can start another
        // asynchronous load without it being overwritten here.
        auto op = std::move(_pendingAsync);
        ActivateScene(std::move(_staging));
        op->progress = 1.f;
        op->activated = true;
    }
}

// ---------------------------------------------------------------- the frame

void Engine::AdvanceClocks() {
    int fps = _clock.targetFrameRate > 0 ? _clock.targetFrameRate : 60;
    // A virtual clock steps whole frames unless a replayed recording gives each frame's time.
    double dt = _measuredDelta >= 0 ? _measuredDelta : 1.0 / fps;
    _clock.realTime += dt;
    _clock.frameDelta = dt;
    // Real time has already taken the full amount: a 2 s stall adds 2 s there but only a third of
    // a second to game time.
    dt = std::min(dt, kMaxDeltaTime);
    _clock.unscaledDeltaTime = static_cast<float>(dt);
    _clock.deltaTime = static_cast<float>(dt);
    _clock.time += dt;
    ++_clock.frameCount;
}

void Engine::RunFixedSteps() {
    const double step = _clock.fixedDeltaTime;
    _fixedAccumulator += _clock.deltaTime;
    uint32_t steps = 0;
    // The small tolerance keeps rounding from delaying a step that is due. With a step of 0.02 and
    // 0.05 accumulated, two steps run and 0.01 carries over.
    while (_fixedAccumulator + 1e-9 >= step && steps < kMaxFixedStepsPerFrame) {
        _clock.inFixedStep = true;
        _clock.fixedTime += step;
        DispatchHook<Behaviour::kWantsPhysicsStep>([](Behaviour* b) { b->OnPhysicsStep(); });
        _tweens->Update(TweenUpdate::Physics, static_cast<float>(step));
        for (auto& m : _modules) m->FixedStep(static_cast<float>(step));
        _routines->ResumePhysicsWaiters();
        _clock.inFixedStep = false;
        _fixedAccumulator -= step;
        ++steps;
    }
    // At the cap, at most one step of backlog is kept, so a slow frame does not burden the ones
    // after it.
    if (steps == kMaxFixedStepsPerFrame) _fixedAccumulator = std::min(_fixedAccumulator, step);
}

void Engine::DispatchFirstFrames() {
    // Indexed because OnFirstFrame may enable new behaviours, which join the queue and get their
    // turn in this same pass.
    for (size_t i = 0; i < _firstFrameQueue.size(); ++i) {
        Behaviour* b = _firstFrameQueue[i].Get();
        if (!b) continue;
        ClearBits(*b, Behaviour::kQueuedFirstFrame);
        // A behaviour disabled while waiting is passed over. Having lost its queued bit without
        // being started, it is queued again when next enabled.
        if ((b->_state & (Behaviour::kLive | Behaviour::kStarted | Behaviour::kDestroying)) == Behaviour::kLive) {
            // From here on the behaviour matches in DispatchHook, so its first OnFrame can follow
            // in this same frame.
            SetBits(*b, Behaviour::kStarted);
            b->OnFirstFrame();
        }
    }
    _firstFrameQueue.clear();
}

// The order is a contract between hooks and modules: OnFrame sees this frame's input and physics,
// OnLateFrame sees animated poses, and objects destroyed by then are gone before rendering. Scenes
// switch last, when no dispatch is running.
void Engine::Frame() {
    // 1. input
    _input->BeginFrame();
    for (auto& m : _modules) m->PollInput(*_input);
    // 2. clocks
    AdvanceClocks();
    // 3. fixed steps
    RunFixedSteps();
    // 4. interface events, first frames, frame hooks
    for (auto& m : _modules) m->UIEvents();
    DispatchFirstFrames();
    DispatchHook<Behaviour::kWantsFrame>([](Behaviour* b) { b->OnFrame(); });
    // 5. routines, frame tweens, animators
    _routines->ResumeFrameWaiters();
    _tweens->Update(TweenUpdate::Frame, _clock.deltaTime);
    for (auto& m : _modules) m->Animate(_clock.deltaTime);
    // 6. late hooks, particles, cameras
    DispatchHook<Behaviour::kWantsLateFrame>([](Behaviour* b) { b->OnLateFrame(); });
    for (auto& m : _modules) m->LateFrame(_clock.deltaTime);
    // 7. deferred destruction
    FlushDestroyed();
    // 8. render, end of frame
    for (auto& m : _modules) m->Render(!_options.headless);
    _routines->ResumeEndOfFrameWaiters();
    for (auto& m : _modules) m->AfterRender();
    // 9. scene switch
    SwitchSceneIfReady();
}

// ---------------------------------------------------------------- state hash

namespace {
// Feeds a subtree into the digest, parent before children. The order of siblings and components
// therefore affects the hash, as do world-space poses and enabled flags.
void HashTree(StateDigest& d, const Transform& t) {
    const GameObject& go = t.gameObject();
    d.Text(go.name);
    d.Flag(go.activeSelf());
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    Vector3 s = t.lossyScale();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}) d.Float(v);
    for (const auto& c : go.components()) {
        if (const auto* b = dynamic_cast<const Behaviour*>(c.get())) d.Flag(b->enabled());
        c->DigestState(d);
    }
    for (const Transform* c : t.children()) HashTree(d, *c);
}
}  // namespace

// Covers the persistent scene and then the active one; a scene still being built in _staging is
// left out. The caller's extra bytes are added last.
uint64_t Engine::StateHash(std::string_view extra) const {
    StateDigest d;
    for (const Scene* s : {_persistent.get(), _active.get()})
        for (const Transform* r : s->Roots()) HashTree(d, *r);
    d.Bytes(extra.data(), extra.size());
    return d.Value();
}

}  // namespace engine
