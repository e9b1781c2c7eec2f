#include <gtest/gtest.h>

#include "platform/navigation_rule.h"

namespace qvx {
namespace {

TEST(NavigationRule, StaysOnlyWithinThePageOrigin)
{
    struct Case {
        const char* uri;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        {"qvx://localhost/index.html", NavigationVerdict::Stay},
        {"qvx://localhost", NavigationVerdict::Stay},
        {"qvx://localhost/?view=fees#top", NavigationVerdict::Stay},
        {"qvx://localhost#top", NavigationVerdict::Stay},
        {"about:blank", NavigationVerdict::Stay},
        {"about:srcdoc", NavigationVerdict::Stay},
        // Look-alikes of the origin are other origins.
        {"qvx://localhost.evil/index.html", NavigationVerdict::Refuse},
        {"qvx://localhost@evil/", NavigationVerdict::Refuse},
        {"qvx://localhost:8080/", NavigationVerdict::Refuse},
        {"QVX://localhost/", NavigationVerdict::Refuse},
        // The command endpoint is no document.
        {"qvx-ipc://localhost/plugin%3Asql%7Cselect", NavigationVerdict::Refuse},
        {"http://127.0.0.1:8000/page.html", NavigationVerdict::OpenExternally},
        {"https://wa.me/919876543210?text=hi", NavigationVerdict::OpenExternally},
        {"file:///etc/passwd", NavigationVerdict::Refuse},
        {"data:text/html,<script>1</script>", NavigationVerdict::Refuse},
        {"blob:qvx://localhost/1234", NavigationVerdict::Refuse},
        {"javascript:alert(1)", NavigationVerdict::Refuse},
        {"about:config", NavigationVerdict::Refuse},
        {"ftp://example.org/", NavigationVerdict::Refuse},
        {"", NavigationVerdict::Refuse},
    };
    for (const Case& test : cases)
        EXPECT_EQ(decide_navigation(test.uri, "qvx://localhost"), test.verdict) << test.uri;
}

// Each press or key of the user's lets one navigation marked as a user gesture through: a
// script's own navigations carry no mark, and those it makes while it handles one click carry
// the mark of that click, which the first of them spends.
TEST(GestureGate, LetsOneMarkedNavigationThroughForEachInput)
{
    GestureGate gate;
    EXPECT_FALSE(gate.admit(true)) << "no input yet";
    EXPECT_FALSE(gate.admit(false));

    gate.input_seen();
    EXPECT_FALSE(gate.admit(false)) << "a script's own navigation after an input";
    EXPECT_TRUE(gate.admit(true));
    for (int i = 0; i < 24; ++i)
        EXPECT_FALSE(gate.admit(true)) << "the click's navigation number " << i + 2;

    // Presses that lead to no navigation (a click into a field) do not add up to more.
    gate.input_seen();
    gate.input_seen();
    gate.input_seen();
    EXPECT_TRUE(gate.admit(true));
    EXPECT_FALSE(gate.admit(true));

    // One after another, each click opens its own.
    for (int click = 0; click < 5; ++click) {
        gate.input_seen();
        EXPECT_TRUE(gate.admit(true)) << "click " << click;
    }
    EXPECT_FALSE(gate.admit(true));
}

TEST(NavigationRule, OriginIsTheSchemeAndAuthority)
{
    const std::pair<const char*, const char*> cases[] = {
        {"qvx://localhost/index.html", "qvx://localhost"},
        {"qvx://localhost", "qvx://localhost"},
        {"qvx://localhost?view=fees", "qvx://localhost"},
        {"qvx://localhost#top", "qvx://localhost"},
        {"qvx://localhost.evil/index.html", "qvx://localhost.evil"},
        {"qvx://localhost:8080/", "qvx://localhost:8080"},
        {"https://example.org/a/b", "https://example.org"},
        // Documents without an authority of their own have an opaque origin.
        {"about:blank", "null"},
        {"blob:qvx://localhost/1234", "null"},
        {"data:text/html,x", "null"},
        {"://localhost/", "null"},
        {"", "null"},
    };
    for (const auto& [uri, origin] : cases)
        EXPECT_EQ(origin_of_uri(uri), origin) << uri;
}

}
}
