/*
 * Checks the widgets that turn a progress value into a picture: an image filler that tweens
 * towards its target, and a dial whose arrow turns. Bar wires a filler to an image and a root
 * provider, and its tests then read the image's fill and whether the root is still active.
 */
#include <gtest/gtest.h>

#include "game/ui/ProgressVisualizers.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
// The order of the members matters: the object and image are created from the engine in env, so
// env must come first.
struct Bar {
    gametest::GameEnv env;
    GameObject& root = env.engine->CreateObject("Bar");
    Image& image = root.Add<Image>();
    TweenedImageFiller* filler = nullptr;
    Bar() {
        root.SetActive(false);
        filler = &root.Add<TweenedImageFiller>();
        filler->SetFillingImage(&image);
        auto tr = std::make_shared<TransformRoot>();
        tr->_root = &root.transform();
        filler->_rootProvider = tr;
        root.SetActive(true);
        env.engine->Frame();
    }
};
}  // namespace

TEST(ProgressVisualizerTest, InversionThenClamping) {
    Bar b;
    struct Case {
        bool inverted;
        float in, out;
    };
    // Inverted, 1.5 gives 1 - 1.5 = -0.5, held to 0, and -0.5 gives 1.5, held to 1.
    for (Case c : {Case{false, 0.25f, 0.25f}, Case{true, 0.25f, 0.75f}, Case{true, 1.5f, 0.f}, Case{true, -0.5f, 1.f},
                   Case{false, 2.f, 1.f}}) {
        b.filler->isDirectionInverted = c.inverted;
        // A full bar hides its root, so it is switched on again before each case.
        b.root.SetActive(true);
        b.filler->UpdateFillingInstantly(c.in);
        EXPECT_FLOAT_EQ(b.image.fillAmount, c.out) << c.in << " inverted " << c.inverted;
    }
    b.root.SetActive(true);
    b.filler->isDirectionInverted = true;
    b.filler->ResetFilling();  // the tweened filler empties whatever the direction
    EXPECT_EQ(b.image.fillAmount, 0.f);
    EXPECT_EQ(b.image.type, ImageType::Filled);
}

TEST(ProgressVisualizerTest, ANewFillCancelsTheRunningOneAndAFullBarHides) {
    Bar b;
    int first = 0, second = 0;
    b.filler->UpdateFilling(0.5f, [&] { ++first; });
    b.env.engine->RunFrames(5);
    b.filler->UpdateFilling(1.f, [&] { ++second; });
    b.env.engine->RunFrames(40);
    // A cancelled fill never calls back, not even when the newer one completes.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(b.image.fillAmount, 1.f);
    EXPECT_FALSE(b.root.activeSelf());  // hidden through its root provider
}

TEST(ProgressVisualizerTest, TheNeedleSweepsFromPlusToMinusTheMaximumAngle) {
    gametest::GameEnv env;
    GameObject& dial = env.engine->CreateObject("Dial");
    GameObject& arrow = dial.CreateChild("Arrow");
    dial.SetActive(false);
    auto& v = dial.Add<SemicircleWithArrowVisualizer>();
    v._arrow = &arrow.transform();
    dial.SetActive(true);
    struct Case {
        float value, z;
    };
    // The angle is 90 - 180 x value. A full value gives -90, which reads back as 270.
    for (Case c : {Case{0.f, 90.f}, Case{0.5f, 0.f}, Case{1.f, 270.f}}) {
        v.UpdateFilling(c.value);
        EXPECT_NEAR(arrow.transform().localEulerAngles().z, c.z, 1e-3f) << c.value;
    }
}
