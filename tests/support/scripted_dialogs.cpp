/*
 * Stands in for native dialogs during tests: each request is logged as a JSON line and answered
 * from answer files dropped into a folder. Each show call logs its request, queues its callback
 * and arms one GLib timeout. The timeout's poll hands answers, taken in file name order, to the
 * oldest waiting callbacks, first in first out. The timer stays armed while a callback waits for
 * an answer and removes itself once the queue is empty.
 */
#include "support/scripted_dialogs.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <sstream>
#include <variant>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "platform/gtk/gtk_dialogs.h"
#include "platform/gtk/gtk_platform.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using FileDone = std::function<void(std::optional<std::vector<std::string>>)>;
using MessageDone = std::function<void(std::string)>;

// Interval of the answer poll, so a dropped answer is seen within roughly this many milliseconds.
constexpr guint kPollMilliseconds = 20;

// Info, and any value outside the listed cases, falls through to "info".
const char* level_name(MessageDialogRequest::Level level)
{
    switch (level) {
    case MessageDialogRequest::Level::Warning:
        return "warning";
    case MessageDialogRequest::Level::Error:
        return "error";
    case MessageDialogRequest::Level::Info:
        break;
    }
    return "info";
}

Json describe(const FileDialogRequest& request)
{
    Json filters = Json::array();
    for (const FileFilter& filter : request.filters)
        filters.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
    // Anything but Save is logged as "open", directory pickers included; the "directory" field
    // tells those apart.
    return {{"kind", request.kind == FileDialogRequest::Kind::Save ? "save" : "open"},
            {"title", request.title},
            {"filters", filters},
            {"defaultPath", request.default_path},
            {"multiple", request.multiple},
            {"directory", request.directory}};
}

Json describe(const MessageDialogRequest& request)
{
    Json buttons = Json::array();
    for (const auto& button : request.buttons)
        buttons.push_back({{"answer", button.answer}, {"label", button.label}});
    return {{"kind", "message"},
            {"title", request.title},
            {"message", request.message},
            {"level", level_name(request.level)},
            {"buttons", buttons}};
}

void append_request(const fs::path& folder, const Json& request)
{
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    // Opened in append mode per request so earlier lines of the run stay; dump() without indent
    // writes no newlines, so each request is one line.
    std::ofstream log(folder / "dialog-requests.jsonl", std::ios::app);
    log << request.dump() << '\n';
}

class ScriptedDialogLayer final : public DialogLayer {
public:
    explicit ScriptedDialogLayer(fs::path folder) : m_folder(std::move(folder))
    {
        std::error_code ignored;
        fs::create_directories(m_folder / "dialog-answers", ignored);
    }

    // Removes the pending poll source so GLib never calls poll with a destroyed layer.
    ~ScriptedDialogLayer() override
    {
        if (m_timer)
            g_source_remove(m_timer);
    }

    void show_file_dialog(FileDialogRequest request, FileDone done) override
    {
        log_request(describe(request));
        m_waiting.push_back(std::move(done));
        start_polling();
    }

    void show_message(MessageDialogRequest request, MessageDone done) override
    {
        log_request(describe(request));
        m_waiting.push_back(std::move(done));
        start_polling();
    }

private:
    using Waiting = std::variant<FileDone, MessageDone>;

    void log_request(const Json& request) { append_request(m_folder, request); }

    void start_polling()
    {
        // Answered from the main loop, never from inside the request, as a real dialog is.
        if (!m_timer)
            m_timer = g_timeout_add(kPollMilliseconds, &ScriptedDialogLayer::poll, this);
    }

    static gboolean poll(gpointer self)
    {
        auto* layer = static_cast<ScriptedDialogLayer*>(self);
        while (!layer->m_waiting.empty()) {
            std::optional<Json> answer = layer->take_answer();
            // No answer yet: keep the timer and leave the remaining callbacks queued in order.
            if (!answer)
                return G_SOURCE_CONTINUE;
            // Popped before the callback runs, so a callback that asks for another dialog queues
            // behind the others, and the already armed timer serves it.
            Waiting waiting = std::move(layer->m_waiting.front());
            layer->m_waiting.pop_front();
            answer_one(waiting, *answer);
        }
        // Cleared before the source is removed so the next request re-arms polling.
        layer->m_timer = 0;
        return G_SOURCE_REMOVE;
    }

    // The first queued answer by name, removed from the queue; files still being written end
    // in another suffix and are passed over.
    std::optional<Json> take_answer()
    {
        std::vector<fs::path> queued;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_folder / "dialog-answers", error)) {
            if (entry.path().extension() == ".json")
                queued.push_back(entry.path());
        }
        if (queued.empty())
            return std::nullopt;
        // Name order: with "01.json" and "02.json" queued, "01.json" is taken first.
        std::sort(queued.begin(), queued.end());
        std::ifstream in(queued.front());
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        // Removed even when unparsable, so a bad file yields one null answer instead of blocking
        // the queue.
        fs::remove(queued.front(), error);
        Json parsed = Json::parse(text.str(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
            return Json(nullptr);
        return parsed.value("answer", Json(nullptr));
    }

    static void answer_one(Waiting& waiting, const Json& answer)
    {
        if (auto* file = std::get_if<FileDone>(&waiting)) {
            if (answer.is_string())
                return (*file)(std::vector<std::string>{answer.get<std::string>()});
            if (answer.is_array()) {
                std::vector<std::string> paths;
                // Non-string entries are skipped, so ["a", 3] gives {"a"}; an empty array gives an
                // empty list, not a cancel.
                for (const Json& path : answer)
                    if (path.is_string())
                        paths.push_back(path.get<std::string>());
                return (*file)(std::move(paths));
            }
            return (*file)(std::nullopt);
        }
        auto& message = std::get<MessageDone>(waiting);
        // Any non-string answer, null or a number, presses "Cancel".
        message(answer.is_string() ? answer.get<std::string>() : std::string("Cancel"));
    }

    fs::path m_folder;
    std::deque<Waiting> m_waiting;
    guint m_timer = 0;
};

}

// Shared by both layers and record_message_alone, so all requests land in one
// dialog-requests.jsonl.
fs::path test_state_folder()
{
    return fs::path(g_get_user_state_dir()) / "qvx-test";
}

void record_message_alone(const MessageDialogRequest& request)
{
    append_request(test_state_folder(), describe(request));
}

std::unique_ptr<DialogLayer> make_test_dialogs(GtkPlatform& platform)
{
    fs::path folder = test_state_folder();
    std::error_code error;
    // Checked once, when the layer is made; the lambda holds platform by reference, so the
    // platform must outlive the layer.
    if (fs::exists(folder / "real-dialogs", error))
        return std::make_unique<GtkDialogLayer>([&platform] { return platform.window("main"); });
    return std::make_unique<ScriptedDialogLayer>(folder);
}

}
