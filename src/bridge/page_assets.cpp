/*
 * Turns a requested page path into an embedded asset. The path is trimmed of one trailing slash,
 * percent-decoded, and tried against the table as itself, with ".html", as a folder's index.html
 * and finally as the root index.html. The entry found is then decompressed and given a content
 * type.
 */
#include "bridge/page_assets.h"

#include "base/brotli.h"
#include "base/text_encoding.h"
#include "bridge/content_type.h"

namespace qvx {
namespace {

// Splits on both '/' and '\' and drops empty and "." segments, so "a\./b//c" gives "/a/b/c" and an
// empty path gives "/".
std::string normalise_key(std::string_view path)
{
    std::string key;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            std::string_view segment = path.substr(start, i - start);
            if (!segment.empty() && segment != ".") {
                key += '/';
                key.append(segment);
            }
            start = i + 1;
        }
    }
    return key.empty() ? "/" : key;
}

bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}

Result<PageAsset> resolve_page_asset(std::string_view requested, const PageAssetTable& table)
{
    std::string_view trimmed = requested;
    if (!trimmed.empty() && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    std::string path = percent_decode(trimmed);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);

    // Tried in order, so "about" finds "/about" before "/about.html" and "/about/index.html", and
    // any unknown route falls back to the root index.
    const std::string candidates[] = {normalise_key(path), normalise_key(path + ".html"),
                                      normalise_key(path + "/index.html"),
                                      normalise_key("index.html")};
    const std::string_view* entry = nullptr;
    const std::string* found_key = nullptr;
    for (const std::string& key : candidates) {
        if ((entry = table.find(key))) {
            found_key = &key;
            break;
        }
    }
    if (!entry)
        return Error{"asset not found: " + path};

    PageAsset asset;
    // An entry that fails to decompress is reported like a missing one.
    if (!brotli_decompress(*entry, asset.bytes))
        return Error{"asset not found: " + path};
    if (ends_with(*found_key, ".html")) {
        std::string text = to_valid_utf8({reinterpret_cast<const char*>(asset.bytes.data()), asset.bytes.size()});
        asset.bytes.assign(text.begin(), text.end());
    }

    // SVG is typed by its name alone; other files keep a sniffed type unless sniffing gives only
    // text/plain.
    if (ends_with(path, ".svg")) {
        asset.content_type = content_type_by_extension(path);
    } else {
        std::string sniffed = content_type_by_signature(asset.bytes);
        asset.content_type = sniffed != "text/plain" ? sniffed : content_type_by_extension(path);
    }
    return asset;
}

}
