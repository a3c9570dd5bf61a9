/*
 * Puts the store's card together and supplies what is on sale in it. The kKinds table drives
 * everything: for each kind it gives the looks, which become a tab, a grid of tiles, preview
 * templates and the items of a handler, in the same order. BuildStoreCard creates the interface
 * and fills the popup's fields with it, then leaves a StoreLook on the popup's object that brings
 * prices, frames and colours up to date every late frame. Pictures are painted at run time and
 * shared through MadeOnce. Button listeners hold Refs and test them, since the objects they point
 * to may be gone by then.
 */
#include "content/StoreContent.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "content/Painter.h"
#include "content/PopupLook.h"
#include "content/SkinContent.h"
#include "engine/assets/Resources.h"
#include "engine/core/Tween.h"
#include "engine/ui/Animator.h"
#include "engine/ui/UiBuilder.h"
#include "game/game_flow/Progress.h"
#include "game/skins/SkinHandlers.h"
#include "game/skins/StorePopup.h"
#include "game/sound/SoundPlayer.h"

namespace content {

using namespace engine;
using namespace look;

namespace {

// ---------------------------------------------------------------- pictures

enum class StorePicture { Bag, Close, Lock, Check, Ring, TabOn, TabOff };

// Used both for the layout and for the size of the painted textures, so rings and tabs are drawn
// at their own size and a change here reaches both.
constexpr Vector2 kTileSize{240.f, 210.f};
constexpr float kRingMargin = 10.f;  // how far the selection ring stands out of a tile
constexpr Vector2 kTabSize{400.f, 116.f};

std::shared_ptr<Texture> PaintBag() {
    return PaintedWhenShown(128, 128, "StoreBag", [=](Painter& p) {
        const Color ink = Color::White();
        // The handle, then the bag with its flap; a coin-shaped dot marks it as the store's.
        p.Fill([](Vector2 q) { return std::max(std::fabs(Circle(q, {64, 84}, 22)) - 6.f, 84.f - q.y); }, ink);
        // The sides lean in, 76 pixels apart at the foot and 64 at the top; subtracting 6 grows
        // the outline and rounds its corners.
        p.Fill([](Vector2 q) { return Convex(q, {{26, 18}, {102, 18}, {96, 84}, {32, 84}}) - 6.f; }, ink);
        p.Fill([](Vector2 q) { return std::fabs(Circle(q, {64, 48}, 13)) - 3.5f; }, Color::Hex(0xc9741f, 0.85f));
    });
}

std::shared_ptr<Texture> PaintClose() {
    return PaintedWhenShown(96, 96, "StoreClose", [=](Painter& p) {
        // Turns the sampled point back by the angle, which shows the bar turned forward by it. The
        // corner radius equals half the bar's thickness, so its ends are round.
        auto bar = [](Vector2 q, float turn) {
            const Vector2 d = q - Vector2{48, 48};
            const float c = std::cos(turn), s = std::sin(turn);
            const Vector2 r{c * d.x + s * d.y, -s * d.x + c * d.y};
            return Box(r, {0, 0}, {32, 8}, 8);
        };
        // 0.785398 is 45 degrees in radians; the bars at plus and minus that angle make the cross.
        p.Fill([&](Vector2 q) { return std::min(bar(q, 0.785398f), bar(q, -0.785398f)); }, Color::White());
    });
}

std::shared_ptr<Texture> PaintLock() {
    return PaintedWhenShown(96, 96, "StoreLock", [=](Painter& p) {
        const Color shackle = Color::Hex(0x9aa4b2);
        // The shackle: the upper half of a ring with straight legs down into the body.
        p.Fill([](Vector2 q) { return std::max(std::fabs(Circle(q, {48, 56}, 20)) - 6.f, 56.f - q.y); }, Color::Hex(0x3b3f6e));
        p.Fill([](Vector2 q) { return std::min(Box(q, {28, 48}, {6, 10}, 2), Box(q, {68, 48}, {6, 10}, 2)); }, Color::Hex(0x3b3f6e));
        // The same arch again, thinner: 3.5 over 6 to either side leaves 2.5 pixels of the dark
        // colour as an outline.
        p.Fill([](Vector2 q) { return std::max(std::fabs(Circle(q, {48, 56}, 20)) - 3.5f, 56.f - q.y); }, shackle);
        p.Fill([](Vector2 q) { return std::min(Box(q, {28, 48}, {3.5f, 9}, 1), Box(q, {68, 48}, {3.5f, 9}, 1)); }, shackle);
        // Painted after the shackle so that it covers the lower ends of the legs, which start at y
        // 38, inside a body reaching up to 56.
        p.Fill([](Vector2 q) { return Box(q, {48, 30}, {34, 26}, 9); }, Color::Hex(0x3b3f6e));
        p.Fill([](Vector2 q) { return Box(q, {48, 31}, {30, 22}, 7); }, Color::Hex(0xffc02e));
        // The upper half of the body again in a lighter yellow, from y 31 upwards.
        p.Fill([](Vector2 q) { return std::max(Box(q, {48, 31}, {30, 22}, 7), 31.f - q.y); }, Color::Hex(0xffd766));
        p.Fill([](Vector2 q) { return std::min(Circle(q, {48, 34}, 6), Box(q, {48, 24}, {3, 8}, 2)); }, Color::Hex(0x8a5a00));
    });
}

std::shared_ptr<Texture> PaintCheck() {
    return PaintedWhenShown(96, 96, "StoreCheck", [=](Painter& p) {
        p.Fill([](Vector2 q) { return Circle(q, {48, 48}, 44); }, Color::White());
        p.Fill([](Vector2 q) { return Circle(q, {48, 48}, 38); }, kGreen);
        // Distance to the line from a to b: h is how far along it the nearest point lies, held
        // between 0 and 1 so that the ends come out round. The two points must differ, or the
        // division is by zero.
        auto stroke = [](Vector2 q, Vector2 a, Vector2 b) {
            const Vector2 ab = b - a;
            const float h = std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
            return glm::length(q - a - ab * h) - 6.5f;
        };
        // Both strokes share the point (43, 35), so the corner of the tick closes without a gap.
        p.Fill([&](Vector2 q) { return std::min(stroke(q, {29, 50}, {43, 35}), stroke(q, {43, 35}, {68, 62})); }, Color::White());
    });
}

// A rounded frame drawn over a tile (white, tinted by its image): the selected look's in green,
// the look the buy button offers in gold.
std::shared_ptr<Texture> PaintRing() {
    // 260 by 230 for a tile of 240 by 210: the tile plus the margin on each side.
    const Vector2 size = kTileSize + Vector2{2.f * kRingMargin};
    return PaintedWhenShown(static_cast<int>(size.x), static_cast<int>(size.y), "StoreRing", [=](Painter& p) {
        const Vector2 c = size * 0.5f;
        // The line runs 5 pixels inside the texture's edge and is 10 thick, so it fills exactly
        // the margin and ends where the tile begins. Its inner corner radius of 39 follows the
        // tile's 40.
        p.Fill([&](Vector2 q) { return std::fabs(Box(q, c, c - Vector2{5.f}, 44.f)) - 5.f; }, Color::White());
    });
}

// A tab: the chosen one stands on its darker edge in the store's colour, the other lies flat
// and pale.
std::shared_ptr<Texture> PaintTab(bool on) {
    return PaintedWhenShown(static_cast<int>(kTabSize.x), static_cast<int>(kTabSize.y), on ? "StoreTabOn" : "StoreTabOff", [=](Painter& p) {
        const Vector2 half = kTabSize * 0.5f;
        const Color face = on ? kPurple : Color::Hex(0xe6def5);
        // The edge covers y 2 to 114. The face above it is raised and shorter, from 14 to 114,
        // which leaves 12 pixels of the darker colour showing at the foot.
        p.Fill([&](Vector2 q) { return Box(q, half, half - Vector2{2.f}, 38.f); }, Darker(face, on ? 0.72f : 0.9f));
        p.Fill([&](Vector2 q) { return Box(q, half + Vector2{0.f, 6.f}, half - Vector2{2.f, 8.f}, 36.f); }, face);
    });
}

// Each kind is made once and then shared, so the tiles and tabs can ask for the same picture
// repeatedly. A new kind needs a case in the switch, because the texture is used right after it
// without a test for null.
std::shared_ptr<Sprite> Picture(StorePicture kind) {
    return MadeOnce(kind, [kind] {
        std::shared_ptr<Texture> t;
        switch (kind) {
            case StorePicture::Bag: t = PaintBag(); break;
            case StorePicture::Close: t = PaintClose(); break;
            case StorePicture::Lock: t = PaintLock(); break;
            case StorePicture::Check: t = PaintCheck(); break;
            case StorePicture::Ring: t = PaintRing(); break;
            case StorePicture::TabOn: t = PaintTab(true); break;
            case StorePicture::TabOff: t = PaintTab(false); break;
        }
        auto sprite = Sprite::Create(t, Rect{});
        sprite->name = t->name;
        return sprite;
    });
}

// The shape of a look still to be bought: its icon's outline in white, tinted by the image
// that shows it. Made once per picture and engine.
std::shared_ptr<Sprite> Silhouette(const std::string& icon) {
    // Gives an empty sprite when the icon is not found or has no texture, so callers must cope
    // with null.
    return MadeOnce(icon, [&icon] {
        std::shared_ptr<Sprite> look = game::SkinPictures::Find(icon);
        std::shared_ptr<Sprite> shape;
        if (!look || !look->texture) return shape;
        // Works on a copy, since the icon itself is still shown in its own colours.
        auto t = std::make_shared<Texture>(*look->texture);
        t->name = look->texture->name + "Shape";
        for (int y = 0; y < t->Height(); ++y)
            for (int x = 0; x < t->Width(); ++x) t->SetPixel(x, y, Color(1.f, 1.f, 1.f, t->GetPixel(x, y).a));
        t->Apply();
        // Keeps the icon's rectangle and pivot, so the shape lies on the image as the icon does.
        shape = Sprite::Create(t, look->rect, look->pivot);
        shape->name = t->name;
        return shape;
    });
}

// Places a shared picture that takes no presses, so one laid over a tile or a button does not
// catch what is meant for it.
Image& Picture(Transform& parent, std::string_view name, const RectDef& rect, StorePicture kind, Color tint = Color::White()) {
    Image& img = ui::CreateImage(parent, name, rect, tint, Picture(kind));
    img.raycastTarget = false;
    return img;
}

// ---------------------------------------------------------------- what is on sale

struct Kind {
    game::LockedElement element;
    // A function and not the list itself, so the table can be set up without calling into another
    // source file during start-up.
    const std::vector<SkinLook>& (*looks)();
    const char* tab;
    const char* background;  // the skin pictures' badge behind the kind's icons
    Color accent;
};

// The position in this table is the tab's id and its index into kStoreTabNames. Preview templates
// keep references to these entries, so they must live as long as the program.
const Kind kKinds[] = {
    {game::LockedElement::Player, &PassengerSkins, "Passengers", kPassengerSkinBackground, kBlue},
    {game::LockedElement::Rocket, &RocketSkins, "Rockets", kRocketSkinBackground, kOrange},
};

// Null means the item could not be loaded, and the caller leaves it off sale. An item that
// disagrees with the list is only warned about and still sold, with the values in its own data.
const game::StoreSkinItemData* LoadItem(const std::string& id, game::LockedElement kind) {
    auto* item = Resources::Load<game::StoreSkinItemData>(StoreItemPath(id));
    if (!item) {
        Log::Error("store content: the item '" + StoreItemPath(id) + "' is missing or of another kind; it is not on sale");
        return nullptr;
    }
    if (item->lockedElementType != kind || item->skin != id)
        Log::Warning("store content: the item '" + StoreItemPath(id) + "' sells '" + item->skin + "' as " +
                     game::ToString(item->lockedElementType) + "; the store lists it as " + game::ToString(kind) + " '" + id + "'");
    return item;
}

// ---------------------------------------------------------------- the card's own look

// What the store's classes leave to the picture: each tile's price and the shape of a locked
// look, the gold frame on the look the buy button offers, the chosen tab's label, the coin on
// the buy button while it sells something, and an answer to every press of it.
class StoreLook : public Behaviour {
public:
    struct Tile {
        Ref<game::StoreElementButton> button;
        Ref<Image> shape;
        Ref<Text> price;
        Ref<GameObject> offer;
    };
    // The id is compared with the popup's _numberOfSelected to find the chosen tab.
    struct Tab {
        int id = 0;
        Ref<Text> label;
    };
    Ref<game::StorePopup> _store;
    std::vector<Tile> _tiles;
    std::vector<Tab> _tabs;
    Ref<Image> _buyCoin;
    Ref<Text> _buyLabel;
    Ref<GameObject> _coins;    // the coin counter's well
    Ref<GameObject> _preview;  // the preview's place

