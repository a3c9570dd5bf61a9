/*
 * Links the saved skin selection to the looks in the scene and to the selector buttons. A handler
 * publishes itself and loads its skins in OnCreate; observers compare their own look with its
 * selection to switch themselves on or off. A selector button steps the handler, then reads the
 * selection back and sets icon and background from pictures painted on first use. A scene may lack
 * a handler, so its users here check for null.
 */
#include "game/skins/SkinHandlers.h"

#include <map>

#include "game/sound/SoundPlayer.h"

namespace game {

// Set in OnCreate and cleared in OnDestroy only while still naming the object being destroyed, so
// a successor created before that is kept.
PlayerSkinHandler* PlayerSkinHandler::Instance = nullptr;
RocketSkinHandler* RocketSkinHandler::Instance = nullptr;
PlayerSkinSelectorUI* PlayerSkinSelectorUI::Instance = nullptr;
RocketSkinSelectorUI* RocketSkinSelectorUI::Instance = nullptr;

// ---------------------------------------------------------------- handlers

std::string PlayerSkinHandler::SelectedID() const { return Prefs::GetString(Key, FirstUnlockedID()); }
void PlayerSkinHandler::SetSelectedID(const std::string& id) { Prefs::SetString(Key, id); }
void PlayerSkinHandler::OnCreate() {
    Instance = this;
    SetUp(SkinType::Player);
}

std::string RocketSkinHandler::SelectedID() const { return Prefs::GetString(Key, FirstUnlockedID()); }
void RocketSkinHandler::SetSelectedID(const std::string& id) { Prefs::SetString(Key, id); }
void RocketSkinHandler::OnCreate() {
    Instance = this;
    SetUp(SkinType::Rocket);
}

SkinHandler* HandlerOf(SkinType type) {
    if (type == SkinType::Rocket) return RocketSkinHandler::Instance;
    return PlayerSkinHandler::Instance;
}

// ---------------------------------------------------------------- observers

bool SkinObserverBase::IsUsed() const {
    const SkinHandler* handler = Handler();
    const UnlockSkinData* selected = handler ? handler->Selected() : nullptr;
    // An observer without a look never counts as shown, even when the selected skin has none.
    return selected && _visual && selected->Visual.Get() == _visual;
}

void SkinObserverBase::OnVisualChanged(VisualData* visual) {
    if (visual && visual == _visual) _onVisualChanged.Invoke();
    // Activity follows the handler's selection, not the argument. That is why OnFirstFrame can
    // pass null: the object takes its right state without raising _onVisualChanged.
    gameObject().SetActive(IsUsed());
}

// ---------------------------------------------------------------- pictures

namespace {
struct Picture {
    SkinPictures::Paint paint;
    std::shared_ptr<Sprite> sprite;  // once painted
};
std::map<std::string, Picture, std::less<>>& Pictures() {
    static PerEngine<std::map<std::string, Picture, std::less<>>> pictures;
    return pictures.Get();
}
}  // namespace

// Registering a name again replaces the whole entry, painted sprite included, so the next Find
// paints with the new function.
void SkinPictures::Register(const std::string& name, Paint paint) { Pictures()[name] = Picture{std::move(paint), nullptr}; }

std::shared_ptr<Sprite> SkinPictures::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = Pictures().find(name);
    if (it == Pictures().end()) {
        Log::Warning("skin picture \"" + name + "\" is not registered");
        return nullptr;
    }
    // A reference, so that the painted sprite is kept in the map. A paint that returns null is
    // tried again at the next Find.
    Picture& picture = it->second;
    if (!picture.sprite && picture.paint) picture.sprite = picture.paint();
    return picture.sprite;
}

// ---------------------------------------------------------------- selectors

void SkinSelectorBase::OnSkinChanged(std::shared_ptr<Sprite> icon, std::shared_ptr<Sprite> background) {
    if (_icon) _icon->sprite = std::move(icon);
    if (_background) _background->sprite = std::move(background);
    SoundPlayer::PlaySoundFx("SkinChanged");
}

void SkinSelectorBase::ShowSelected(const SkinHandler* handler) {
    const UnlockSkinData* selected = handler ? handler->Selected() : nullptr;
    if (!selected) return;
    OnSkinChanged(SkinPictures::Find(selected->sprite), SkinPictures::Find(selected->spriteBackground));
}

void PlayerSkinSelectorUI::SetNextSkin() {
    if (!PlayerSkinHandler::Instance) return;
    PlayerSkinHandler::Instance->SetNextSkin();
    // Reads the selection back from the handler, so the icon fits whatever skin the step ended on.
    ShowSelected(PlayerSkinHandler::Instance);
}

void PlayerSkinSelectorUI::SetPreviousSkin() {
    if (!PlayerSkinHandler::Instance) return;
    PlayerSkinHandler::Instance->SetPreviousSkin();
    ShowSelected(PlayerSkinHandler::Instance);
}

void PlayerSkinSelectorUI::OnFirstFrame() {
    PlayerSkinHandler* handler = PlayerSkinHandler::Instance;
    // Counted once, on the first frame: a skin unlocked later does not bring the selector back by
    // itself. Observers must be registered by then, which they do in OnCreate.
    if (!handler || handler->AvailableVisuals().size() < 2 || handler->ObserversCount() == 0) Hide();
}

void RocketSkinSelectorUI::SetNextSkin() {
    if (!RocketSkinHandler::Instance) return;
    RocketSkinHandler::Instance->SetNextSkin();
    ShowSelected(RocketSkinHandler::Instance);
}

void RocketSkinSelectorUI::SetPreviousSkin() {
    if (!RocketSkinHandler::Instance) return;
    RocketSkinHandler::Instance->SetPreviousSkin();
    ShowSelected(RocketSkinHandler::Instance);
}

void RocketSkinSelectorUI::OnFirstFrame() {
    RocketSkinHandler* handler = RocketSkinHandler::Instance;
    if (!handler || handler->AvailableVisuals().size() <= 1) Hide();
}

}  // namespace game
