// Zones: which zone a tap scores at every border, the zones built from the configuration, and
// the divider lines of a straight bar.
#include <cmath>

#include "game/minigame/FillingBarZones.h"
#include "tests/game/minigame/MinigameTestSupport.h"

using namespace minigametest;

namespace {
// Zones made by hand (no configuration needed), in the order given.
struct Zones : gametest::GameEnv {
    // Set once by the constructor. The component sits on an object of this fixture's engine, so
    // the pointer must not be used after the fixture is gone.
    RangeHandler* handler = nullptr;
    explicit Zones(std::initializer_list<float> values) {
        handler = &engine->CreateObject("Ranges").Add<RangeHandler>();
        for (float v : values) {
            RangeElementParameters p;
            p.rangeValue = v;
            auto& zone = engine->CreateObject("Zone").Add<RangeElement>();
            zone.Init(p);
            // Zones go straight into the handler's list without a rebuild, so the list order is
            // exactly the argument order. The tests depend on that, because the order decides
            // which of several overlapping zones scores.
            handler->ranges.push_back(&zone);
        }
    }
    // The value of the zone a tap at `angle` scores, or -1 for none.
    float At(float angle) const {
        // -1 can stand for "no zone" because the zone values used here run from 0 to 0.5.
        RangeElement* z = handler->ZoneAt(angle);
        return z ? z->parameters.rangeValue : -1.f;
    }
};

// The borders of a zone of value r, computed as the zone computes them.
float Low(float r) { return r * 180.f; }
// Mirror of the low border: for 0.3 it is 0.7 x 180 = 126. The expression is kept in this form
// because 180 - Low(r) may round to a neighbouring float, and the border cases compare angles a
// single float step apart.
float High(float r) { return (1.f - r) * 180.f; }
// The nearest float below the angle. One step is the smallest move off a border, so a case on the
// border and a case beside it tell a strict comparison from an inclusive one.
float Below(float a) { return std::nextafter(a, -1.f); }
// The nearest float above; 400 merely gives the direction, being larger than the angles used here.
float Above(float a) { return std::nextafter(a, 400.f); }
}  // namespace

