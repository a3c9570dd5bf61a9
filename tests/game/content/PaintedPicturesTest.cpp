// Pictures painted at run time: a headless run leaves them to be painted when first read (it
// shows none), a windowed game paints them while the scene is built, so none costs the frame it
// first appears in.
#include <gtest/gtest.h>

#include "content/Painter.h"
#include "engine/core/Core.h"

namespace {

TEST(PaintedPictures, AWindowPaintsThemAtOnceAHeadlessRunWhenFirstRead) {
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        engine::EngineOptions options;
        options.headless = headless;
        engine::Engine engine(options);
        int paints = 0;
        auto picture = content::look::PaintedWhenShown(8, 8, "Test", [&paints](content::look::Painter&) { ++paints; });
        EXPECT_EQ(picture->IsPending(), headless);
        EXPECT_EQ(paints, headless ? 0 : 1);
        (void)picture->Pixels();
        EXPECT_FALSE(picture->IsPending());
        EXPECT_EQ(paints, 1);
    }
}

}  // namespace
