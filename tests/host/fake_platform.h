#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/scheme_reply.h"

namespace qvx::testing {

// A platform layer without a window system: schemes are called by the test as the web view
// would call them, the loop runs only its ready step, and main-thread tasks run at once. It
// counts the scheme requests that are still held, as the web engine would.
class FakePlatform final : public Platform {
public:
    struct Requests {
        std::atomic<int> live{0};
        std::atomic<int> answered{0};
        std::atomic<int> abandoned{0};
    };

    explicit FakePlatform(std::shared_ptr<Requests> requests) : m_requests(std::move(requests)) {}

    // The desktop's folders of a platform over `root`.
    static KnownFolders known_folders(const std::filesystem::path& root)
    {
        return {root / "data", root / "state", root / "home"};
    }
    // The factory that hands over this platform, made beforehand so that a test can keep its
    // address; it is called once.
    static PlatformFactory handing_over(std::unique_ptr<FakePlatform> platform)
    {
        auto held = std::make_shared<std::unique_ptr<FakePlatform>>(std::move(platform));
        return [held](const std::filesystem::path&) -> Result<std::unique_ptr<Platform>> {
            return std::unique_ptr<Platform>(std::move(*held));
        };
    }

    void register_scheme(const std::string& scheme, SchemeHandler handler) override
    {
        m_schemes[scheme] = std::move(handler);
    }
    void on_new_window_request(std::function<void(const std::string&)>) override {}
    Result<void> create_window(const WebViewSetup& setup) override
    {
        windows.push_back(setup);
        return {};
    }
    int run(std::function<void()> ready, std::function<void(const std::string&, bool)>) override
    {
        ready();
        return 0;
    }
    void run_on_main(std::function<void()> task) override { task(); }
    DialogLayer& dialogs() override { return m_dialogs; }
    void open_external(const std::string&) override {}
    void answer_later_starts(const std::string&) override {}

    // The windows the application asked for, in order.
    std::vector<WebViewSetup> windows;

    // Sends `request` to the handler of `scheme`; `answered` receives the answer, if any.
    void send(const std::string& scheme, SchemeRequest request,
              std::function<void(SchemeResponse)> answered = [](SchemeResponse) {})
    {
        std::shared_ptr<Requests> requests = m_requests;
        ++requests->live;
        SchemeReply reply = make_scheme_reply(
            [requests, answered = std::move(answered)](SchemeResponse response) {
                --requests->live;
                ++requests->answered;
                answered(std::move(response));
            },
            [requests] {
                --requests->live;
                ++requests->abandoned;
            });
        m_schemes.at(scheme)(std::move(request), std::move(reply));
    }

private:
    struct NoDialogs final : DialogLayer {
        void show_file_dialog(FileDialogRequest, std::function<void(std::optional<std::vector<std::string>>)> done) override
        {
            done(std::nullopt);
        }
        void show_message(MessageDialogRequest, std::function<void(std::string)> done) override { done("Cancel"); }
    };

    std::shared_ptr<Requests> m_requests;
    std::map<std::string, SchemeHandler> m_schemes;
    NoDialogs m_dialogs;
};

}
