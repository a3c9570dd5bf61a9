// Tween shortcuts of the interface drive their component and die with it.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace uitest {
namespace {

TEST_F(UiTest, TweensDriveAlphaFillAndColourToTheirEnds) {
    Canvas& canvas = ui::CreateCanvas("Canvas");
    Image& img = ui::CreateImage(canvas.transform(), "Bar", RectDef::Stretch(), Color::White());
    CanvasGroup& group = img.gameObject().Add<CanvasGroup>();
    Text& label = ui::CreateText(canvas.transform(), "Label", RectDef::Stretch(), "x", 40.f, Color::White());
    bool done = false;
    UiTween::Alpha(&group, 0.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    UiTween::Fill(&img, 0.25f, 0.5f).SetEase(Ease::Linear);
    UiTween::ColorTo(&label, Color::Red(), 0.5f).SetEase(Ease::Linear);
    // Moves the alpha of the image's own colour, apart from the group's alpha and the fill tweened
    // on the same object.
    UiTween::Alpha(Ref<Image>(&img), 0.5f, 0.5f).SetEase(Ease::Linear);  // a Ref reads as its target
    // Fifteen frames are half of each 0.5 s tween, so with linear easing every value is midway:
    // the fill, going from 1 to 0.25, stands at 0.625.
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_NEAR(group.alpha, 0.5f, 1e-3f);
    EXPECT_NEAR(img.fillAmount, 0.625f, 1e-3f);
    EXPECT_NEAR(label.color.g, 0.5f, 1e-3f);
    EXPECT_NEAR(img.color.a, 0.75f, 1e-3f);
    // 35 frames in all overrun the 30 the tweens last; the exact comparisons below need the end
    // values themselves, not something close to them.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(group.alpha, 0.f);
    EXPECT_EQ(img.fillAmount, 0.25f);
    EXPECT_EQ(label.color, Color::Red());
}

TEST_F(UiTest, ATweenOfADestroyedElementDiesWithoutCallingBack) {
    Canvas& canvas = ui::CreateCanvas("Canvas");
    Image& img = ui::CreateImage(canvas.transform(), "Bar", RectDef::Stretch());
    bool completed = false;
    Tween t = UiTween::Fill(&img, 0.f, 0.2f).OnComplete([&] { completed = true; });
    Frame();
    Destroy(img.gameObject());
    // Runs past the 12 frames the 0.2 s tween would have lasted, so a completion still pending
    // would show.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.IsActive());
    // No target, no tween: the calls on it do nothing.
    EXPECT_FALSE(UiTween::Alpha(static_cast<CanvasGroup*>(nullptr), 1.f, 1.f).SetEase(Ease::OutBack).IsActive());
}

}  // namespace
}  // namespace uitest
