// Measures host calls in the real web view: the full path (bridge script, command endpoint,
// invoke key, origin and permission checks, dispatch to a service) side by side with a bare
// echo that the platform layer answers alone, over the same kind of custom-scheme request.
// Also measures launch to the page's load event, and the host's resident memory under a flood
// of calls with a wrong invoke key (which content of another origin can send).
//
//   bridge_bench            runs everything and prints the figures
//   bridge_bench flood      only the wrong-key flood
//
// Without DISPLAY it starts a private Xvfb server. Every run uses fresh, empty folders.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "app/host_services.h"
#include "bridge/endpoints.h"
#include "platform/gtk/gtk_platform.h"

#include <webkit2/webkit2.h>

namespace {

using namespace qvx;
using Clock = std::chrono::steady_clock;

// The resident memory of this process, in KiB.
long resident_kib()
{
    long pages_total = 0;
    long pages_resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2)
            pages_resident = 0;
        std::fclose(statm);
    }
    return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The service the measuring page calls through the full dispatch path.
class BenchService final : public HostService {
public:
    explicit BenchService(GtkPlatform*& layer) : m_layer(layer) {}

    std::string_view name() const override { return "bench"; }
    bool handle_command(std::string_view command, HostCall call, Responder responder) override
    {
        if (command == "echo") {
            responder.resolve(call.json_arguments());
        } else if (command == "bytes") {
            responder.resolve_bytes(Bytes(call.json_arguments().value("size", 0u), 0x5A));
        } else if (command == "sink") {
            const Bytes* bytes = std::get_if<Bytes>(&call.arguments);
            responder.resolve(bytes ? bytes->size() : 0);
        } else if (command == "script_bytes") {
            // The answer handed over as one script call with a base64 text, for comparison.
            std::size_t size = call.json_arguments().value("size", 0u);
            GtkPlatform* layer = m_layer;
            layer->run_on_main([layer, size, responder] {
                Bytes bytes(size, 0x5A);
                gchar* text = g_base64_encode(bytes.data(), bytes.size());
                GVariantBuilder builder;
                g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
                g_variant_builder_add(&builder, "{sv}", "data", g_variant_new_take_string(text));
                webkit_web_view_call_async_javascript_function(
                    layer->web_view("main"), "window.__benchDeliver(data); return 1;", -1,
                    g_variant_builder_end(&builder), nullptr, nullptr, nullptr, nullptr, nullptr);
                responder.resolve(nullptr);
            });
        } else if (command == "rss") {
            responder.resolve(resident_kib());
        } else if (command == "loaded" || command == "report") {
            std::cout << (command == "loaded" ? std::string("loaded") : call.json_arguments().dump()) << std::endl;
            std::_Exit(0);
        } else {
            return false;
        }
        return true;
    }

private:
    GtkPlatform*& m_layer;
};

// The bare echo: answered by the platform layer's scheme handler, with no bridge in between.
void answer_bare(SchemeRequest request, SchemeReply reply)
{
    SchemeResponse response;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
    std::size_t query = request.uri.find("size=");
    if (query != std::string::npos) {
        response.content_type = "application/octet-stream";
        response.body.assign(std::stoul(request.uri.substr(query + 5)), 0x5A);
    } else if (request.headers["content-type"] == "application/octet-stream") {
        response.content_type = "application/json";
        std::string text = std::to_string(request.body.size());
        response.body.assign(text.begin(), text.end());
    } else {
        response.content_type = "application/json";
        response.body = std::move(request.body);
    }
    reply(std::move(response));
}

constexpr const char* kLaunchScript = R"JS(
addEventListener("load", () => hostBridge.invoke("plugin:bench|loaded"));
)JS";

constexpr const char* kCallsScript = R"JS(
addEventListener("load", () =>
  measure().then(
    (result) => hostBridge.invoke("plugin:bench|report", result),
    (error) => hostBridge.invoke("plugin:bench|report", { error: String(error) })));
