/*
 * Tests that resolve_page_asset maps request paths onto a PageAssetTable, that serve_page_request
 * wraps the result as a scheme response, and that the policy helpers build a
 * Content-Security-Policy from the connect-sources asset. Paths are normalised before lookup:
 * percent-decoding, dot and doubled segments, and backslashes as separators. A route with no file
 * falls back to /index.html, but a parent segment is kept as it stands, so it matches no key. The
 * content type comes from the body when the body is recognised, and otherwise from the requested
 * name.
 */
#include <gtest/gtest.h>

#include "bridge/endpoints.h"
#include "bridge/page_policy.h"
#include "bridge/page_assets.h"

namespace qvx {
namespace {

// Sixteen bytes with embedded NULs, so the length must be passed or the string would stop at the
// first NUL. It is stored under a .bin name and expected as image/png, so the type can only come
// from the bytes.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

PageAssetTable sample_table()
{
    PageAssetTable table;
    table.add_uncompressed("/index.html", "<!doctype html><html><body>start</body></html>");
    table.add_uncompressed("/assets/index-abc.js", "console.log('page')");
    table.add_uncompressed("/assets/index-abc.css", "body{}");
    table.add_uncompressed("/assets/logo-xyz.bin", kPng);
    table.add_uncompressed("/favicon.svg", "<svg xmlns='http://www.w3.org/2000/svg'></svg>");
    table.add_uncompressed("/docs/index.html", "<html><body>docs</body></html>");
    // A key containing a space, reachable only once /a%20b.js is percent-decoded.
    table.add_uncompressed("/a b.js", "spaced()");
    return table;
}

std::string text_of(const PageAsset& asset) { return {asset.bytes.begin(), asset.bytes.end()}; }

TEST(ResolvePageAsset, FindsFilesAndFallsBack)
{
    PageAssetTable table = sample_table();
    struct Case {
        const char* path;
        const char* body_contains;
        const char* type;
    };
    // /missing.js gets the index body but text/javascript: this index begins with <!doctype html>,
    // which the next test shows is not typed from the bytes, so the requested name decides. /docs
    // finds /docs/index.html.
    const Case cases[] = {
        {"/", "start", "text/html"},
        {"", "start", "text/html"},
        {"/index.html", "start", "text/html"},
        {"/assets/index-abc.js", "console.log", "text/javascript"},
        {"/assets/index-abc.css", "body{}", "text/css"},
        {"/assets/logo-xyz.bin", "PNG", "image/png"},
        {"/favicon.svg", "<svg", "image/svg+xml"},
        {"/students/list/", "start", "text/html"},
        {"/missing.js", "start", "text/javascript"},
        {"/docs", "docs", "text/html"},
        {"/a%20b.js", "spaced", "text/javascript"},
        {"/./assets//index-abc.js", "console.log", "text/javascript"},
        {"\\assets\\index-abc.css", "body{}", "text/css"},
    };
    for (const Case& c : cases) {
        Result<PageAsset> asset = resolve_page_asset(c.path, table);
        ASSERT_TRUE(asset.ok()) << c.path;
        EXPECT_NE(text_of(asset.value()).find(c.body_contains), std::string::npos) << c.path;
        EXPECT_EQ(asset.value().content_type, c.type) << c.path;
    }
}

TEST(ResolvePageAsset, TypesByTheBytesFirstThenByTheRequestedName)
{
    PageAssetTable table;
    table.add_uncompressed("/index.html", "<html><body>start</body></html>");
    // A body opening with <html> is typed text/html even when a .js name was requested.
    EXPECT_EQ(resolve_page_asset("/missing.js", table).value().content_type, "text/html");
    // Adding the same path again replaces the body, as the application/json expected for
    // /data.json shows. The extension is matched in exact case, so .JSON falls back to text/html.
    table.add_uncompressed("/index.html", "<!doctype html>");
    EXPECT_EQ(resolve_page_asset("/route", table).value().content_type, "text/html");
    EXPECT_EQ(resolve_page_asset("/data.JSON", table).value().content_type, "text/html");
    EXPECT_EQ(resolve_page_asset("/data.json", table).value().content_type, "application/json");
}

TEST(ResolvePageAsset, KeepsParentSegmentsSoTheyNameNoFile)
{
    PageAssetTable table;
    table.add_uncompressed("/secret.txt", "secret");
    EXPECT_FALSE(resolve_page_asset("/assets/../secret.txt", table).ok());
    Result<PageAsset> missing = resolve_page_asset("/assets/../secret.txt", table);
    // The message names the key without its leading slash and with the .. segment intact.
    EXPECT_EQ(missing.error(), "asset not found: assets/../secret.txt");
}

TEST(ResolvePageAsset, ReplacesInvalidPercentEncodedBytes)
{
    PageAssetTable table;
    table.add_uncompressed("/x.css", "a{}");
    Result<PageAsset> missing = resolve_page_asset("/%FF%FE.css", table);
    ASSERT_FALSE(missing.ok());
    // Each undecodable byte becomes its own U+FFFD, so the two bytes give two replacement
    // characters before .css.
    EXPECT_EQ(missing.error(), "asset not found: \xEF\xBF\xBD\xEF\xBF\xBD.css");
}

TEST(PageServer, AnswersFilesAndMissingPaths)
{
    PageAssetTable table = sample_table();
    // The query and fragment are dropped before lookup, and the headers must come in exactly this
    // order.
    SchemeResponse found = serve_page_request("qvx://localhost/index.html?x=1#top", table, "script-src 'self'");
    EXPECT_EQ(found.status, 200);
    EXPECT_EQ(found.content_type, "text/html");
    EXPECT_EQ(found.headers, (std::vector<std::pair<std::string, std::string>>{
                                 {"Access-Control-Allow-Origin", "qvx://localhost"},
                                 {"Content-Security-Policy", "script-src 'self'"}}));

    PageAssetTable empty;
    // With an empty table even the index fallback fails, and the failure text becomes the
    // plain-text body with status 500.
    SchemeResponse missing = serve_page_request("qvx://localhost/nothing", empty, "script-src 'self'");
    EXPECT_EQ(missing.status, 500);
    EXPECT_EQ(missing.content_type, "text/plain");
    EXPECT_EQ(std::string(missing.body.begin(), missing.body.end()), "asset not found: nothing");
}


// The directive of `policy` that begins with `name`, without its name.
std::string directive(const std::string& policy, const std::string& name)
{
    // Matches the first "name " anywhere in the policy and answers "(none)" when there is none.
    std::size_t start = policy.find(name + " ");
    if (start == std::string::npos)
        return "(none)";
    start += name.size() + 1;
    // With no ';' after start, find gives npos and substr takes the rest. For example, "a x; b y"
    // with name "b" gives "y".
    return policy.substr(start, policy.find(';', start) - start);
}

TEST(PagePolicy, AllowsScriptsOnlyFromThePageAndConnectionsToItsSchemesAndTheSyncOrigin)
{
    PageAssetTable table;
    table.add_uncompressed(std::string(kConnectSourcesAsset),
                           "https://sync.example.org\nhttps://x.example; script-src *\nhttp://plain.example\n\n");
    // Only the first line survives. A line carrying "; script-src *" would add a directive, a
    // plain http source is refused, and blank lines are skipped.
    std::vector<std::string> sources = page_connect_sources(table);
    EXPECT_EQ(sources, (std::vector<std::string>{"https://sync.example.org"}));

    std::string policy = page_content_security_policy(sources);
    EXPECT_EQ(directive(policy, "script-src"), "'self' qvx://localhost");
    EXPECT_EQ(directive(policy, "connect-src"), "'self' qvx-ipc://localhost https://sync.example.org");
    EXPECT_EQ(directive(policy, "img-src"), "'self' qvx://localhost data: blob:");
    EXPECT_EQ(directive(policy, "object-src"), "'none'");
    // The policy must fit on one header line.
    EXPECT_EQ(policy.find('\n'), std::string::npos);
    EXPECT_TRUE(page_connect_sources(PageAssetTable{}).empty());
}

}
}
