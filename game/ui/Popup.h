#pragma once
// Dialogs: popups opened by name over a darkening panel, closed in stack order, and named
// windows shown and hidden in place.
#include <functional>
#include <memory>
#include <stack>
#include <string>
#include <vector>

#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/common/Common.h"
#include "game/ui/RootProviders.h"

namespace game {

class BaseScreen;

class Popup : public Behaviour {
public:
    std::shared_ptr<RootProviderBase> _root;  // the visible content, set by the popup template's builder
    EventList<> onOpen, onClose;

    BaseScreen* ParentScreen() const { return _parentScreen.Get(); }
    void SetParentScreen(BaseScreen* s) { _parentScreen = s; }

    void Close();
    void CloseMute();
    void FastClose();
    bool IsClosed() const { return _isClosed; }

    void OnCreate() final { OnAwake(); }
    void OnFirstFrame() final;
    void OnDestroy() override;

protected:
    virtual void OnAwake() = 0;
    virtual void OnStart() = 0;

private:
    BaseScreen* ResolveScreen();
    void Finish();
    Ref<BaseScreen> _parentScreen;
    bool _isClosed = false;
    bool _isTempOpen = false;
    bool _finished = false;
};

class BaseScreen : public Behaviour {
public:
    Ref<RectTransform> PopupsParentToScale;  // panels and popup copies go here (the scene's builder sets it)

    // Short form.
    template <class T>
    void OpenPopup(const std::string& popupName, bool skipBlackButton, std::function<void(T*)> onOpened) {
        StartRoutine(OpenPopupAsync(popupName, Wrap<T>(std::move(onOpened)), nullptr, skipBlackButton, false, false, false));
    }
    // Long form.
    template <class T>
    void OpenPopup(const std::string& popupName, std::function<void(T*)> onOpened, Callback onClose, bool skipBlackButton,
                   bool fastOpen, bool skipBlackField) {
        StartRoutine(OpenPopupAsync(popupName, Wrap<T>(std::move(onOpened)), std::move(onClose), skipBlackButton, fastOpen,
                                    skipBlackField, true));
    }

    void CloseCurrentPopup();
    void CloseCurrentFast();
    // Called by a popup that is closing: removes that popup's own entry and its panel.
    void ClosePopup(Popup* closing);
    void FastClose(Popup* closing);

    size_t OpenCount() const { return _entries.size(); }
    Popup* TopPopup() const { return _entries.empty() ? nullptr : _entries.back().popup.Get(); }

    void OnDestroy() override;

private:
    // The popup's class check happens on the copy: a template of another class counts as missing.
    using Opened = std::function<bool(Popup&)>;
    template <class T>
    static Opened Wrap(std::function<void(T*)> onOpened) {
        return [onOpened](Popup& p) {
            T* t = dynamic_cast<T*>(&p);
            if (!t) return false;
            if (onOpened) onOpened(t);
            return true;
        };
    }
    Routine OpenPopupAsync(std::string popupName, Opened onOpened, Callback onClose, bool buttonCloseNeed, bool needFast,
                           bool skipBlackField, bool longForm);
    Image* CreatePanel(bool skipBlackField);

    // The two stacks of the design are pushed and popped together, so they are one list here.
    struct Entry {
        Ref<Popup> popup;
        Ref<Image> panel;
    };
    std::vector<Entry> _entries;
};

class GameScreen : public BaseScreen {
public:
    static GameScreen* Instance;
    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        BaseScreen::OnDestroy();
        if (Instance == this) Instance = nullptr;
    }
    void Settings();
};

class PopupsHandler {
public:
    // The template's name when the popup configuration lists it, else empty.
    static std::string GetPopup(const std::string& name);
    static BaseScreen* GetScreen();
    template <class T>
    static void OpenPopup(const std::string& name, std::function<void(T*)> onOpen, bool blockBlackButton) {
        if (BaseScreen* s = GetScreen()) s->OpenPopup<T>(name, blockBlackButton, std::move(onOpen));
    }
    template <class T>
    static void OpenPopup(const std::string& name, std::function<void(T*)> onOpen, bool blockBlackButton, Callback closeAction) {
        if (BaseScreen* s = GetScreen()) s->OpenPopup<T>(name, std::move(onOpen), std::move(closeAction), blockBlackButton, false, false);
    }
};

class WindowObject : public Behaviour {
public:
    Ref<GameObject> body;
    template <class T>
    void Activete(std::function<void(T*)> endActiveAction, Callback closeAction_) {
        closeAction = std::move(closeAction_);
        if (body) body->SetActive(true);
        if (endActiveAction) endActiveAction(dynamic_cast<T*>(this));
    }
    void Deactivate() {
        if (closeAction) closeAction();
        if (body) body->SetActive(false);
    }

private:
    Callback closeAction;
};

class WindowController : public Behaviour {
public:
    static WindowController* Instance;
    std::vector<Ref<WindowObject>> windows;
    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    template <class T>
    void OpenWindow(const std::string& name, std::function<void(T*)> openAction, Callback closeAction) {
        for (auto& w : windows)
            if (w && w->gameObject().name == name) {
                w->template Activete<T>(std::move(openAction), std::move(closeAction));
                return;
            }
    }
};

}  // namespace game
