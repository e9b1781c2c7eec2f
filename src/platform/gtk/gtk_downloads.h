#pragma once

#include <filesystem>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace qvx {

// Where the page's downloads go and what counts as the page.
struct DownloadPlace {
    // The folder the files are saved in; empty for the desktop's download folder (the XDG
    // download directory, or ~/Downloads when none is set).
    std::filesystem::path folder;
    // The page's origin, known once the window is made; until then every download is cancelled.
    std::string page_origin;
};

// Saves every download that the page itself starts (see is_page_download) into the download
// folder, without a question, under the name the page gave it made safe, next to what is
// there rather than over it ("name (1).pdf"). Downloads of any other source are cancelled.
// `place` must outlive the context.
void save_page_downloads(WebKitWebContext* context, DownloadPlace* place);

}