    // Polls once a frame instead of listening for changes, so coins, selection and offer are
    // picked up whatever changed them.
    void OnLateFrame() override { Refresh(); }

    // Runs before the store's own buy action: a purchase chimes and the preview pops, too few
    // coins shake the counter.
    void OnBuyPressed() {
        // Offer and coins are read here while the purchase is still to come. After it the coins
        // would be lower and the offer might already be another item.
        const game::UnlockableItemData* offered = Offered();
        if (!offered) return;
        // Having exactly the price is enough: with 100 coins a look for 100 chimes, and with 99
        // the counter shakes.
        if (game::Economy::CoinsCount() < offered->priceValue) {
            game::SoundPlayer::PlaySoundFx("Click");
            if (_coins) {
                // Ends what is still moving the counter first, so quick presses do not set several
                // shakes on the same transform.
                Tween::KillTweensOf(_coins->transform(), true);
                Tween::PunchPosition(_coins->transform(), {18.f, 0.f, 0.f}, 0.4f, 8, 0.6f);
            }
            return;
        }
        game::SoundPlayer::PlaySoundFx("SkinChanged");
        if (_preview) {
            Tween::KillTweensOf(_preview->transform(), true);
            Tween::PunchScale(_preview->transform(), {0.18f, 0.18f, 0.f}, 0.45f, 6, 0.8f);
        }
    }

private:
    // The item the buy button would sell for the chosen kind, or null without a store, a handler
    // or an offer. The press and the refresh both ask here, so the gold frame, the coin and the
    // sound agree.
    const game::UnlockableItemData* Offered() const {
        if (!_store) return nullptr;
        const game::SkinItemsHandler* handler = game::SkinItemsHandler::Of(_store->_selectedElementType);
        return handler ? game::StorePopup::OfferedItem(*handler) : nullptr;
    }

