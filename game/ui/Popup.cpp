/*
 * Opens popups by configured name and takes them down again. OpenPopupAsync waits a frame,
 * resolves the template, builds a panel and a copy above it, lets the caller set the copy up and
 * then records the pair in _entries. Closing starts at the popup: it has the screen drop the pair,
 * hides its root, and Finish raises onClose before destroying the object. _isClosed stops repeated
 * Close calls, while _finished makes sure the ending happens once whichever way it was reached.
 */
#include "game/ui/Popup.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/UiTween.h"
#include "game/game_flow/Configs.h"
#include "game/sound/SoundPlayer.h"

namespace game {

GameScreen* GameScreen::Instance = nullptr;
WindowController* WindowController::Instance = nullptr;

// ---------------------------------------------------------------- popup

void Popup::OnFirstFrame() {
    // A TransformRoot calls back inside Enable, so onOpen can be raised before OnStart; a fading
    // root raises it later.
    if (_root) _root->Enable([this] { onOpen.Invoke(); });
    OnStart();
}

void Popup::OnDestroy() {
    if (_root) _root->Cancel();  // a fade or timer of a popup that is gone must not call back
}

BaseScreen* Popup::ResolveScreen() {
    if (!_parentScreen) _parentScreen = GameScreen::Instance;
    return _parentScreen.Get();
}

void Popup::Finish() {
    if (_finished) return;  // a close during a running close finishes once
    _finished = true;
    // Listeners run before the object is destroyed, and with _finished already set one of them may
    // call FastClose without a second round.
    onClose.Invoke();
    Destroy(gameObject());
}

void Popup::Close() {
    if (_isClosed) return;
    _isClosed = true;
    CloseMute();
    // Only a static call may follow CloseMute, since a root that hides at once has already sent
    // this object to Destroy.
    SoundPlayer::PlaySoundFx("Click");
}

void Popup::CloseMute() {
    if (BaseScreen* s = ResolveScreen()) s->ClosePopup(this);
    if (_root)
        _root->Disable([this] { Finish(); });
    else
        Finish();
}

void Popup::FastClose() {
    if (BaseScreen* s = ResolveScreen()) s->FastClose(this);
    if (_root) {
        // After a Close that is still fading, this drops the pending Finish, and the call below
        // takes its place so onClose is still raised.
        _root->Cancel();
        _root->DisableInstantly();
    }
    Finish();
}

// ---------------------------------------------------------------- screen

Image* BaseScreen::CreatePanel(bool skipBlackField) {
    Transform* parent = PopupsParentToScale ? &PopupsParentToScale->transform() : &transform();
    GameObject& go = Engine::Current().CreateObject("Panel", parent);
    auto& rt = go.Add<RectTransform>(RectDef::Stretch());
    rt.SetPivot({0.5f, 0.5f});
    go.transform().SetLocalScale({5.f, 5.f, 1.f});  // covers the whole screen and more
    auto& image = go.Add<Image>();
    image.color = Color(0, 0, 0, 0);
    // A skipped darkening still leaves a transparent panel, which the tap-to-close button needs.
    if (!skipBlackField) UiTween::Alpha(&image, 0.3f, 0.2f);
    return &image;
}

// Arguments are taken by value because the routine resumes a frame later, when the caller's own
// string may be gone.
Routine BaseScreen::OpenPopupAsync(std::string popupName, Opened onOpened, Callback onClose, bool buttonCloseNeed,
                                   bool needFast, bool skipBlackField, bool longForm) {
    co_await NextFrame{};
    std::string templateName = PopupsHandler::GetPopup(popupName);
    if (templateName.empty()) {
        Log::Error("Popup not found " + popupName);
        if (onClose) onClose();
        co_return;
    }
    Image* panel = CreatePanel(longForm && skipBlackField);
    Transform* parent = PopupsParentToScale ? &PopupsParentToScale->transform() : &transform();
    GameObject* copy = Instantiate(templateName, parent);
    Popup* popup = copy ? copy->Get<Popup>() : nullptr;
    if (!popup) {
        Log::Error("Popup not found " + popupName);
        if (copy) Destroy(copy);
        Destroy(panel->gameObject());
        if (onClose) onClose();
        co_return;
    }
    copy->transform().SetAsLastSibling();  // drawn above its panel
    // Speed 100 plays a 0.5 s clip in 0.005 s, but an AnimatorRoot still waits its fixed _duration
    // before calling back.
    if (longForm)
        if (auto* animator = copy->Get<Animator>()) animator->speed = needFast ? 100.f : 1.f;
    popup->SetParentScreen(this);
    if (onClose) popup->onClose.AddListener([onClose] { onClose(); });
    if (!onOpened(*popup)) {  // the template is of another class than the caller asked for
        Log::Error("Popup not found " + popupName);
        Destroy(copy);
        Destroy(panel->gameObject());
        // Destroying the copy does not go through Finish, so the listener added above stays silent
        // and onClose is called here once.
        if (onClose) onClose();
        co_return;
    }
    if (!buttonCloseNeed) {
        // Tapping the dimmed area outside the popup closes it.
        auto& button = panel->gameObject().Add<Button>();
        button.colors.pressed = button.colors.normal;
        button.pressDepth = 0.f;
        Ref<Popup> target(popup);
        button.onClick.AddPersistentListener([target] {
            if (target) target->Close();
        });
    }
    _entries.push_back({popup, panel});
}

void BaseScreen::ClosePopup(Popup* closing) {
    // The closing popup's own entry, wherever it stands; nothing when it is not on the stack.
    auto it = std::find_if(_entries.begin(), _entries.end(), [closing](const Entry& e) { return e.popup.Get() == closing; });
    if (it == _entries.end()) return;
    Ref<Image> panel = it->panel;
    _entries.erase(it);
    if (!panel) return;
    UiTween::Alpha(panel.Get(), 0.f, 0.15f).OnComplete([panel] {
        if (panel) Destroy(panel->gameObject());
    });
}

void BaseScreen::FastClose(Popup* closing) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [closing](const Entry& e) { return e.popup.Get() == closing; });
    if (it == _entries.end()) return;
    Ref<Image> panel = it->panel;
    _entries.erase(it);
    if (panel) Destroy(panel->gameObject());
}

void BaseScreen::CloseCurrentPopup() {
    if (Popup* p = TopPopup()) p->Close();
}

void BaseScreen::CloseCurrentFast() {
    if (Popup* p = TopPopup()) p->FastClose();
}

void BaseScreen::OnDestroy() { _entries.clear(); }

void GameScreen::Settings() {
    SoundPlayer::PlaySoundFx("Click");
    OpenPopup<Popup>("SettingsPopup", false, [](Popup*) {});
}

// ---------------------------------------------------------------- finder

std::string PopupsHandler::GetPopup(const std::string& name) {
    // A name that is listed but has no template also gives an empty string, which the opener
    // reports as not found.
    for (const std::string& p : ConfigHandler::Popups()->Popups())
        if (!p.empty() && p == name) return Engine::Current().HasTemplate(p) ? p : std::string();
    return {};
}

BaseScreen* PopupsHandler::GetScreen() { return FindObjectOfType<BaseScreen>(); }

}  // namespace game
