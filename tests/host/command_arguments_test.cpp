/*
 * Pins the answers and exact refusal wordings of the argument readers that commands use. The first
 * suite reads one member from parsed JSON through CommandArguments. Each case holds a lambda made
 * by required, optional or flag. shown flattens the Result into one string, so a value and a
 * refusal compare alike. The second suite calls the dialog and file-option parsers directly and
 * compares their whole error text.
 */
#include <functional>

#include <gtest/gtest.h>

#include "dialog/dialog_arguments.h"
#include "fs/file_options.h"
#include "shell/command_arguments.h"

namespace qvx {
namespace {

// What one reading of a member answers: its text or flag, or the refusal.
struct ReadCase {
    // Also the case's name in gtest output, so it may hold only letters, digits and underscores.
    const char* name;
    const char* arguments;                                        // JSON text
    std::function<std::string(const CommandArguments&)> read;     // the answer, or "refused: " + text
    std::string expected;
};

// Found by argument lookup, so gtest prints a failing case by its name rather than as raw bytes of
// a struct holding a std::function.
void PrintTo(const ReadCase& read, std::ostream* out) { *out << read.name; }

template<typename T>
std::string shown(const Result<T>& result)
{
    // The prefix keeps a refusal from ever equalling a value with the same text.
    if (!result)
        return "refused: " + result.error();
    // Compile-time branch: a bool answer has no string form, so it is spelt out; any other T is
    // returned as the string itself.
    if constexpr (std::is_same_v<T, bool>)
        return result.value() ? "true" : "false";
    else
        return result.value();
}

auto required(const char* name)
{
    // Every case passes a string literal, so capturing the pointer by value stays valid after
    // required returns.
    return [name](const CommandArguments& reader) { return shown(reader.required_text(name)); };
}
auto optional(const char* name)
{
    // The second argument is the wording that follows the prefix when the member has another type,
    // as OptionalTextOfAnotherType shows.
    return [name](const CommandArguments& reader) { return shown(reader.optional_text(name, "expected a text")); };
}
auto flag(const char* name, bool fallback)
{
    return [name, fallback](const CommandArguments& reader) {
        // The fallback is answered when the member is absent, as in FlagLeftOutTakesTheFallback.
        return shown(reader.optional_flag(name, fallback, "expected true or false"));
    };
}

class CommandArgumentReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CommandArgumentReading, AnswersTheMemberOrRefusesInOneWording)
{
    const ReadCase& c = GetParam();
    Json arguments = Json::parse(c.arguments);
    // "load" is the command name that each refusal below quotes.
    EXPECT_EQ(c.read(CommandArguments(arguments, "load")), c.expected);
}

// Null counts as missing for a required text, but as left out for an optional one, which answers
// an empty text. Arguments that are an array instead of an object read as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandArgumentReading,
    ::testing::Values(
        ReadCase{"RequiredText", R"({"db":"sqlite:a.db"})", required("db"), "sqlite:a.db"},
        ReadCase{"RequiredTextMissing", R"({})", required("db"),
                 "refused: invalid args `db` for command `load`: command load missing required key db"},
        ReadCase{"RequiredTextNullCountsAsMissing", R"({"db":null})", required("db"),
                 "refused: invalid args `db` for command `load`: command load missing required key db"},
        ReadCase{"RequiredTextOfAnotherType", R"({"db":["a"]})", required("db"),
                 "refused: invalid args `db` for command `load`: invalid type: array, expected a string"},
        ReadCase{"ArgumentsThatAreNoObjectHoldNoMember", R"(["db"])", required("db"),
                 "refused: invalid args `db` for command `load`: command load missing required key db"},
        ReadCase{"OptionalTextLeftOut", R"({"title":null})", optional("title"), ""},
        ReadCase{"OptionalText", R"({"title":"Restore"})", optional("title"), "Restore"},
        ReadCase{"OptionalTextOfAnotherType", R"({"title":5})", optional("title"),
                 "refused: invalid args `title` for command `load`: expected a text"},
        ReadCase{"FlagLeftOutTakesTheFallback", R"({})", flag("multiple", true), "true"},
        ReadCase{"Flag", R"({"multiple":false})", flag("multiple", true), "false"},
        ReadCase{"FlagOfAnotherType", R"({"multiple":"yes"})", flag("multiple", false),
                 "refused: invalid args `multiple` for command `load`: expected true or false"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The refusals of the dialog and file commands, whole: the page shows them as they are.
struct RefusalCase {
    const char* name;
    std::function<std::string()> refusal;
    std::string expected;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

std::string open_refusal(const char* arguments)
{
    // Each case is a refusal, so only the error is taken. The kind decides whether the wording
    // names open or save.
    return parse_file_dialog_options(Json::parse(arguments), FileDialogRequest::Kind::Open).error();
}
std::string save_refusal(const char* arguments)
{
    return parse_file_dialog_options(Json::parse(arguments), FileDialogRequest::Kind::Save).error();
}
std::string message_refusal(const char* arguments)
{
    // "p" is the product name; no refusal quotes it.
    return parse_message_arguments(Json::parse(arguments), "p").error();
}
std::string read_options_refusal(const char* options)
{
    Json parsed = Json::parse(options);
    // The parser takes a pointer to the options. Its refusals name read_file as the command,
    // though no command name is passed.
    return parse_read_options(&parsed).error();
}

class CommandRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CommandRefusal, NamesTheArgumentAndTheCommand)
{
    EXPECT_EQ(GetParam().refusal(), GetParam().expected);
}

// A message of another type counts as missing. The other members report the type they expected
// instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandRefusal,
    ::testing::Values(
        RefusalCase{"OpenOptionsNoObject", [] { return open_refusal(R"({"options":"x"})"); },
                    "invalid args `options` for command `open`: expected an object"},
        RefusalCase{"SaveTitleNoText", [] { return save_refusal(R"({"options":{"title":5}})"); },
                    "invalid args `title` for command `save`: expected a text"},
        RefusalCase{"OpenDirectoryNoFlag", [] { return open_refusal(R"({"options":{"directory":1}})"); },
                    "invalid args `directory` for command `open`: expected true or false"},
        RefusalCase{"OpenFilterWithoutExtensions", [] { return open_refusal(R"({"options":{"filters":[{"name":"x"}]}})"); },
                    "invalid args `filters` for command `open`: expected a list of { name, extensions } with texts"},
        RefusalCase{"MessageMissing", [] { return message_refusal(R"({"title":"t"})"); },
                    "invalid args `message` for command `message`: command message missing required key message"},
        RefusalCase{"MessageOfAnotherTypeCountsAsMissing", [] { return message_refusal(R"({"message":5})"); },
                    "invalid args `message` for command `message`: command message missing required key message"},
        RefusalCase{"MessageKindNoText", [] { return message_refusal(R"({"message":"m","kind":["x"]})"); },
                    "invalid args `kind` for command `message`: expected a text"},
        RefusalCase{"MessageButtonsUnknown", [] { return message_refusal(R"({"message":"m","buttons":"Maybe"})"); },
                    "invalid args `buttons` for command `message`: expected \"Ok\", \"OkCancel\", \"YesNo\", "
                    "\"YesNoCancel\", or an object with \"OkCustom\", \"OkCancelCustom\" or \"YesNoCancelCustom\""},
        RefusalCase{"ReadOptionsNoObject", [] { return read_options_refusal("14"); },
                    "invalid args `options` for command `read_file`: the options are not an object"},
        RefusalCase{"ReadOptionsBaseDirNoWholeNumber", [] { return read_options_refusal(R"({"baseDir":"x"})"); },
                    "invalid args `options` for command `read_file`: `baseDir` must be a whole number"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}
}