    void Refresh() {
        if (!_store) return;
        const game::UnlockableItemData* offered = Offered();
        for (Tile& tile : _tiles) {
            // A button that has no item yet is passed over, and its tile stays as it was built.
            const game::UnlockableItemData* item = tile.button ? tile.button->Container() : nullptr;
            if (!item) continue;
            if (tile.shape) {
                // Asked for on every frame, which is affordable because the shape is made once per
                // icon; the image is touched only when the sprite differs.
                auto sprite = Silhouette(item->iconSmall);
                if (tile.shape->sprite != sprite) tile.shape->sprite = sprite;
            }
            if (tile.price) {
                std::string price = std::to_string(item->priceValue);
                if (tile.price->text != price) tile.price->text = std::move(price);
            }
            // Compares the objects, not their contents. Without an offer this is false for every
            // tile, since the item is not null here.
            if (tile.offer) tile.offer->SetActive(item == offered);
        }
        for (Tab& tab : _tabs) {
            if (!tab.label) continue;
            const bool chosen = tab.id == _store->_numberOfSelected;
            tab.label->color = chosen ? Color::White() : Darker(kPurple, 0.62f);
            tab.label->outlineWidth = chosen ? 4.f : 0.f;
        }
        if (_buyCoin) _buyCoin->gameObject().SetActive(offered != nullptr);
        // A price the coins do not reach yet shows in a pale red.
        const bool tooFew = offered && game::Economy::CoinsCount() < offered->priceValue;
        if (_buyLabel) _buyLabel->color = tooFew ? Color::Hex(0xffc9c9) : Color::White();
        if (_buyLabel)
            if (RectTransform* rt = _buyLabel->rectTransform()) {
                // With an offer the label moves 44 to the right, making room for the coin on its
                // left; without one it returns to the middle. Its height is kept, and it is set
                // only when x differs.
                const Vector2 at = rt->anchoredPosition();
                const float x = offered ? 44.f : 0.f;
                if (at.x != x) rt->SetAnchoredPosition({x, at.y});
            }
    }
};

// A press on a locked look buys nothing and says nothing; its lock gives a little shake, so
// the finger sees it was felt.
class LockNudge : public Behaviour, public PointerDownHandler {
public:
    Ref<game::StoreElementButton> _button;
    // The padlock picture alone, so the price beneath it stays still while it shakes.
    Ref<GameObject> _lock;

