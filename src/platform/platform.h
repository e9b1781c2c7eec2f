#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "config/product_config.h"
#include "platform/dialog_layer.h"

namespace qvx {

// A request the web view makes to one of the host's URI schemes.
struct SchemeRequest {
    std::string method;
    std::string uri;
    std::map<std::string, std::string> headers;  // names in lower case
    Bytes body;
    // When set, the body is still where it arrived (the web engine's stream, a memory file) and
    // `body` is empty: the handler reads it with this, once, on any thread, so that a large body
    // need not hold up the window. A body that cannot be read whole is an error, never a
    // shorter body; so is a body of more than `limit` bytes, of which no more than `limit` is
    // ever held (a memory file's declared size is refused before anything is allocated).
    std::function<Result<Bytes>(std::size_t limit)> read_body;
    // May come with `read_body` where the body waits in memory (a fetch's, in the web engine's
    // request): reads it at once, on the calling thread, when it ends within `limit` bytes, and
    // answers it. For a longer body, or one that fails to read, it answers nothing, and
    // `read_body` then reads the whole body or reports why it cannot.
    std::function<std::optional<Bytes>(std::size_t limit)> read_short_body;
};

struct SchemeResponse {
    int status = 200;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes body;
};

// Finishes a scheme request; may be called once, from any thread.
using SchemeReply = std::function<void(SchemeResponse)>;
using SchemeHandler = std::function<void(SchemeRequest, SchemeReply)>;

// The folders of this desktop that the application's own folders hang off.
struct KnownFolders {
    std::filesystem::path roaming_data;
    std::filesystem::path local_data;
    std::filesystem::path home;
};

struct WebViewSetup {
    WindowConfig window;
    IconImage icon;
    std::string start_url;
    std::string bridge_script;        // installed at document start, top frame, page origin only
    std::string page_origin;          // scripts run only in documents of this origin
    // Where host calls go: the command endpoint's address, which calls are addressed under
    // (endpoint + percent-encoded command key), and the run's invoke key. A platform with a
    // faster way into the host than a fetch to the endpoint (a web-process extension) hands
    // each call it carries to the endpoint scheme's handler as the same request a fetch makes.
    std::string command_endpoint;
    std::string invoke_key;
};

// The window system and web engine that the host stands on.
class Platform {
public:
    virtual ~Platform() = default;

    // Registered before any web view exists. Handlers run on the main thread.
    virtual void register_scheme(const std::string& scheme, SchemeHandler handler) = 0;
    virtual void on_new_window_request(std::function<void(const std::string& uri)> handler) = 0;

    virtual Result<void> create_window(const WebViewSetup& setup) = 0;

    // Runs the event loop: `ready` once before anything else, `event` for window events and
    // the exit event. Returns the exit status when the last window is gone.
    virtual int run(std::function<void()> ready, std::function<void(const std::string& label, bool destroyed)> window_event) = 0;

    // Runs `task` on the main thread, soon; callable from any thread.
    virtual void run_on_main(std::function<void()> task) = 0;

    virtual DialogLayer& dialogs() = 0;

    // Opens an http(s) address with the desktop's default handler.
    virtual void open_external(const std::string& uri) = 0;

    // Lets a later start of the program on the same data folder, in the same desktop session,
    // bring the window "main" to the front: this program answers under `instance_id` where a
    // session bus exists, and nowhere otherwise. Called once, before the event loop runs.
    virtual void answer_later_starts(const std::string& instance_id) = 0;
};

// Makes the platform layer: opens the display and the web engine, whose cookies, caches and web
// storage go to `web_data_folder`, so that every operation above works from the start; fails
// with a text that a person can act on.
using PlatformFactory = std::function<Result<std::unique_ptr<Platform>>(const std::filesystem::path& web_data_folder)>;

}
