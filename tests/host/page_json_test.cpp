#include <gtest/gtest.h>

#include "shell/page_json.h"

namespace qvx {
namespace {

// Text of `levels` arrays or objects, one inside the other, around a 1.
std::string nested_text(std::size_t levels, bool objects)
{
    std::string text;
    for (std::size_t i = 0; i < levels; ++i)
        text += objects ? "{\"a\":" : "[";
    text += "1";
    for (std::size_t i = 0; i < levels; ++i)
        text += objects ? "}" : "]";
    return text;
}

struct DepthCase {
    const char* name;
    std::string text;
    bool accepted;
};

void PrintTo(const DepthCase& depth, std::ostream* out) { *out << depth.name; }

class PageJsonDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PageJsonDepth, IsBoundedWithoutRecursion)
{
    const DepthCase& depth = GetParam();
    Result<Json> parsed = parse_page_json(depth.text);
    if (depth.accepted) {
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        // Written back as it came: nothing was cut off on the way.
        EXPECT_EQ(parsed.value().dump(), depth.text);
    } else {
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), "nests arrays and objects more than 128 levels deep");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageJsonDepth,
    ::testing::Values(DepthCase{"ArraysAtTheBound", nested_text(128, false), true},
                      DepthCase{"ArraysPastTheBound", nested_text(129, false), false},
                      DepthCase{"ObjectsAtTheBound", nested_text(128, true), true},
                      DepthCase{"ObjectsPastTheBound", nested_text(129, true), false},
                      DepthCase{"MixedPastTheBound", "{\"v\":" + nested_text(128, false) + "}", false},
                      // The depth of the bytes of a stack-breaking call, far past any stack.
                      DepthCase{"FarPastTheBound", nested_text(200'000, false), false},
                      // Brackets inside strings are text, not nesting.
                      DepthCase{"BracketsInStrings", "[\"" + std::string(500, '[') + "\"]", true}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST(PageJson, ObjectsKeepThePagesMemberOrder)
{
    Result<Json> parsed = parse_page_json(R"({"zeta":1,"alpha":{"b":[2,{"y":1,"x":2}],"a":3},"mid":null})");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().dump(), R"({"zeta":1,"alpha":{"b":[2,{"y":1,"x":2}],"a":3},"mid":null})");
    EXPECT_EQ(parsed.value()["alpha"]["a"], 3);
}

TEST(PageJson, ARepeatedKeyKeepsTheFirstPlaceAndTheLastValue)
{
    std::string text = "{";
    for (int i = 0; i < 1000; ++i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k0\":\"last\",\"k999\":[]}";
    Result<Json> parsed = parse_page_json(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const Json& object = parsed.value();
    ASSERT_EQ(object.size(), 1000u);
    EXPECT_EQ(object.begin().key(), "k0");
    EXPECT_EQ(object.begin().value(), "last");
    EXPECT_EQ(object["k999"], Json::array());
    EXPECT_EQ(object["k500"], 500);
}

TEST(PageJson, RefusesTextThatIsNotJson)
{
    for (const char* text : {"", "{nope", "[1,]", "[1] 2", "{\"a\" 1}", "\"unclosed"}) {
        Result<Json> parsed = parse_page_json(text);
        ASSERT_FALSE(parsed.ok()) << text;
        EXPECT_EQ(parsed.error(), "is not valid JSON") << text;
    }
    EXPECT_EQ(parse_page_json("  7 ").value(), 7);
}

TEST(PageJson, ReadsHalfOfASurrogatePairAsTheReplacementCharacter)
{
    // The texts as JSON.stringify writes them, and what the host reads: a lone half, high or
    // low, becomes U+FFFD (UTF-8 EF BF BD); a whole pair, in either letter case, stays the
    // character it is; an escaped backslash before "ud83d" is text, not an escape.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        std::string read;
    };
    const Case cases[] = {
        {R"(["Ra\ud83d"])", "Ra" + replacement},
        {R"(["\ude00Ravi"])", replacement + "Ravi"},
        {R"(["\ud83d\ud83d\ude00"])", replacement + "\xF0\x9F\x98\x80"},
        {R"(["\uD83D\uDE00 \ud83d"])", "\xF0\x9F\x98\x80 " + replacement},
        {R"(["\ud83d\u0041"])", replacement + "A"},
        {R"(["\ud83d\n"])", replacement + "\n"},
        {R"(["\\ud83d"])", R"(\ud83d)"},
        {R"(["\\\ud83d"])", "\\" + replacement},
        {R"(["नमस्ते \ud83d"])", "नमस्ते " + replacement},
    };
    for (const Case& c : cases) {
        Result<Json> parsed = parse_page_json(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
        EXPECT_EQ(parsed.value().at(0).get<std::string>(), c.read) << c.text;
    }
    // As a key too, and the rest of the text is read as it was written.
    Result<Json> object = parse_page_json(R"({"a\udc00":1,"b":"\ud800"})");
    ASSERT_TRUE(object.ok()) << object.error();
    EXPECT_EQ(object.value().dump(), "{\"a" + replacement + "\":1,\"b\":\"" + replacement + "\"}");
    // An escape cut short is still no JSON.
    for (const char* text : {R"(["\ud83"])", R"(["\ud83d)", R"(["\u"])"})
        EXPECT_EQ(parse_page_json(text).error(), "is not valid JSON") << text;
}

TEST(PageJson, TellsValuesNestedPastALevel)
{
    Json value = 1;
    for (int level = 1; level <= 129; ++level) {
        value = level % 2 ? Json::array({std::move(value)}) : Json{{"a", std::move(value)}};
        EXPECT_EQ(nests_deeper_than(value, 128), level > 128) << level;
    }
    EXPECT_FALSE(nests_deeper_than(Json::array(), 1));
    EXPECT_TRUE(nests_deeper_than(Json::array(), 0));
    EXPECT_FALSE(nests_deeper_than(Json("text"), 0));
}

}
}