async function measure() {
  const bare = async (path, body) => {
    const bytes = body instanceof ArrayBuffer || ArrayBuffer.isView(body);
    const response = await fetch("qvx-echo://localhost/" + path, {
      method: "POST",
      headers: { "Content-Type": bytes ? "application/octet-stream" : "application/json" },
      body: bytes ? body : JSON.stringify(body),
    });
    const type = response.headers.get("Content-Type") || "";
    return type.startsWith("application/octet-stream") ? response.arrayBuffer() : JSON.parse(await response.text());
  };
  const full = (command, args) => hostBridge.invoke(command, args);
  const now = () => performance.now();
  const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
  // The page's clock ticks in whole milliseconds, so calls are timed ten at a time and each
  // batch gives the time of one call.
  async function sequential(call, count) {
    const times = [];
    for (let i = 0; i < count; i += 10) {
      const t = now();
      for (let k = 0; k < 10; k++) await call(i + k);
      times.push((now() - t) / 10);
    }
    times.sort((a, b) => a - b);
    return { median: percentile(times, 0.5), p99: percentile(times, 0.99) };
  }
  async function concurrent(call, count) {
    const t = now();
    await Promise.all(Array.from({ length: count }, (_, i) => call(i)));
    return now() - t;
  }
  async function throughput(call, size, rounds) {
    await call(size);
    const t = now();
    for (let i = 0; i < rounds; i++) await call(size);
    return (size * rounds) / ((now() - t) / 1000) / 1e6;
  }
  const small = (i) => ({ id: i, text: "ping" });
  const result = {};
  for (const pass of [0, 1]) {   // the first pass warms up
    result.sequential = {
      full: await sequential((i) => full("plugin:bench|echo", small(i)), 1000),
      bare: await sequential((i) => bare("json", small(i)), 1000),
    };
    result.concurrent = {
      full: await concurrent((i) => full("plugin:bench|echo", small(i)), 1000),
      bare: await concurrent((i) => bare("json", small(i)), 1000),
    };
    for (const size of [1 << 20, 32 << 20]) {
      const rounds = size > (1 << 20) ? 3 : 20;
      const buffer = new Uint8Array(size).fill(7);
      result["toPage" + size] = {
        full: await throughput((n) => full("plugin:bench|bytes", { size: n }), size, rounds),
        bare: await throughput((n) => bare("bytes?size=" + n, {}), size, rounds),
      };
      result["script" + size] = await throughput(async (n) => {
        const arrived = new Promise((done, fail) => { setTimeout(() => fail(new Error("script channel: nothing arrived")), 10000); window.__benchDeliver = (text) => done(typeof Uint8Array.fromBase64 === "function" ? Uint8Array.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0))); });
        await full("plugin:bench|script_bytes", { size: n });
        const bytes = await arrived;
        if (bytes.length !== n) throw new Error("short");
      }, size, rounds);
      result["parallel" + size] = await throughput((n) => Promise.all([0, 1, 2, 3, 4, 5, 6, 7].map(() => bare("bytes?size=" + n / 8, {}))), size, rounds);
      result["toHost" + size] = {
        full: await throughput(() => full("plugin:bench|sink", buffer), size, rounds),
        bare: await throughput(() => bare("sink", buffer), size, rounds),
      };
    }
  }
  return result;
}
)JS";

// Sends wrong-key calls 1,000 at a time and reads the host's resident memory after every
// 20,000. A call the host drops must settle in the page (refused), not stay pending.
constexpr const char* kFloodScript = R"JS(
addEventListener("load", () =>
  flood().then(
    (result) => hostBridge.invoke("plugin:bench|report", result),
    (error) => hostBridge.invoke("plugin:bench|report", { error: String(error) })));
