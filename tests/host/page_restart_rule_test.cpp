#include <gtest/gtest.h>

#include "platform/page_restart_rule.h"

namespace qvx {
namespace {

using namespace std::chrono_literals;

TEST(PageRestartRule, RestartsAtOnceUnlessTheWebProcessEndedWithinAMinuteOfTheLastEnd)
{
    struct End {
        std::chrono::seconds after_start;
        PageRestart expected;
    };
    // One run of ends, each timed from the same start.
    const End ends[] = {
        {0s, PageRestart::Now},
        {59s, PageRestart::AfterMessage},    // again within a minute
        {100s, PageRestart::AfterMessage},   // within a minute of the one before, not of the first
        {160s, PageRestart::Now},            // a whole minute after the last
        {400s, PageRestart::Now},
        {401s, PageRestart::AfterMessage},
    };
    PageRestartRule rule;
    const PageRestartRule::Clock::time_point start{};
    for (const End& end : ends)
        EXPECT_EQ(rule.on_web_process_ended(start + end.after_start), end.expected) << end.after_start.count() << " s";
}

TEST(PageRestartRule, TheRestartedAddressIsTheStartDocumentWithTheMark)
{
    EXPECT_EQ(restarted_page_address("qvx://localhost/index.html"), "qvx://localhost/index.html?restarted=1");
    // A start address's own query or fragment is not carried over: the page starts afresh.
    EXPECT_EQ(restarted_page_address("qvx://localhost/index.html?restarted=1"), "qvx://localhost/index.html?restarted=1");
    EXPECT_EQ(restarted_page_address("qvx://localhost/index.html#x"), "qvx://localhost/index.html?restarted=1");
}

}
}
