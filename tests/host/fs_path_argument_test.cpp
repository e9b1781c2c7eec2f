/*
 * Checks the steps that turn a page's path text into a file path. parse_file_path_argument accepts
 * plain paths and file URLs and refuses other URLs and any step to a parent folder.
 * resolve_file_path joins a relative path to the application folder that a base folder number
 * names. percent_decode_utf8 decodes the path header of a write. The parsing cases run as a
 * parameterised table whose rows give their own test names; the resolving cases share one fixed
 * set of sample folders.
 */
#include <gtest/gtest.h>

#include "app/app_context.h"
#include "config/app_folders.h"
#include "fs/file_path_argument.h"

namespace qvx {
namespace {

// Both refusal texts are compared exactly, so any change of wording in the parser fails these
// rows.
constexpr const char* kTraversal = "cannot traverse directory, rewrite the path without the use of `../`";
constexpr const char* kNotAPath = "URL is not a valid path";

// A row gives either an expected path with a null error, or a null path with the expected refusal.
// The test branches on which one it is.
struct PathCase {
    const char* name;   // the case's name in the test list
    const char* argument;
    const char* path;   // the parsed path, or null when refused
    const char* error;  // the refusal's text
};

// gtest finds this through argument lookup and prints a failing row by its name instead of its raw
// bytes.
void PrintTo(const PathCase& path, std::ostream* out) { *out << path.name; }

class FilePathArgument : public ::testing::TestWithParam<PathCase> {};

// Only whether the row has a path decides which branch runs; the error field of an accepting row
// is not looked at.
TEST_P(FilePathArgument, ParsesOrRefuses)
{
    const PathCase& c = GetParam();
    Result<std::filesystem::path> parsed = parse_file_path_argument(c.argument);
    if (c.path) {
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed.value().string(), c.path);
    } else {
        // On an unexpected success the path that was parsed is printed.
        ASSERT_FALSE(parsed.ok()) << parsed.value();
        EXPECT_EQ(parsed.error(), c.error);
    }
}

// The last argument names each generated test after its row, so row names must stay unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FilePathArgument,
    ::testing::Values(
        // File URLs stand for their local path, percent-decoded.
        PathCase{"FileUrlPercentDecoded", "file:///tmp/a%20b.txt", "/tmp/a b.txt", nullptr},
        PathCase{"FileUrlOfLocalhostInCapitals", "FILE://localhost/tmp/R%C4%81j.db", "/tmp/Rāj.db", nullptr},
        PathCase{"FileUrlQueryAndFragmentDropped", "file:///tmp/x.db?query#part", "/tmp/x.db", nullptr},
        // URLs of other schemes, other hosts, and encodings that would change the path.
        PathCase{"HttpsUrl", "https://example.com/x.db", nullptr, kNotAPath},
        PathCase{"DataUrl", "data:text/plain,hello", nullptr, kNotAPath},
        PathCase{"SqliteConnectionText", "sqlite:quelna_production.db", nullptr, kNotAPath},
        PathCase{"FileUrlOfAnotherHost", "file://fileserver/share/x.db", nullptr, kNotAPath},
        PathCase{"FileUrlWithOneSlash", "file:/tmp/x.db", nullptr, kNotAPath},
        PathCase{"EncodedSlashInFileUrl", "file:///tmp/a%2Fb", nullptr, kNotAPath},
        PathCase{"EncodedNulInFileUrl", "file:///tmp/a%00b", nullptr, kNotAPath},
        // No step to a parent folder, in any spelling.
        PathCase{"DotDotAlone", "..", nullptr, kTraversal},
        PathCase{"DotDotFirst", "../quelna_production.db", nullptr, kTraversal},
        PathCase{"DotDotInTheMiddle", "backups/../../etc/passwd", nullptr, kTraversal},
        PathCase{"DotDotLast", "/tmp/x/..", nullptr, kTraversal},
        PathCase{"DotDotBetweenBackslashes", "C:\\data\\..\\x.db", nullptr, kTraversal},
        PathCase{"DotDotInFileUrl", "file:///tmp/../etc/passwd", nullptr, kTraversal},
        PathCase{"EncodedDotDotInFileUrl", "file:///tmp/%2e%2E/etc/passwd", nullptr, kTraversal},
        // Drive letters are paths, not one-letter URL schemes; names with dots are fine.
        PathCase{"DriveLetterWithBackslashes", "C:\\Users\\x.db", "C:\\Users\\x.db", nullptr},
        PathCase{"DriveLetterWithSlashes", "c:/data/x.db", "c:/data/x.db", nullptr},
        PathCase{"BareFileName", "quelna_production.db", "quelna_production.db", nullptr},
        PathCase{"DotsInsideNames", "/tmp/..hidden/a..b", "/tmp/..hidden/a..b", nullptr},
        PathCase{"ColonAndSpacesInName", "my list: 2026.csv", "my list: 2026.csv", nullptr}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// The cases below show base folders 13 and 14 resolving under /r/QVX and 15 and 16 under /l/QVX,
// the root folder joined with the application name.
AppFolders sample_folders()
{
    return AppFolders::from_known_folders("/r", "/l", "/h", "QVX");
}

TEST(ResolveFilePath, JoinsRelativePathsToTheApplicationFolders)
{
    // A null base means the call named no base folder.
    struct Case {
        const char* path;
        std::optional<std::int64_t> base;
        const char* resolved;
    };
    // Trace: sub/x.db with base 15 joins /l/QVX and sub/x.db into /l/QVX/sub/x.db. /tmp/x.db is
    // absolute, so it stays itself whatever the number, even 3.
    for (const Case& c : {Case{"quelna_production.db", 13, "/r/QVX/quelna_production.db"},
                          Case{"quelna_production.db", 14, "/r/QVX/quelna_production.db"},
                          Case{"sub/x.db", 15, "/l/QVX/sub/x.db"},
                          Case{"x.db", 16, "/l/QVX/x.db"},
                          // An absolute path replaces the folder.
                          Case{"/tmp/x.db", 14, "/tmp/x.db"},
                          Case{"/tmp/x.db", 3, "/tmp/x.db"},
                          // Without a base folder a relative path is passed on unchanged.
                          Case{"x.db", std::nullopt, "x.db"}}) {
        Result<std::filesystem::path> resolved = resolve_file_path(c.path, c.base, sample_folders());
        ASSERT_TRUE(resolved.ok()) << resolved.error();
        EXPECT_EQ(resolved.value().string(), c.resolved) << c.path;
    }
}

TEST(ResolveFilePath, RefusesFoldersOutsideTheApplication)
{
    // Numbers just below and above the accepted 13 to 16, others further off and a negative one
    // all get the same message, with the number written in.
    for (std::int64_t number : {0, 1, 12, 17, 21, 23, 99, -14}) {
        Result<std::filesystem::path> resolved = resolve_file_path("x.db", number, sample_folders());
        ASSERT_FALSE(resolved.ok()) << number;
        EXPECT_EQ(resolved.error(), "base folder " + std::to_string(number) + " is not available to the page");
    }
}

TEST(PercentDecodeUtf8, DecodesThePathHeader)
{
    // In the path header an encoded slash decodes to a slash, unlike in a file URL, where %2F is
    // refused. %C4%81 decodes to one two-byte UTF-8 letter.
    EXPECT_EQ(percent_decode_utf8("%2Ftmp%2FR%C4%81j%20Kumar%2Flist%201.csv").value(), "/tmp/Rāj Kumar/list 1.csv");
    // A percent sign that is not followed by two hex digits is kept as it stands, as at the end of
    // 100% and in a%zzb.
    EXPECT_EQ(percent_decode_utf8("100%").value(), "100%");
    EXPECT_EQ(percent_decode_utf8("a%zzb").value(), "a%zzb");
    EXPECT_EQ(percent_decode_utf8("plain.db").value(), "plain.db");
}

TEST(PercentDecodeUtf8, RefusesBytesThatAreNotUtf8)
{
    // Each header decodes to a byte run that UTF-8 does not allow, whether alone or between other
    // text as in a%80b. All of them get one message.
    for (const char* header : {"%FF", "%C4", "%C0%AF", "%ED%A0%80", "%F4%90%80%80", "a%80b"}) {
        Result<std::string> decoded = percent_decode_utf8(header);
        ASSERT_FALSE(decoded.ok()) << header;
        EXPECT_EQ(decoded.error(), "path is not a valid UTF-8");
    }
}

}
}