// A zone of value r covers the swing from 0 up to 180r and from 180(1 - r) up to 180, with both
// inner borders left out. At 10 degrees all three zones match and the last listed, 0.1, scores.
// The half zone has both borders at 90, so that one angle scores nothing.
TEST(RangeTest, TheNarrowestZoneContainingTheArrowScoresAndBordersBelongOutside) {
    Zones z({0.5f, 0.3f, 0.1f});  // widest first, as the configuration lists them
    struct Case {
        const char* where;
        float angle;
        float zone;
    };
    // The last case stands for an arrow a hair below zero: Euler angles read back in the range 0
    // to 360, so it shows up as 359.99 and must still count as the right end.
    const Case cases[] = {
        {"right end", 0.f, 0.1f},
        {"inside all three", 10.f, 0.1f},
        {"just inside the narrow zone", Below(Low(0.1f)), 0.1f},
        {"on the narrow zone's border", Low(0.1f), 0.3f},
        {"inside 0.3 x 180 = 54", 40.f, 0.3f},
        {"just inside the middle zone", Below(Low(0.3f)), 0.3f},
        {"on the middle zone's border", Low(0.3f), 0.5f},
        {"only in the wide zone", 80.f, 0.5f},
        {"the very middle: outside even the half zone", 90.f, -1.f},
        {"just past the middle", Above(90.f), 0.5f},
        {"on the middle zone's far border", High(0.3f), 0.5f},
        {"just past it", Above(High(0.3f)), 0.3f},
        {"on the narrow zone's far border", High(0.1f), 0.3f},
        {"past 0.9 x 180 = 162", 175.f, 0.1f},
        {"left end", 180.f, 0.1f},
        {"the right end read from below", 359.99f, 0.1f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(z.At(c.angle), c.zone) << c.where << " (" << c.angle << " degrees)";
}

// Shows that the narrowest zone wins in the usual list only because it comes last. With the half
// zone last, a tap at 10 degrees scores 0.5 although the 0.1 and 0.3 zones contain it too.
TEST(RangeTest, TheLatestZoneInTheListWinsWhateverItsWidth) {
    {
        Zones z({0.1f, 0.3f, 0.5f});  // narrowest first: the half zone takes every tap it covers
        for (float angle : {0.f, 10.f, 40.f, 80.f, 100.f, 175.f}) EXPECT_FLOAT_EQ(z.At(angle), 0.5f) << angle;
        EXPECT_FLOAT_EQ(z.At(90.f), -1.f);
    }
    Zones none({0.f});  // a zone of nothing covers nothing of the swing
    // The borders of value 0 fall on 0 and 180 themselves, and borders lie outside, so even the
    // two ends of the swing score nothing.
    for (float angle : {0.f, 45.f, 90.f, 180.f}) EXPECT_FLOAT_EQ(none.At(angle), -1.f) << angle;
}

TEST(RangeTest, HandleZoneReadsTheArrowAndRunsThatZonesCommand) {
    MinigameEnv env;
    env.ranges->Rebuild();
    const std::pair<float, const char*> taps[] = {{10.f, "narrow"}, {40.f, "middle"}, {80.f, "wide"}, {175.f, "narrow"}};
    for (auto [angle, zone] : taps) {
        // The record of commands run is emptied before each tap, so the comparison below also
        // fails if a tap runs two commands or the same one twice.
        env.Ran().clear();
        env.arrow->SetLocalEulerAngles({0.f, 0.f, angle});
        env.ranges->HandleZone();
        EXPECT_EQ(env.Ran(), std::vector<std::string>{zone}) << angle;
    }
}

TEST(RangeTest, RebuildReplacesTheZonesWithTheConfiguredOnesFilledAndTinted) {
    Options o;
    o.zones = json::array({Zone(0.5f, "wide"), Zone(0.25f, "narrow")});
    o.zones[1]["rangeColor"] = "#FF4D5A";
    MinigameEnv env(o);
    env.ranges->Rebuild();
    // A copy of the list, taken because the second rebuild replaces the handler's own. Its
    // references turn false once the zones they point to are destroyed.
    const auto first = env.ranges->ranges;
    env.ranges->Rebuild();
    // The old zones are checked only after a frame has passed, which leaves time for their
    // destruction to be carried out.
    env.Frames(1);
    for (const auto& old : first) EXPECT_FALSE(old);
    ASSERT_EQ(env.ranges->ranges.size(), 2u);
    Transform& parent = env.ranges->_root->transform();
    // Counts the children as well as the list: zones dropped from the list but left in the scene
    // would still be drawn.
    ASSERT_EQ(parent.childCount(), 2);
    // Later zones are later children, drawn over the earlier ones.
    EXPECT_EQ(&parent.GetChild(1)->gameObject(), &env.ranges->ranges[1]->gameObject());
    const RangeElement& narrow = *env.ranges->ranges[1];
    // Both arcs take the zone's value as it is: each is filled to 0.25, not to half of it.
    for (Image* arc : {narrow._leftImage.Get(), narrow._rightImage.Get()}) {
        ASSERT_NE(arc, nullptr);
        EXPECT_FLOAT_EQ(arc->fillAmount, 0.25f);
        EXPECT_EQ(arc->color, Color::Hex(0xFF4D5A));
    }
}

TEST(RangeTest, GetElementFindsTheFirstZoneOfACommandsKind) {
    FuelMinigameBarParameters bar;
    for (float v : {0.5f, 0.3f, 0.1f}) {
        RangeElementParameters p;
        p.rangeValue = v;
        // The 0.3 and 0.1 zones share a command type, so the search has two matches and must
        // return the earlier one, 0.3.
        if (v != 0.5f) p.command = std::make_shared<NamedCommand>();
        else p.command = std::make_shared<ClearCommand>();
        bar.barElements.push_back(p);
    }
    const RangeElementParameters* named = bar.GetElement(NamedCommand{});
    ASSERT_NE(named, nullptr);
    EXPECT_FLOAT_EQ(named->rangeValue, 0.3f);
    EXPECT_FLOAT_EQ(bar.GetElement(ClearCommand{})->rangeValue, 0.5f);
    // Removes 0.1 and then 0.3. Only the zone with the clear command is left, so the search for
    // the other type must give null.
    bar.barElements.pop_back();
    bar.barElements.pop_back();
    EXPECT_EQ(bar.GetElement(NamedCommand{}), nullptr);
}

// SetLines(n) returns the share of the bar between neighbouring lines, 1 / (n + 1). For 3 lines
// that is 0.25; the boards stand at -300 and 300, so the step is 150 and the lines land on -150, 0
// and 150. They take their height, 10, from the boards.
TEST(RangeTest, DividerLinesAreEvenlySpacedAndReplacedOnEachCall) {
    gametest::GameEnv env;
    Canvas& canvas = ui::CreateCanvas("Hud");
    GameObject& barObject = ui::CreateElement(canvas.transform(), "Bar", RectDef::Centered({600.f, 40.f}));
    // The bar stays inactive until its boards and line template are set, so it is never active
    // half wired.
    barObject.SetActive(false);
    auto& bar = barObject.Add<FillingBarZones>();
    bar.LeftBoard = ui::CreateElement(barObject.transform(), "Left", RectDef::Centered({4.f, 40.f}, {-300.f, 10.f})).Get<RectTransform>();
    bar.RightBoard = ui::CreateElement(barObject.transform(), "Right", RectDef::Centered({4.f, 40.f}, {300.f, 10.f})).Get<RectTransform>();
    GameObject& line = ui::CreateElement(barObject.transform(), "Line", RectDef::Centered({4.f, 40.f}));
    // The template itself stays hidden, so each line made from it has to be switched on, which the
    // activeSelf check below covers.
    line.SetActive(false);
    bar._lineTemplate = line.Get<RectTransform>();
    barObject.SetActive(true);

    EXPECT_FLOAT_EQ(bar.SetLines(3), 0.25f);
    ASSERT_EQ(bar.inGame.size(), 3u);
    const float xs[] = {-150.f, 0.f, 150.f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(bar.inGame[i]->transform().localPosition().x, xs[i], 1e-3f);
        EXPECT_NEAR(bar.inGame[i]->transform().localPosition().y, 10.f, 1e-3f);
        EXPECT_TRUE(bar.inGame[i]->gameObject().activeSelf());
    }
    const auto three = bar.inGame;
    EXPECT_FLOAT_EQ(bar.SetLines(1), 0.5f);
    env.engine->Frame();
    for (const auto& old : three) EXPECT_FALSE(old);
    ASSERT_EQ(bar.inGame.size(), 1u);
    EXPECT_NEAR(bar.inGame[0]->transform().localPosition().x, 0.f, 1e-3f);
    // With no lines the whole bar is one step, 1 / (0 + 1) = 1, and the earlier line must leave
    // the list.
    EXPECT_FLOAT_EQ(bar.SetLines(0), 1.f);
    EXPECT_TRUE(bar.inGame.empty());
}
