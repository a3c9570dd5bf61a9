/*
 * Builds the boot canvas in code and returns pointers to the parts that callers need: the screen,
 * the loader, the fill bar and the percentage text. The scenery moves through looping animator
 * states, while the loading bar is driven by the loader, which is handed the same fill image and
 * text that the caller gets back. A small behaviour reads the loader's state each late frame and
 * shows or hides the whole loading group through its alpha. The loader is therefore created after
 * the bar, and the view is wired last, once both exist.
 */
#include "content/BootContent.h"

#include "content/PopupContent.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiBuilder.h"
#include "game/game_flow/BootLoader.h"
#include "game/input/InputReaders.h"
#include "game/skins/GradientColorize.h"
#include "game/ui/Popup.h"

namespace content {

using namespace engine;
using namespace look;

namespace {

// A cloud drifting slowly to and fro.
void Cloud(Transform& parent, Vector2 position, float width, float alpha, float drift, float period) {
    Image& cloud = IconImage(parent, "Cloud", RectDef::Centered({width, width * 0.5f}, position), IconKind::Cloud);
    cloud.color = Color(1.f, 1.f, 1.f, alpha);
    Animator& a = cloud.gameObject().Add<Animator>();
    const Vector3 p{position.x, position.y, 0.f};
    // The first and last keys are the same point, so the loop restarts without a jump. With x =
    // -330, drift 60 and period 9, the cloud is at -330 at 0 s, -270 at 4.5 s and -330 again at 9
    // s; a negative drift sends it left first.
    a.AddState("Drift", StateEnd::Loop)
        .LocalPosition("", {{0.f, p}, {period * 0.5f, p + Vector3{drift, 0.f, 0.f}}, {period, p}}, KeyShape::Smooth);
    a.defaultState = "Drift";
}

// The loading bar and its title show only once the game loads: while the terms are open they
// would peek out under the card, an empty bar that does not move.
class LoadingBarView : public Behaviour {
public:
    Ref<game::MainLoader> _loader;
    Ref<CanvasGroup> _group;
    // Applies the alpha at creation too, so the bar need not wait for the first late frame to be
    // hidden.
    void OnCreate() override { OnLateFrame(); }
    void OnLateFrame() override {
        // The references are assigned after the component is added, so either may still be null
        // here: without a group nothing happens, and without a loader the bar counts as not
        // loading and stays hidden.
        if (_group) _group->alpha = _loader && _loader->IsLoading() ? 1.f : 0.f;
    }
};

// Return accepts the terms on a desktop, as a click on ACCEPT does.
void BuildBootKeys(Scene& scene) {
    scene.Create("Keys").Add<game::KeyInputReader>().SetStartGameCommand(std::make_shared<MainButtonCommand>());
}
}  // namespace

BootScreen BuildBootContent(Scene& scene) {
    BootScreen boot;
    Canvas& canvas = ui::CreateCanvas("BootCanvas");
    Transform& root = canvas.transform();
    boot.screen = &canvas.gameObject().Add<game::GameScreen>();

    // A sunrise sky: day blue above, warm peach at the horizon.
    GameObject& background = ui::CreateElement(root, "Background", RectDef::Stretch());
    auto& sky = background.Add<RawImage>();
    sky.raycastTarget = false;
    auto& gradient = background.Add<game::GradientColorize>();
    gradient.BackgroundRawImage = &sky;
    // Left and right corners share a colour, so the gradient runs only from top to bottom.
    gradient.LeftUpColor = gradient.RightUpColor = kBootSkyTop;
    gradient.LeftDownColor = gradient.RightDownColor = kBootSkyBottom;

    Cloud(root, {-330.f, 330.f}, 380.f, 0.85f, 60.f, 9.f);
    Cloud(root, {340.f, 820.f}, 300.f, 0.7f, -50.f, 11.f);
    Cloud(root, {-360.f, -220.f}, 260.f, 0.6f, 40.f, 8.f);
    Cloud(root, {340.f, -420.f}, 420.f, 0.75f, -70.f, 12.f);

    Heading(root, "Title", RectDef::Centered({980.f, 220.f}, {0.f, 690.f}), "LIFTLOAD", 190.f, kInk);
    Text& tagline = Heading(root, "Tagline", RectDef::Centered({900.f, 80.f}, {0.f, 545.f}), "Pack it. Launch it. Fuel it!",
                            56.f, Darker(kBlue, 0.7f));
    tagline.outlineWidth = 3.f;

    // The rocket bobs gently while the game loads.
    GameObject& hero = ui::CreateElement(root, "Hero", RectDef::Centered({560.f, 560.f}, {0.f, 60.f}));
    IconImage(hero.transform(), "Rocket", RectDef::Stretch(), IconKind::Rocket);
    Animator& bob = hero.Add<Animator>();
    // The keys start at y = 60, the height the hero's rect is placed at, so the bob begins without
    // a jump; it rises 30 units in 1.3 s and is back at 2.6 s.
    bob.AddState("Bob", StateEnd::Loop)
        .LocalPosition("", {{0.f, Vector3{0.f, 60.f, 0.f}}, {1.3f, Vector3{0.f, 90.f, 0.f}}, {2.6f, Vector3{0.f, 60.f, 0.f}}},
                       KeyShape::Smooth);
    bob.defaultState = "Bob";

    // The loading bar near the bottom, its percentage on it.
    GameObject& loadingGroup = ui::CreateElement(root, "LoadingGroup", RectDef::Stretch());
    auto& loadingFade = loadingGroup.Add<CanvasGroup>();
    // The group stretches over the whole screen and stays active even at alpha 0, so it must not
    // catch clicks meant for what lies beneath.
    loadingFade.blocksRaycasts = false;
    Text& loading = Heading(loadingGroup.transform(), "Loading", RectDef::At({0.5f, 0.f}, {0.f, 410.f}, {700.f, 80.f}), "Loading", 58.f,
                            Darker(kOrange, 0.5f));
    loading.outlineWidth = 4.f;
    Image& track = Panel(loadingGroup.transform(), "LoadingBar", RectDef::At({0.5f, 0.f}, {0.f, 300.f}, {800.f, 84.f}), Color(1.f, 1.f, 1.f, 0.75f),
                         42.f, 8.f, 0.2f);
    // An inset of 10 leaves 64 of the track's 84 units of height, and a radius of 32 is half of
    // that, so the fill's ends are fully round like the track's.
    Image& fill = ui::CreateImage(track.transform(), "Fill", RectDef::Stretch(10.f), Color::Hex(0x7ee04f),
                                  ui::RoundedSprite(32.f));
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    fill.fillOrigin = 0;
    // Starts empty to agree with the "0%" text until the loader updates both.
    fill.fillAmount = 0.f;
    fill.raycastTarget = false;
    Text& percent = Heading(track.transform(), "Percent", RectDef::Stretch(), "0%", 54.f, kInk);
    percent.outlineWidth = 4.f;
    boot.bar = &fill;
    boot.percent = &percent;

    // Popups (the terms) open above everything else.
    GameObject& popups = ui::CreateElement(root, "Popups", RectDef::Stretch());
    boot.screen->PopupsParentToScale = popups.Get<RectTransform>();

    GameObject& loader = Engine::Current().CreateObject("Loader");
    auto& main = loader.Add<game::MainLoader>();
    main.fillBar = &fill;
    main.percents.push_back(&percent);
    boot.loader = &main;
    auto& view = loadingGroup.Add<LoadingBarView>();
    view._loader = &main;
    view._group = &loadingFade;
    BuildBootKeys(scene);
    return boot;
}

}  // namespace content
