#include "content/TutorialContent.h"

#include "content/PopupContent.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuilder.h"
#include "game/camera/Commands.h"
#include "game/common/LevelState.h"
#include "game/game_flow/LevelLogic.h"
#include "game/ui/Tutorial.h"

namespace content {

using namespace engine;
using namespace look;

namespace {

Image& Shape(Transform& parent, std::string_view name, const RectDef& rect, Color color, float radius) {
    Image& img = ui::CreateImage(parent, name, rect, color, ui::RoundedSprite(radius));
    img.raycastTarget = false;
    return img;
}

// A pointing hand, finger up, drawn from rounded shapes inside a 120 x 150 box.
GameObject& Hand(Transform& parent, std::string_view name, Vector2 position) {
    GameObject& hand = ui::CreateElement(parent, name, RectDef::At({0.5f, 0.5f}, position, {120.f, 150.f}));
    Transform& t = hand.transform();
    const Color skin = Color::Hex(0xffd9b8);
    Shape(t, "FingerEdge", RectDef::At({0.5f, 1.f}, {-14.f, -40.f}, {42.f, 88.f}), kInk, 21.f);
    Shape(t, "PalmEdge", RectDef::At({0.5f, 0.f}, {0.f, 46.f}, {96.f, 84.f}), kInk, 30.f);
    Shape(t, "ThumbEdge", RectDef::Centered({38.f, 64.f}, {-44.f, -10.f}), kInk, 19.f).transform().SetLocalEulerAngles(
        {0.f, 0.f, 35.f});
    Shape(t, "Finger", RectDef::At({0.5f, 1.f}, {-14.f, -42.f}, {30.f, 78.f}), skin, 15.f);
    Shape(t, "Palm", RectDef::At({0.5f, 0.f}, {0.f, 46.f}, {84.f, 72.f}), skin, 24.f);
    Shape(t, "Thumb", RectDef::Centered({26.f, 52.f}, {-44.f, -10.f}), skin, 13.f).transform().SetLocalEulerAngles(
        {0.f, 0.f, 35.f});
    return hand;
}

// A round passenger: a head on a body with arms out.
void Passenger(Transform& parent, Vector2 at) {
    GameObject& p = ui::CreateElement(parent, "Passenger", RectDef::At({0.5f, 0.5f}, at, {100.f, 130.f}));
    Transform& t = p.transform();
    Shape(t, "Arms", RectDef::Centered({100.f, 20.f}, {0.f, -8.f}), Color::Hex(0x4aa3ff), 10.f);
    Shape(t, "Body", RectDef::Centered({50.f, 64.f}, {0.f, -30.f}), Color::Hex(0x4aa3ff), 20.f);
    Shape(t, "Head", RectDef::Centered({56.f, 56.f}, {0.f, 34.f}), Color::Hex(0xffd9b8), 28.f);
}

// One step of the prompt: a picture on the left, a few words on the right.
Transform& Step(Transform& card, const char* name, float y, const char* words) {
    GameObject& row = ui::CreateElement(card, name, RectDef::At({0.5f, 1.f}, {0.f, y}, {860.f, 150.f}));
    Panel(row.transform(), "Well", RectDef::At({0.f, 0.5f}, {110.f, 0.f}, {200.f, 140.f}), kWell, 40.f).raycastTarget = false;
    Text& text = Body(row.transform(), "Words", RectDef::At({0.f, 0.5f}, {560.f, 0.f}, {580.f, 140.f}), words, 54.f);
    text.alignment = TextAlign::Left;
    return *row.transform().Find("Well");
}

// The prompt for tap controls: drag the passengers into place, press LAUNCH, tap over green.
CanvasGroup& TapsPrompt(Transform& parent) {
    GameObject& prompt = ui::CreateElement(parent, "TapsPrompt", RectDef::Stretch());
    auto& group = prompt.Add<CanvasGroup>();
    group.interactable = false;
    group.blocksRaycasts = false;  // the touch it waits for is one of the level beneath
    Image& card = Panel(prompt.transform(), "Card", RectDef::At({0.5f, 1.f}, {0.f, -435.f}, {940.f, 480.f}), kCard, 56.f, 16.f,
                        0.3f);
    card.raycastTarget = false;
    Transform& face = card.transform();

    // 1: a hand drags a passenger up into place.
    Transform& drag = Step(face, "DragStep", -87.f, "Drag the passengers into place");
    Passenger(drag, {-20.f, -6.f});
    GameObject& dragHand = Hand(drag, "Hand", {10.f, -28.f});
    dragHand.transform().SetLocalScale(Vector3{0.6f, 0.6f, 1.f});
    Animator& dragMove = dragHand.Add<Animator>();
    dragMove.AddState("Drag", StateEnd::Loop)
        .LocalPosition("", {{0.f, Vector3{10.f, -28.f, 0.f}}, {0.9f, Vector3{50.f, 18.f, 0.f}}, {1.4f, Vector3{50.f, 18.f, 0.f}},
                            {1.6f, Vector3{10.f, -28.f, 0.f}}},
                       KeyShape::Smooth);
    dragMove.defaultState = "Drag";

    // 2: the LAUNCH button.
    Transform& launch = Step(face, "LaunchStep", -240.f, "Press LAUNCH");
    Image& button = Panel(launch, "Launch", RectDef::Centered({170.f, 80.f}), kOrange, 26.f, 8.f);
    button.raycastTarget = false;
    Heading(button.transform(), "Label", RectDef::Stretch(8.f), "LAUNCH!", 34.f, Darker(kOrange, 0.5f));

    // 3: a strip of zones, the arrow over the green, a hand tapping.
    Transform& tap = Step(face, "TapStep", -393.f, "Tap when the arrow is over the green");
    const Color zones[] = {Color::Hex(0xff4d5a), Color::Hex(0xff9a3c), Color::Hex(0xffd23f), Color::Hex(0x3dd06a),
                           Color::Hex(0xffd23f), Color::Hex(0xff9a3c), Color::Hex(0xff4d5a)};
    for (int i = 0; i < 7; ++i)
        Shape(tap, "Zone", RectDef::Centered({24.f, 36.f}, {-72.f + 24.f * static_cast<float>(i), 30.f}), zones[i], 6.f);
    Shape(tap, "Arrow", RectDef::Centered({12.f, 56.f}, {0.f, 40.f}), Color::White(), 6.f);
    GameObject& tapHand = Hand(tap, "Hand", {30.f, -36.f});
    tapHand.transform().SetLocalScale(Vector3{0.5f, 0.5f, 1.f});
    Animator& press = tapHand.Add<Animator>();
    press.AddState("Tap", StateEnd::Loop)
        .LocalScale("", {{0.f, Vector3{0.5f, 0.5f, 1.f}}, {0.25f, Vector3{0.42f, 0.42f, 1.f}}, {0.5f, Vector3{0.5f, 0.5f, 1.f}},
                         {1.f, Vector3{0.5f, 0.5f, 1.f}}},
                    KeyShape::Smooth);
    press.defaultState = "Tap";
    return group;
}

void BuildTutorial(GameObject& root) {
    root.Add<RectTransform>(RectDef::Stretch());
    auto& tutorial = root.Add<game::Tutorial>();
    GameObject& content = ui::CreateElement(root.transform(), "Content", RectDef::Stretch());
    auto& group = content.Add<CanvasGroup>();
    group.blocksRaycasts = false;
    auto provider = std::make_shared<game::CanvasGroupRoot>();
    provider->_canvasGroup = &group;
    tutorial._root = provider;
    // The game plays by taps whichever scheme is configured (the dial takes taps), so taps are
    // the one scheme with a picture; another shows none and the first touch still ends it.
    tutorial._controlPrompts.push_back({game::ControlType::Taps, &TapsPrompt(content.transform())});
}

// Places the tutorial when a tutorial level starts, and takes away one still showing when the
// level ends (a restart from the debug window, say), so none outlives its level.
class TutorialPlacer : public Behaviour {
public:
    Ref<Transform> _parent;  // the builder sets it

