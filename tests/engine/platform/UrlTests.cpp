/*
 * Checks which links the engine agrees to open. A table of cases calls the filter directly, and a
 * separate test goes through a headless platform to see that acceptance and refusal show in both
 * the return value and the log.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Url.h"

namespace engine {
namespace {

struct UrlCase {
    const char* url;
    bool openable;
};

class UrlFilter : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlFilter, AcceptsOnlyHttpAndHttpsLinks) {
    EXPECT_EQ(IsOpenableUrl(GetParam().url), GetParam().openable) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlFilter,
    ::testing::Values(UrlCase{"https://example.com/privacy", true}, UrlCase{"http://example.com", true},
                      UrlCase{"HTTPS://Example.com/Terms?x=1#top", true}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"JavaScript://example.com", false},
                      UrlCase{"data:text/html,<b>x</b>", false}, UrlCase{"intent://scan/#Intent;end", false},
                      UrlCase{"market://details?id=x", false}, UrlCase{"ftp://example.com", false},
                      UrlCase{"mailto:a@example.com", false}, UrlCase{"", false}, UrlCase{"https://", false},
                      UrlCase{"http:///etc/passwd", false}, UrlCase{" https://example.com", false},
                      UrlCase{"https://example.com/a b", false}, UrlCase{"https://exa\nmple.com", false},
                      UrlCase{"httpx://example.com", false}, UrlCase{"example.com", false}));

TEST(OpenUrl, HeadlessRefusesOtherSchemesWithAWarningAndOpensNothing) {
    auto platform = CreateHeadlessPlatform({});
    LogCapture log;
    EXPECT_FALSE(platform->OpenUrl("file:///etc/passwd"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "file:///etc/passwd"));
    // Drops the warning from the refused link, so the count below covers the accepted one alone.
    log.Clear();
    EXPECT_TRUE(platform->OpenUrl("https://example.com/terms"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // Headless never starts a browser; it says what it would have opened.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "https://example.com/terms"));
}

}  // namespace
}  // namespace engine
