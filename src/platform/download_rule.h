#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qvx {

// Whether a download the web view was asked for comes from the page itself: an address of the
// page's own origin, a blob: address that a document of that origin made (a blob address
// carries its maker's origin), or a data: address, which frames of other origins cannot hand
// to the window (the page's security policy lets none in). Everything else is cancelled.
bool is_page_download(std::string_view uri, std::string_view page_origin);

// The blob: and data: addresses among those: files that the page's script made to be saved
// (a generated PDF). The window never shows them as documents; they are downloaded.
bool is_page_made_file(std::string_view uri, std::string_view page_origin);

enum class ResponseVerdict {
    Show,      // the frame shows the document
    Download,  // saved as one of the page's downloads; the window stays on the page
    Refuse,    // neither shown nor saved
};

// What becomes of a document a frame is about to show, once its response is known. A file the
// page's script made (see is_page_made_file), and anything the web view cannot show, is saved
// when it is the window's own document (a generated PDF behind a download link) and refused in
// a frame: a script could otherwise load such a frame (an iframe of a data: address) and have a
// file saved without the user. Everything else is shown.
ResponseVerdict decide_response(std::string_view uri, std::string_view page_origin, bool main_frame, bool can_show);

// The name the page gave its download, made safe as one file name: no folder separators, no
// characters that other desktops forbid in names, no control characters, no leading dot that
// would hide the file, and short enough to take a " (n)" before its extension. Never empty.
std::string safe_download_name(std::string_view suggested);

// The first path in `folder` under which nothing exists yet: `name` itself, then
// "stem (1).ext", "stem (2).ext" and so on up to " (9999)"; an empty path when all of them
// are taken or the folder cannot be read. `name` must be safe (see above).
std::filesystem::path free_download_path(const std::filesystem::path& folder, const std::string& name);

}