    void OnFirstFrame() override {
        game::GameEventsHolder* events = game::LevelState::Events();
        if (!events) return;
        _subs.Add(events->Started.Subscribe([this] { Place(); }));
        _subs.Add(events->Ended.Subscribe([this] {
            if (_tutorial && !_tutorial->IsClosed()) _tutorial->FastClose();
        }));
    }
    void OnDestroy() override { _subs.Clear(); }

private:
    void Place() {
        game::LevelInfo* info = game::LevelLogic::Info();
        if (!info || !info->isTutorial || !_parent) return;
        GameObject* copy = Instantiate(kTutorialTemplate, _parent.Get());
        _tutorial = copy ? copy->Get<game::Tutorial>() : nullptr;
        // Space does nothing while the tutorial shows: its own touch ends it, and it resumes
        // only the pause it made.
        game::PauseResumeCommand::SetBlocker(_tutorial.Get());
    }
    Ref<game::Tutorial> _tutorial;
    SubscriptionBag _subs;
};

}  // namespace

void RegisterTutorialTemplate(Engine& engine) { engine.RegisterTemplate(kTutorialTemplate, BuildTutorial); }

void BuildTutorialPlacer(Transform& popupsParent) {
    popupsParent.gameObject().Add<TutorialPlacer>()._parent = &popupsParent;
}

}  // namespace content
