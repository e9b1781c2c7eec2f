// Asks the asset resolver, and the page origin's request handler in front of it, for any
// path: every answer must be one of the table's files, whole, with a content type.

#include "bridge/content_type.h"
#include "bridge/endpoints.h"
#include "bridge/page_policy.h"
#include "bridge/page_assets.h"
#include "fuzz_support.h"

namespace qvx {
namespace {

// One file of the test table: the key it is stored under and its exact bytes. The logo holds zero
// bytes, so it is built with an explicit length of 16 rather than read up to the literal's
// terminator.
struct PageFile {
    const char* key;
    std::string contents;
};

const std::vector<PageFile>& page_files()
{
    // Built on the first call and kept for the process, so make_table and is_a_page_file compare
    // against the very same strings.
    static const std::vector<PageFile> files = {
        {"/index.html", "<!doctype html><html><body><div id=\"root\"></div></body></html>"},
        {"/assets/index-1a2b3c.js", "import './index-1a2b3c.css';console.log('page')"},
        {"/assets/index-1a2b3c.css", "body { margin: 0 }"},
        {"/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"/icon.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"/reports/index.html", "<html><body>reports</body></html>"},
    };
    return files;
}

PageAssetTable make_table()
{
    PageAssetTable table;
    for (const PageFile& file : page_files())
        table.add_uncompressed(file.key, file.contents);
    return table;
}

// Compares whole byte sequences with each file in turn, so an answer that is cut short, padded or
// taken from two files fails.
bool is_a_page_file(const Bytes& bytes)
{
    for (const PageFile& file : page_files()) {
        if (std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == file.contents)
            return true;
    }
    return false;
}

}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qvx;
    // Built once for the whole run; every input is resolved against the same six files.
    static const PageAssetTable table = make_table();
    std::string_view path = fuzz::as_text(data, size);

    Result<PageAsset> asset = resolve_page_asset(path, table);
    // Every route falls back to the start document, so the table as built always answers.
    fuzz::expect(asset.ok(), "the resolver falls back to the start document");
    fuzz::expect(is_a_page_file(asset.value().bytes), "the resolver answers one of the table's files, whole");
    fuzz::expect(!asset.value().content_type.empty(), "every file goes out with a content type");

    // In a URL, '?' and '#' begin the query and the fragment, so a request built from such a path
    // would name another path than the one the resolver was given; those inputs skip this check.
    if (path.find_first_of("?#") == std::string_view::npos) {
        // Built once from an empty argument; any policy will do here, since only status, body and
        // content type are compared.
        static const std::string policy = page_content_security_policy({});
        SchemeResponse response = serve_page_request(std::string(kPageOrigin) + std::string(path), table, policy);
        fuzz::expect(response.status == 200 && response.body == asset.value().bytes &&
                         response.content_type == asset.value().content_type,
                     "the page origin answers a request with what the resolver gives for its path");
    }

    // The result is not used, so only a crash or a sanitizer finding from sniffing the raw input
    // can fail this step.
    content_type_by_signature(Bytes(data, data + size));
    return 0;
}