async function flood() {
  const rss = () => hostBridge.invoke("plugin:bench|rss");
  const body = JSON.stringify({ db: "sqlite:quelna_production.db", query: "SELECT 1", values: [] });
  const wrongKey = () => fetch("qvx-ipc://localhost/plugin%3Asql%7Cselect", {
    method: "POST",
    headers: { "Qvx-Invoke-Key": "0".repeat(64), "Content-Type": "application/json" },
    body,
  });
  const settle = (call) => Promise.race([
    call.then(() => "answered", () => "refused"),
    new Promise((done) => setTimeout(() => done("pending"), 2000)),
  ]);
  const figures = [{ calls: 0, rssKib: await rss(), pending: 0 }];
  let calls = 0;
  let pending = 0;
  for (let round = 0; round < 5; round++) {
    for (let batch = 0; batch < 20; batch++) {
      const outcomes = await Promise.all(Array.from({ length: 1000 }, () => settle(wrongKey())));
      pending += outcomes.filter((outcome) => outcome === "pending").length;
      calls += 1000;
    }
    figures.push({ calls, rssKib: await rss(), pending });
  }
  return { figures };
}
)JS";

ContextSources bench_sources()
{
    ContextSources sources = embedded_context_sources();
    static std::string permissions;
    nlohmann::json table = nlohmann::json::parse(sources.permissions_json);
    table["commands"]["bench"] = {"echo", "bytes", "sink", "script_bytes", "rss", "loaded", "report"};
    permissions = table.dump();
    sources.permissions_json = permissions;
    return sources;
}

int run_bench_host(const std::string& mode)
{
    auto platform = std::make_unique<GtkPlatform>();
    GtkPlatform* layer = platform.get();
    std::vector<ServiceFactory> services = host_service_factories();
    static GtkPlatform* s_layer = layer;
    services.push_back({"bench", [](const AppHandle&) {
                            return Result<HostServicePtr>(std::make_unique<BenchService>(s_layer));
                        }});
    std::string script = mode == "launch" ? kLaunchScript : mode == "flood" ? kFloodScript : kCallsScript;

    Result<AppContext> context = build_app_context(embedded_page_assets(), bench_sources());
    if (!context) {
        std::cerr << context.error() << "\n";
        return 1;
    }
    Result<std::unique_ptr<Application>> created = Application::create(
        {std::move(platform), std::move(context).value(), std::move(services), std::move(script)});
    if (!created) {
        std::cerr << created.error() << "\n";
        return 1;
    }
    std::unique_ptr<Application> application = std::move(created).value();
    layer->register_scheme("qvx-echo", answer_bare);
    return application->run([](const std::string& error) {
        std::cerr << error << "\n";
        std::_Exit(1);
    });
}

// The first line a child writes to the pipe, without its end of line.
std::string read_line(int fd)
{
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Runs this program as a bench host and returns its first line of output and the time
// from the start of the process to that line.
std::pair<std::string, double> run_child(const char* self, const char* mode)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        std::exit(1);
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        execl(self, self, "--host", mode, nullptr);
        _exit(127);
    }
    close(pipe_ends[1]);
    std::string line = read_line(pipe_ends[0]);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {line, seconds};
}

void prepare_environment()
{
    std::string root = (std::filesystem::temp_directory_path() / ("qvx-bench-" + std::to_string(getpid()))).string();
    const char* folders[][2] = {{"HOME", "/home"}, {"XDG_DATA_HOME", "/data"}, {"XDG_STATE_HOME", "/state"},
                                {"XDG_CONFIG_HOME", "/config"}, {"XDG_CACHE_HOME", "/cache"},
                                {"XDG_RUNTIME_DIR", "/runtime"}};
    for (auto& [name, sub] : folders) {
        std::filesystem::create_directories(root + sub);
        setenv(name, (root + sub).c_str(), 1);
    }
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
    setenv("GDK_GL", "disable", 1);
}

