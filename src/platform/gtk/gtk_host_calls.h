#pragma once

#include <functional>
#include <string>

#include "base/result.h"
#include "platform/platform.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace qvx {

// What the web-process extension is told as each web process starts.
struct ExtensionSettings {
    std::string invoke_key;
    std::string page_origin;
};

// Loads the bridge's web-process extension into every web process of `context`, from the
// folder beside the executable, when check_extension_folder trusts that folder; `settings` is
// read as each web process starts and must outlive the context. Fails with the reason it is
// not loaded: the page's calls then go through fetch to the command endpoint.
Result<void> load_bridge_extension(WebKitWebContext* context, const ExtensionSettings* settings);

// Where the host-call messages of a web view go.
struct HostCallChannel {
    std::string command_endpoint;                       // as in `WebViewSetup`
    std::function<const SchemeHandler*()> handler;      // the endpoint scheme's handler, if any
    std::function<void(std::function<void()>)> run_on_main;
};

// Serves the host-call messages the extension sends from `view`: each becomes the request a
// fetch to the command endpoint would have made, with the origin and invoke key the extension
// tells, and is handed to the endpoint scheme's handler; its answer goes back as the reply.
// `channel` must outlive the view.
void serve_host_call_messages(WebKitWebView* view, const HostCallChannel* channel);

}
