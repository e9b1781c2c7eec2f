/*
 * Checks how the three parts of a write or read call become typed values: parse_write_options
 * reads the optional options header, parse_read_options reads the options object of a read, and
 * write_body turns the call body into bytes. Write options never fail. Header text that is
 * missing, unparsable, not an object or holding any unusable member gives the defaults instead.
 * Read options are different: a bad shape fails with a message naming the read_file command. A
 * body is either raw bytes passed through or a JSON list of whole numbers from 0 to 255.
 */
#include <gtest/gtest.h>

#include "fs/file_options.h"
#include "fs/whole_file.h"

namespace qvx {
namespace {

// One header text, nullopt when the call sends no options header, and the options it must turn
// into.
struct WriteOptionsCase {
    std::optional<std::string> header;
    WriteOptions expected;
};

// Compares field by field, with truncate() read as a method rather than a stored field. The header
// text goes into each failure message so the failing row can be found.
void expect_same(const WriteOptions& got, const WriteOptions& expected, const std::string& header)
{
    EXPECT_EQ(got.base_dir, expected.base_dir) << header;
    EXPECT_EQ(got.append, expected.append) << header;
    EXPECT_EQ(got.create, expected.create) << header;
    EXPECT_EQ(got.create_new, expected.create_new) << header;
    EXPECT_EQ(got.mode, expected.mode) << header;
    EXPECT_EQ(got.truncate(), expected.truncate()) << header;
}

TEST(WriteOptions, DefaultsCreateAndReplaceWhole)
{
    WriteOptions defaults;
    EXPECT_FALSE(defaults.append);
    EXPECT_TRUE(defaults.create);
    EXPECT_FALSE(defaults.create_new);
    // truncate() is true while append is false, so a default write replaces the file whole.
    EXPECT_TRUE(defaults.truncate());
    EXPECT_FALSE(defaults.base_dir);
}

TEST(WriteOptions, ReadsTheHeader)
{
    WriteOptions appending;
    appending.append = true;
    WriteOptions exclusive;
    exclusive.create_new = true;
    exclusive.create = false;
    WriteOptions in_data;
    in_data.base_dir = 14;
    // Headers carry the mode as a decimal number: 384 here is 0600 in octal, matching the header
    // row that expects this value.
    in_data.mode = 0600;
    WriteOptions defaults;
    // Execute, set-id and sticky bits are dropped; the read and write bits stay.
    WriteOptions readable;
    readable.mode = 0644;
    WriteOptions everyone;
    everyone.mode = 0666;
    WriteOptions appending_set_id;
    appending_set_id.mode = 0666;
    appending_set_id.append = true;

    // Worked modes: 493 is 0755 and keeps its read and write bits as 0644. 4095 is 07777 and keeps
    // 0666. 2559 is 04777 and also gives 0666. 4096 is 010000, which lies above every permission
    // bit, so the whole text falls back to the defaults, as does -1.
    std::vector<WriteOptionsCase> cases{
        {std::nullopt, defaults},
        {"undefined", defaults},
        {"", defaults},
        {"{not json", defaults},
        {"null", defaults},
        {"[true]", defaults},
        {"{}", defaults},
        // One unusable member makes the whole text count as no options.
        {R"({"append":"yes"})", defaults},
        {R"({"baseDir":"14","append":true})", defaults},
        {R"({"mode":-1})", defaults},
        {R"({"append":true})", appending},
        {R"({"createNew":true,"create":false})", exclusive},
        {R"({"baseDir":14,"mode":384,"somethingElse":1})", in_data},
        {R"({"baseDir":null,"append":null})", defaults},
        {R"({"mode":493})", readable},
        {R"({"mode":4095})", everyone},
        {R"({"mode":2559,"append":true})", appending_set_id},
        {R"({"mode":4096})", defaults},
    };
    // value_or gives an absent header a readable label in the failure output.
    for (const WriteOptionsCase& c : cases)
        expect_same(parse_write_options(c.header), c.expected, c.header.value_or("(none)"));
}

TEST(ReadOptions, TakesAnOptionalBaseFolder)
{
    // A null pointer, a JSON null and an empty object all mean that no base folder was given.
    EXPECT_FALSE(parse_read_options(nullptr).value().base_dir);
    Json null_options = nullptr;
    EXPECT_FALSE(parse_read_options(&null_options).value().base_dir);
    Json empty = Json::object();
    EXPECT_FALSE(parse_read_options(&empty).value().base_dir);
    Json local = {{"baseDir", 15}};
    EXPECT_EQ(parse_read_options(&local).value().base_dir, 15);

    // A plain text, a base folder given as text and a fractional base folder each fail. The
    // message begins with the argument and command names.
    for (Json bad : {Json("options"), Json{{"baseDir", "15"}}, Json{{"baseDir", 14.5}}}) {
        Result<ReadOptions> parsed = parse_read_options(&bad);
        ASSERT_FALSE(parsed.ok()) << bad.dump();
        EXPECT_TRUE(parsed.error().starts_with("invalid args `options` for command `read_file`")) << parsed.error();
    }
}

TEST(WriteBody, TakesRawBytesOrAListOfNumbers)
{
    // Raw bytes pass through unchanged, and an empty body stays empty.
    EXPECT_EQ(write_body(Bytes{0, 255, 10}).value(), (Bytes{0, 255, 10}));
    EXPECT_EQ(write_body(Bytes{}).value(), Bytes{});
    // Whole numbers from 0 to 255 are one byte each; a list holding anything else is refused.
    EXPECT_EQ(write_body(Json::parse("[104, 0, 255, 7.0]")).value(), (Bytes{104, 0, 255, 7}));
    EXPECT_EQ(write_body(Json::array()).value(), Bytes{});
    // Each bad element follows the good element 1, so the message is shown to quote the offending
    // element, as Json dumps it, and not the first one.
    for (const char* element : {"361", "256", "-1", "3.5", "-0.5", "\"x\"", "null", "true", "[1]", "{}"}) {
        Result<Bytes> bytes = write_body(Json::parse(std::string("[1, ") + element + "]"));
        ASSERT_FALSE(bytes.ok()) << element;
        EXPECT_EQ(bytes.error(), "the body's list of bytes holds " + Json::parse(element).dump() +
                                     ", which is not a whole number from 0 to 255");
    }
}

TEST(WriteBody, RefusesAnyOtherKindOfBody)
{
    // An object, a text, a lone number and null are neither raw bytes nor a list. All of them get
    // the same fixed message.
    for (Json body : {Json::object(), Json("bytes"), Json(5), Json(nullptr)}) {
        Result<Bytes> bytes = write_body(body);
        ASSERT_FALSE(bytes.ok()) << body.dump();
        EXPECT_EQ(bytes.error(), "unexpected invoke body");
    }
}

}
}