pid_t start_display_if_needed()
{
    if (getenv("DISPLAY"))
        return 0;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        std::exit(1);
    pid_t server = fork();
    if (server == 0) {
        close(pipe_ends[0]);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::string fd = std::to_string(pipe_ends[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    close(pipe_ends[1]);
    std::string number = read_line(pipe_ends[0]);
    close(pipe_ends[0]);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return server;
}

void print_row(const char* what, double full, double bare, const char* unit, bool lower_is_better)
{
    double ratio = bare > 0 ? full / bare : 0;
    std::printf("%-36s %12.3f %12.3f %8.2fx  %s\n", what, full, bare, lower_is_better ? ratio : 1 / ratio, unit);
}

int measure_and_print(const char* self);
int measure_flood(const char* self);

int run_runner(const char* self, bool flood_only)
{
    prepare_environment();
    pid_t display = start_display_if_needed();
    int status = flood_only ? measure_flood(self) : measure_and_print(self);
    if (display)
        kill(display, SIGTERM);
    return status;
}

int measure_and_print(const char* self)
{
    std::vector<double> launches;
    for (int i = 0; i < 7; ++i) {
        auto [line, seconds] = run_child(self, "launch");
        if (line != "loaded") {
            std::cerr << "the bench host did not load its page\n";
            return 1;
        }
        launches.push_back(seconds);
    }
    std::sort(launches.begin(), launches.end());

    auto [report, seconds] = run_child(self, "calls");
    nlohmann::json result = nlohmann::json::parse(report, nullptr, false);
    if (result.is_discarded() || result.contains("error")) {
        std::cerr << "the bench host reported no figures: " << report << "\n";
        return 1;
    }

    std::printf("%-36s %12s %12s %9s\n", "", "full path", "bare echo", "cost");
    print_row("sequential small call, median", result["sequential"]["full"]["median"], result["sequential"]["bare"]["median"], "ms", true);
    print_row("sequential small call, 99th pct", result["sequential"]["full"]["p99"], result["sequential"]["bare"]["p99"], "ms", true);
    print_row("1,000 concurrent small calls", result["concurrent"]["full"], result["concurrent"]["bare"], "ms", true);
    std::vector<std::pair<std::string, double>> alternatives;
    for (int size : {1 << 20, 32 << 20}) {
        std::string mib = std::to_string(size >> 20) + " MiB";
        auto to_page = result["toPage" + std::to_string(size)];
        auto to_host = result["toHost" + std::to_string(size)];
        print_row(("host -> page, " + mib).c_str(), to_page["full"], to_page["bare"], "MB/s", false);
        print_row(("page -> host, " + mib).c_str(), to_host["full"], to_host["bare"], "MB/s", false);
        alternatives.push_back({"host -> page, " + mib + ", 8 bare requests at once", result["parallel" + std::to_string(size)]});
        alternatives.push_back({"host -> page, " + mib + ", as a script call", result["script" + std::to_string(size)]});
    }
    std::printf("\nother ways of carrying bytes to the page, tried:\n");
    for (const auto& [what, figure] : alternatives)
        std::printf("%-48s %8.1f MB/s\n", what.c_str(), figure);
    std::printf("\nlaunch -> page load event (test environment, %zu runs): median %.3f s, best %.3f s, worst %.3f s\n",
                launches.size(), launches[launches.size() / 2], launches.front(), launches.back());
    std::printf("targets: full path at most 1.3x the bare echo; host -> page at least 150 MB/s; launch at most 0.7 s\n");
    return measure_flood(self);
}

int measure_flood(const char* self)
{
    auto [flood_report, flood_seconds] = run_child(self, "flood");
    nlohmann::json flood = nlohmann::json::parse(flood_report, nullptr, false);
    if (flood.is_discarded() || flood.contains("error")) {
        std::cerr << "the flood host reported no figures: " << flood_report << "\n";
        return 1;
    }
    std::printf("\nwrong-key flood (%.1f s): host resident memory\n", flood_seconds);
    for (const auto& figure : flood["figures"])
        std::printf("  after %6d calls: %8.1f MiB   (%d of them still unanswered)\n", figure["calls"].get<int>(),
                    figure["rssKib"].get<double>() / 1024, figure["pending"].get<int>());
    std::printf("target: flat after the first 20,000 calls, no call left unanswered\n");
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--host") == 0)
        return run_bench_host(argv[2]);
    return run_runner(argv[0], argc >= 2 && std::strcmp(argv[1], "flood") == 0);
}
