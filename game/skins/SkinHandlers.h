#pragma once
// The character's and the rocket's skins. A handler of each kind keeps the selection of its
// skins from the unlock configuration; the looks themselves are observer objects in the scene's
// templates, each showing itself while its skin is the selected one. Selectors step through the
// unlocked skins with previous and next buttons and show the selected skin's icon.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "game/common/CollectionExtensions.h"
#include "game/common/Common.h"
#include "game/game_flow/Configs.h"
#include "game/skins/VisualChangeHandler.h"
#include "game/skins/VisualData.h"
#include "game/ui/RootProviders.h"

namespace game {

using SkinHandler = VisualChangeHandlerBase<UnlockSkinData>;

// Adds the observers of one observer class. They add themselves when created and leave when
// destroyed, so the list outlives any handler and holds only live observers; it is announced
// to after the handler's own callback, in the order the observers came.
template <class TObserver>
class SkinHanderBase : public SkinHandler {
public:
    static std::vector<Ref<TObserver>>& Observers() {
        static PerEngine<std::vector<Ref<TObserver>>> list;
        return list.Get();
    }
    // The same observer added twice is listed (and told) twice.
    static void AddObserver(TObserver* observer) { Observers().push_back(Ref<TObserver>(observer)); }
    static void RemoveObserver(TObserver* observer) {
        auto& list = Observers();
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->Get() == observer) {
                list.erase(it);
                return;
            }
    }
    static UnlockConfig* Config() { return ConfigHandler::Unlock(); }
    int ObserversCount() const { return static_cast<int>(Observers().size()); }

    void OnVisualChanged(const UnlockSkinData* data) override {
        SkinHandler::OnVisualChanged(data);
        VisualData* visual = data ? data->Visual.Get() : nullptr;
        auto observers = Observers();  // an observer may leave while it is told
        for (const Ref<TObserver>& o : observers)
            if (o) o->OnVisualChanged(visual);
    }

protected:
    // The configuration's skins of one kind, by levelsToUnlock (equal counts keep their order),
    // selected from the store without telling anyone: observers take their first state
    // themselves.
    void SetUp(SkinType type) {
        std::vector<const UnlockSkinData*> skins;
        for (const UnlockSkinData& s : Config()->Skins())
            if (s.SkinType == type) skins.push_back(&s);
        std::stable_sort(skins.begin(), skins.end(), [](const UnlockSkinData* a, const UnlockSkinData* b) {
            return a->levelsToUnlock < b->levelsToUnlock;
        });
        SetVisuals(std::move(skins));
        SetVisualInternal(SelectedID(), false);
    }
    // Stepping through the unlocked skins, around the ends; with none unlocked nothing happens.
    void StepNext() { SetSelected(CollectionExtensions::Next(AvailableVisuals(), Selected())); }
    void StepPrevious() { SetSelected(CollectionExtensions::Previous(AvailableVisuals(), Selected())); }
};

class PlayerSkinObserver;
class RocketSkinObserver;

class PlayerSkinHandler : public SkinHanderBase<PlayerSkinObserver> {
public:
    static PlayerSkinHandler* Instance;
    static constexpr const char* Key = "Selected_PlayerSkin_ID";

    std::string SelectedID() const override;
    void SetSelectedID(const std::string& id) override;
    void SetNextSkin() { StepNext(); }
    void SetPreviousSkin() { StepPrevious(); }

    void OnCreate() override;
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

class RocketSkinHandler : public SkinHanderBase<RocketSkinObserver> {
public:
    static RocketSkinHandler* Instance;
    static constexpr const char* Key = "Selected_RocketSkin_ID";

    std::string SelectedID() const override;
    void SetSelectedID(const std::string& id) override;
    void SetNextSkin() { StepNext(); }
    void SetPreviousSkin() { StepPrevious(); }

    void OnCreate() override;
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

// The handler of a skin's kind: the rocket's for rocket skins, the character's otherwise.
SkinHandler* HandlerOf(SkinType type);

// One look of the character or the rocket: its object is active exactly while its look is the
// selected one. The object must be active when the template is built, so that it registers.
class SkinObserverBase : public Behaviour, public IVisualObserver {
public:
    VisualData* _visual = nullptr;  // the template's builder sets it: the skin record's look
    EventList<> _onVisualChanged;   // raised when its own look is announced as the selection

    VisualData* Visual() const override { return _visual; }
    bool IsUsed() const override;
    void OnVisualChanged(VisualData* visual) override;

    // Through the interface: the engine's objects have a Register of their own.
    void OnCreate() override { AsObserver().Register(); }
    void OnFirstFrame() override { OnVisualChanged(nullptr); }
    void OnDestroy() override { AsObserver().Unregister(); }

protected:
    IVisualObserver& AsObserver() { return *this; }
    virtual const SkinHandler* Handler() const = 0;
};

class PlayerSkinObserver : public SkinObserverBase {
public:
    void Register() override { PlayerSkinHandler::AddObserver(this); }
    void Unregister() override { PlayerSkinHandler::RemoveObserver(this); }

protected:
    const SkinHandler* Handler() const override { return PlayerSkinHandler::Instance; }
};

class RocketSkinObserver : public SkinObserverBase {
public:
    void Register() override { RocketSkinHandler::AddObserver(this); }
    void Unregister() override { RocketSkinHandler::RemoveObserver(this); }

protected:
    const SkinHandler* Handler() const override { return RocketSkinHandler::Instance; }
};

// Skin icons by the names the unlock configuration gives them. The content registers how to
// paint each picture; it is painted the first time it is asked for and kept (most runs, the
// bot's headless ones above all, never show most of them, and painting them all took a fifth of
// a short run). A name nobody registered finds none, and the image keeps its picture.
class SkinPictures {
public:
    using Paint = std::function<std::shared_ptr<Sprite>()>;
    static void Register(const std::string& name, Paint paint);
    static std::shared_ptr<Sprite> Find(const std::string& name);
};

class SkinSelectorBase : public Behaviour {
public:
    std::shared_ptr<RootProviderBase> _root;  // the game scene's builder sets these three
    Ref<Image> _icon;
    Ref<Image> _background;

    RootProviderBase* Root() const { return _root.get(); }
    virtual void SetNextSkin() = 0;
    virtual void SetPreviousSkin() = 0;

protected:
    void OnSkinChanged(std::shared_ptr<Sprite> icon, std::shared_ptr<Sprite> background);
    // The icon of the skin now selected and the "SkinChanged" sound; nothing without a selection.
    void ShowSelected(const SkinHandler* handler);
    void Hide() {
        if (_root) _root->DisableInstantly();
    }
};

class PlayerSkinSelectorUI : public SkinSelectorBase {
public:
    static PlayerSkinSelectorUI* Instance;
    void SetNextSkin() override;
    void SetPreviousSkin() override;

    void OnCreate() override { Instance = this; }
    // Nothing to choose from, or no look in the scene to show the choice: hidden for the scene.
    void OnFirstFrame() override;
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

class RocketSkinSelectorUI : public SkinSelectorBase {
public:
    static RocketSkinSelectorUI* Instance;
    void SetNextSkin() override;
    void SetPreviousSkin() override;

    void OnCreate() override { Instance = this; }
    void OnFirstFrame() override;  // hidden for the scene with at most one skin to choose from
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
};

}  // namespace game
