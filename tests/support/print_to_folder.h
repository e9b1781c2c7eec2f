#pragma once

#include <filesystem>

typedef struct _WebKitWebView WebKitWebView;

namespace qvx {

// Sends every print of `view`'s page to a PDF file in `folder` instead of GTK's print dialog:
// A4 portrait, no margins of its own (the page's print rules decide the layout), one file per
// print, "print-1.pdf", "print-2.pdf", ... in the order the prints were asked for. A file
// appears under its final name only once it is complete, so a reader never sees half of it.
//
// The test executable's printer. A web view under automation ignores the page's
// window.print(), so the page's print is also routed here through a script message that stands
// in for window.print(); the page's own print path (its call of window.print()) stays as it is
// in the product.
void print_pages_to_folder(WebKitWebView* view, const std::filesystem::path& folder);

}