    // Answers as the finger goes down. Tiles without an item and looks that are no longer locked
    // give no shake.
    void OnPointerDown(const PointerEvent&) override {
        const game::UnlockableItemData* item = _button ? _button->Container() : nullptr;
        if (!item || !_lock || !item->IsLocked()) return;
        Tween::KillTweensOf(_lock->transform(), true);
        Tween::PunchRotation(_lock->transform(), {0.f, 0.f, 24.f}, 0.45f, 8, 0.7f);
    }
};

// ---------------------------------------------------------------- the card

StoreLook::Tile BuildTile(Transform& parent, int index, Vector2 at) {
    // The root is a clear image over the full tile and carries both the button and the LockNudge.
    // The face, shape and icon on it ignore presses, so these go to the root.
    Image& root = ui::CreateImage(parent, "Item" + std::to_string(index), RectDef::Centered(kTileSize, at), Color::Clear());
    auto& button = root.gameObject().Add<game::StoreElementButton>();
    Transform& t = root.transform();
    Image& face = Panel(t, "Face", RectDef::Stretch(), kCard, 40.f, 10.f, 0.22f);
    face.raycastTarget = false;
    // A locked look shows only its shape in the ink, under the lock and its price.
    Image& shape = ui::CreateImage(t, "Shape", RectDef::Centered({160.f, 160.f}, {0.f, 16.f}), Color(kInk.r, kInk.g, kInk.b, 0.16f));
    shape.raycastTarget = false;
    button._background = &shape;
    Image& icon = ui::CreateImage(t, "Icon", RectDef::Centered({176.f, 176.f}, {0.f, 10.f}));
    icon.raycastTarget = false;
    button._icon = &icon;

    // Padlock and price hang under one object, given to the button as its _locker, so both can be
    // shown or hidden together.
    GameObject& locker = ui::CreateElement(t, "Locker", RectDef::Stretch());
    Image& lock = Picture(locker.transform(), "Lock", RectDef::At({1.f, 1.f}, {-36.f, -36.f}, {72.f, 72.f}), StorePicture::Lock);
    auto& nudge = root.gameObject().Add<LockNudge>();
    nudge._button = &button;
    nudge._lock = &lock.gameObject();
    Image& pill = Panel(locker.transform(), "Price", RectDef::At({0.5f, 0.f}, {0.f, 40.f}, {156.f, 54.f}), kHudPill, 27.f);
    pill.raycastTarget = false;
    IconImage(pill.transform(), "Coin", RectDef::At({0.f, 0.5f}, {28.f, 0.f}, {42.f, 42.f}), IconKind::Coin);
    Text& price = ui::CreateText(pill.transform(), "Value", RectDef::At({0.f, 0.5f}, {96.f, 0.f}, {96.f, 46.f}), "0", 36.f,
                                 Color::White());
    // A long price shrinks from 36 down to 20 to fit the pill instead of breaking onto a second
    // line. The \"0\" stands until StoreLook writes the item's price.
    price.wrap = false;
    price.bestFit = true;
    price.minSize = 20.f;
    price.raycastTarget = false;
    button._locker = &locker;

    // The negative inset lets the ring reach 10 beyond the tile on each side, matching the size it
    // was painted at. It stays off until Refresh finds this tile's item on offer.
    GameObject& offer = Picture(t, "Offer", RectDef::Stretch(-kRingMargin), StorePicture::Ring, kGold).gameObject();
    offer.SetActive(false);
    // The ring and the tick are grouped so that the button holds a single object for its selection
    // effect. It is the same ring picture as the offer's, tinted green.
    GameObject& selected = ui::CreateElement(t, "Selected", RectDef::Stretch());
    Picture(selected.transform(), "Ring", RectDef::Stretch(-kRingMargin), StorePicture::Ring, kGreen);
    Picture(selected.transform(), "Check", RectDef::At({1.f, 1.f}, {-30.f, -30.f}, {64.f, 64.f}), StorePicture::Check);
    selected.SetActive(false);
    button._selectionEffect = &selected;
    return {&button, &shape, &price, &offer};
}

// One kind's grid: three looks a row when there are more than four, else two; the last row
// centred.
game::StorePanelController& BuildPanel(Transform& well, const Kind& kind, StoreLook& look) {
    GameObject& grid = ui::CreateElement(well, std::string(kind.tab) + "Panel", RectDef::Stretch());
    auto& controller = grid.Add<game::StorePanelController>();
    const int count = static_cast<int>(kind.looks().size());
    const int columns = count > 4 ? 3 : 2;
    // Rounds up, so an unfinished row counts: six looks in three columns take 2 rows, and five
    // would as well.
    const int rows = (count + columns - 1) / columns;
    const Vector2 step{kTileSize.x + 30.f, kTileSize.y + 24.f};
    for (int i = 0; i < count; ++i) {
        const int row = i / columns, column = i % columns;
        // How many tiles this row really holds. Five looks in three columns would give 3 and then
        // 2, and the 2 are centred by their own number.
        const int inRow = std::min(columns, count - row * columns);
        // Centres the grid on the well, first row on top. With steps of 270 and 234, six looks
        // stand at x -270, 0 and 270 and at y 117 and -117; four looks at x -135 and 135.
        const Vector2 at{(static_cast<float>(column) - static_cast<float>(inRow - 1) * 0.5f) * step.x,
                         (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * step.y};
        StoreLook::Tile tile = BuildTile(grid.transform(), i, at);
        // The controller needs just the button, while the StoreLook takes the whole tile. Tiles of
        // both kinds end up in its one list, so Refresh also covers the panel that is not chosen.
        controller._buttons.push_back(tile.button);
        look._tiles.push_back(tile);
    }
    return controller;
}

// Starts with the pale picture. The popup gets both pictures through its StorePanel, and StoreLook
// takes care of the label's colour and outline.
Button& Tab(Transform& face, const char* name, const char* label, Vector2 at) {
    Image& image = ui::CreateImage(face, name, RectDef::At({0.5f, 1.f}, at, kTabSize), Color::White(), Picture(StorePicture::TabOff));
    Button& button = image.gameObject().Add<Button>();
    button.targetGraphic = &image;
    button.pressDepth = 0.f;
    Text& text = Heading(image.transform(), "Label", RectDef::Stretch(10.f), label, 50.f, Darker(kPurple, 0.5f));
    // Lifted a little because the tab's face sits above its darker edge, so the middle of the face
    // is higher than that of the whole picture.
    text.rectTransform()->SetAnchoredPosition({0.f, 4.f});
    return button;
}

// A look's preview: its picture turning slowly on its badge, whose rays wheel round, and its
// name below.
void BuildPreview(GameObject& root, const SkinLook& skin, const Kind& kind) {
    root.Add<RectTransform>(RectDef::Stretch());
    Image& badge = ui::CreateImage(root.transform(), "Badge", RectDef::Centered({330.f, 330.f}, {0.f, 34.f}), Color::White(),
                                   game::SkinPictures::Find(kind.background));
    badge.raycastTarget = false;
    Animator& spin = badge.gameObject().Add<Animator>();
    // One full turn in 40 seconds, 9 degrees a second. The end looks the same as the start, so the
    // loop shows no jump. The animator is on the badge alone, and the look in front does not wheel
    // with it.
    spin.AddState("Spin", StateEnd::Loop).LocalEulerAngles("", {{0.f, Vector3{0.f}}, {40.f, Vector3{0.f, 0.f, -360.f}}});
    spin.defaultState = "Spin";
    Image& picture = ui::CreateImage(root.transform(), "Look", RectDef::Centered({290.f, 290.f}, {0.f, 38.f}), Color::White(),
                                     game::SkinPictures::Find(SkinIconName(skin.id)));
    picture.raycastTarget = false;
    // Round and round, as on a turntable: a moment on the front, a smooth half turn, a moment
    // on the back, and round again. A new preview starts on its front.
    const Vector3 front{1.f}, back{-1.f, 1.f, 1.f};
    Animator& turn = picture.gameObject().Add<Animator>();
    // The turn is made by scale alone: x goes from 1 through 0, edge on, to the mirrored -1 and
    // back. Waits of 1 second and turns of 1.4 make a loop of 4.8 seconds that ends as it began.
    turn.AddState("Turn", StateEnd::Loop)
        .LocalScale("", {{0.f, front}, {1.f, front}, {2.4f, back}, {3.4f, back}, {4.8f, front}}, KeyShape::Smooth);
    turn.defaultState = "Turn";
    Heading(root.transform(), "Name", RectDef::At({0.5f, 0.f}, {0.f, 46.f}, {560.f, 78.f}), skin.title, 62.f,
            Darker(kind.accent, 0.5f));
}

}  // namespace

// For the skin PassengerChef this gives \"Store/PassengerChef\", the asset LoadItem reads.
std::string StoreItemPath(const std::string& skinId) { return "Store/" + skinId; }
// The name a look's preview template is registered under, so whoever creates a preview has to
// build the name here as well.
std::string StorePreviewName(const std::string& skinId) { return "StorePreview" + skinId; }

// Builds the card from top to bottom on the given face and hands each part to the popup field that
// works with it. The StoreLook sits on the popup's own object and is filled along the way.
void BuildStoreCard(game::StorePopup& popup, Transform& face) {
    auto& look = popup.gameObject().Add<StoreLook>();
    look._store = &popup;

    Button& close = IconButton(face, kStoreCloseButtonName, RectDef::At({1.f, 1.f}, {0.f, 0.f}, {120.f, 120.f}), kRed,
                               Picture(StorePicture::Close), 0.5f);
    // The listeners keep this Ref instead of a plain reference, and also test for a closed popup,
    // so a press that comes late does nothing.
    Ref<game::StorePopup> target(&popup);
    close.onClick.AddPersistentListener([target] {
        if (target && !target->IsClosed()) target->Close();
    });

    popup._crystalCount = &CoinCounter(face, {0.f, -150.f}, {360.f, 104.f}, "0");
    // Found by the name CoinCounter gives the well; it is what shakes when the coins do not
    // suffice.
    look._coins = face.gameObject().Find("Coins");

    Image& stage = Panel(face, "Preview", RectDef::At({0.5f, 1.f}, {0.f, -470.f}, {820.f, 440.f}), kWell, 48.f);
    GameObject& visualizer = ui::CreateElement(stage.transform(), "Visualizer", RectDef::Stretch());
    popup._visualizer = &visualizer.Add<game::StoreVisualizer>();
    // The element inside the stage is what pops on a purchase, so the panel around it keeps still.
    look._preview = &visualizer;

    Text& line = Body(face, "Description", RectDef::At({0.5f, 1.f}, {0.f, -738.f}, {820.f, 72.f}), "", 42.f, kSoftInk);
    line.wrap = false;
    auto& description = line.gameObject().Add<game::StoreDescription>();
    description._textField = &line;
    popup._description = &description;

    Image& well = Panel(face, "Looks", RectDef::At({0.5f, 1.f}, {0.f, -1168.f}, {860.f, 468.f}), kWell, 48.f);
    for (int id = 0; id < 2; ++id) {
        const Kind& kind = kKinds[id];
        // Centres at -206 and 206 with tabs 400 wide leave a gap of 12 between them.
        Button& tab = Tab(face, kStoreTabNames[id], kind.tab, {(id == 0 ? -1.f : 1.f) * 206.f, -852.f});
        tab.onClick.AddPersistentListener([target, id] {
            if (target && !target->IsClosed()) target->SetSelected(id);
        });
        game::StorePanel panel;
        panel.id = id;
        panel.image = tab.gameObject().Get<Image>();
        panel.staticSprite = Picture(StorePicture::TabOff);
        panel.selectedSprite = Picture(StorePicture::TabOn);
        panel.elementType = kind.element;
        // Both grids stretch over the same well and so share one place; the popup receives each
        // one's controller together with its tab.
        panel.root = &BuildPanel(well.transform(), kind, look);
        popup._panels.push_back(panel);
        // Relies on Tab naming its text \"Label\"; the result is used without a test, so the two
        // names must stay the same.
        look._tabs.push_back({id, tab.gameObject().Find("Label")->Get<Text>()});
    }

    Button& buy = BigButton(face, kStoreBuyButtonName, RectDef::At({0.5f, 0.f}, {0.f, 125.f}, {560.f, 160.f}), kGreen, "");
    Ref<StoreLook> answer(&look);
    // OnBuyPressed has to see the state before the purchase, so this listener must stay ahead of
    // the one that buys.
    buy.onClick.AddPersistentListener([answer] {
        if (answer) answer->OnBuyPressed();
    });
    Text* label = buy.gameObject().Find("Label")->Get<Text>();
    popup._buttons.buyButton = &buy;
    // The popup and the StoreLook share this text: the popup receives it as its price label, and
    // the StoreLook changes only its colour and position.
    popup._buttons.priceBuy = label;
    look._buyLabel = label;
    look._buyCoin = &IconImage(buy.transform(), "Coin", RectDef::At({0.5f, 0.5f}, {-96.f, 9.f}, {92.f, 92.f}), IconKind::Coin);
}

// Registers a preview template for each look. The skin is copied because it is just two pointers,
// while the kind is kept by reference into the static table.
void RegisterStoreTemplates(Engine& engine) {
    for (const Kind& kind : kKinds)
        for (const SkinLook& skin : kind.looks())
            engine.RegisterTemplate(StorePreviewName(skin.id), [skin, &kind](GameObject& root) { BuildPreview(root, skin, kind); });
}

void AddStoreHandlers(GameObject& skins) {
    auto& players = skins.Add<game::PlayerStoreHandler>();
    auto& rockets = skins.Add<game::RocketStoreHandler>();
    for (const Kind& kind : kKinds) {
        // The casts give both branches the common base type the conditional needs. Each kind other
        // than Rocket would go to the player handler.
        game::SkinItemsHandler& handler = kind.element == game::LockedElement::Rocket
                                              ? static_cast<game::SkinItemsHandler&>(rockets)
                                              : static_cast<game::SkinItemsHandler&>(players);
        // Items are added in the order of the looks. One that fails to load is left out, and those
        // after it move up a place.
        for (const SkinLook& skin : kind.looks())
            if (const game::StoreSkinItemData* item = LoadItem(skin.id, kind.element)) handler._items.push_back(item);
    }
}

Button& StoreButton(Transform& parent, const RectDef& rect) {
    Button& button = IconButton(parent, kStoreButtonName, rect, kOrange, Picture(StorePicture::Bag), 0.64f);
    Ref<Button> self(&button);
    // Like the popups' own buttons, it takes no press once the popup it sits on is closing: the
    // store would open over the level PLAY has just started.
    button.onClick.AddPersistentListener([self] {
        // Looks for a popup above the button at the moment of the press. Where there is none, the
        // store simply opens.
        const game::Popup* below = self ? self->GetInParent<game::Popup>() : nullptr;
        if (below && below->IsClosed()) return;
        game::StorePopup::Open();
    });
    return button;
}

}  // namespace content
