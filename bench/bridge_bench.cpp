// Measures host calls in the real web view, over both ways a call can travel (the web-process
// extension's user messages, and fetch to the command endpoint) and with both kinds of answerer:
// the full path (bridge script, invoke key, origin and permission checks, dispatch to a service)
// and a bare echo, where the same platform layer, bridge script and transport hand each call to
// a handler that answers at once. The page, its script and the calls are the same in all four;
// only the transport and what answers differ. Then the host's resident memory under a flood of
// calls with a wrong invoke key (which content of another origin can send).
//
//   bridge_bench            the four configurations side by side, then the flood
//   bridge_bench flood      only the wrong-key flood
//   bridge_bench launch     only launch to the page's load event, on the real page
//   bridge_bench smoke      everything once at its smallest (one run of each configuration with
//                           one measured pass, a flood of 1,000 calls): that the bench still runs
//
// Each configuration runs as a child process of its own with fresh, empty folders, and reports
// its figures as one JSON line on its standard output. Without DISPLAY a private Xvfb server is
// started.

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
#include "base/text_encoding.h"
#include "bridge/bridge_script.h"
#include "bridge/endpoints.h"
#include "bridge/page_policy.h"
#include "platform/gtk/gtk_platform.h"

namespace {

using namespace qvx;
using Clock = std::chrono::steady_clock;

// One way of running the bench host.
struct Configuration {
    const char* mode;    // the child's mode argument
    const char* title;   // its column in the table
    bool full;           // the real application answers, rather than the bare echo
    bool extension;      // calls travel through the web-process extension, rather than fetch
};

constexpr Configuration kConfigurations[] = {
    {"full-extension", "full/ext", true, true},
    {"full-fetch", "full/fetch", true, false},
    {"bare-extension", "bare/ext", false, true},
    {"bare-fetch", "bare/fetch", false, false},
};

const Configuration* configuration_named(const std::string& mode)
{
    for (const Configuration& configuration : kConfigurations)
        if (mode == configuration.mode)
            return &configuration;
    return nullptr;
}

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

// An answer shaped like the SQL service's to a select: a JSON array of row objects, about
// `bytes` long. Made once per process; every call is answered with a copy, as a select
// writes its text anew.
const std::string& select_shaped_rows()
{
    static const std::string text = [] {
        constexpr std::size_t bytes = 20'000'000;
        std::string rows = "[";
        for (int id = 1; rows.size() < bytes; ++id) {
            if (id > 1)
                rows += ',';
            rows += "{\"id\":" + std::to_string(id) + ",\"fullName\":\"Student " + std::to_string(100000 + id) +
                    "\",\"phone\":\"98" + std::to_string(10000000 + id * 7 % 9999999) +
                    "\",\"course\":\"Diploma in Computer Applications\",\"batch\":\"B-" + std::to_string(id % 40) +
                    "\",\"fee\":" + std::to_string(12000 + id % 5000) + ",\"paid\":" + std::to_string(id % 12000) +
                    ",\"joinedOn\":\"2026-0" + std::to_string(1 + id % 9) + "-1" + std::to_string(id % 10) +
                    "\",\"photo\":null,\"notes\":\"walk-in enquiry, prefers the evening batch\"}";
        }
        rows += "]";
        return rows;
    }();
    return text;
}

// How the call reached the host. A fetch carries the headers the web engine adds to every
// request it sends; a call through the extension carries only the page's own.
std::string transport_of(const std::map<std::string, std::string>& headers)
{
    for (const char* engine_header : {"accept", "user-agent", "referer"})
        if (headers.contains(engine_header))
            return "fetch";
    return "extension";
}

void report_and_exit(const std::string& line)
{
    std::cout << line << std::endl;
    std::_Exit(0);
}

// The service the measuring page calls through the full dispatch path.
class BenchService final : public HostService {
public:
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
        } else if (command == "rows") {
            responder.resolve_json_text(select_shaped_rows());
        } else if (command == "transport") {
            responder.resolve(transport_of(call.headers));
        } else if (command == "rss") {
            responder.resolve(resident_kib());
        } else if (command == "loaded") {
            report_and_exit("loaded");
        } else if (command == "report") {
            report_and_exit(call.json_arguments().dump());
        } else {
            return false;
        }
        return true;
    }
};

SchemeResponse bare_response(const char* content_type, Bytes body)
{
    SchemeResponse response;
    response.content_type = content_type;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
    response.body = std::move(body);
    return response;
}

Bytes bytes_of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The bare echo of the command endpoint: answers the bench's commands at once, on the thread
// the request arrives on, with no key, origin or permission check and no dispatch.
void answer_bare(SchemeRequest request, SchemeReply reply)
{
    std::string key = percent_decode(std::string_view(request.uri).substr(kCommandEndpoint.size()));
    std::string command = key.substr(key.rfind('|') + 1);
    Bytes body = std::move(request.body);
    if (request.read_body) {
        Result<Bytes> read = request.read_body(std::size_t(4) << 30);
        body = read ? std::move(read).value() : Bytes();
    }
    auto json_body = [&body] { return nlohmann::json::parse(body.begin(), body.end(), nullptr, false); };

    if (command == "echo")
        reply(bare_response("application/json", std::move(body)));
    else if (command == "bytes")
        reply(bare_response("application/octet-stream", Bytes(json_body().value("size", 0u), 0x5A)));
    else if (command == "sink")
        reply(bare_response("application/json", bytes_of(std::to_string(body.size()))));
    else if (command == "rows")
        reply(bare_response("application/json", bytes_of(select_shaped_rows())));
    else if (command == "transport")
        reply(bare_response("application/json", bytes_of(nlohmann::json(transport_of(request.headers)).dump())));
    else if (command == "report")
        report_and_exit(std::string(body.begin(), body.end()));
    else
        reply(bare_response("application/json", bytes_of("\"no such command\"")));
}

// The page every configuration loads: nothing of its own, so that only the calls run in it.
constexpr const char* kBenchPage = "<!doctype html><meta charset=\"utf-8\"><title>bridge bench</title>";
constexpr const char* kBenchPageKey = "/bench.html";
constexpr const char* kBenchPageUrl = "bench.html";

constexpr const char* kLaunchScript = R"JS(
addEventListener("load", () => hostBridge.invoke("plugin:bench|loaded"));
)JS";

// Runs one warm-up pass and `measuredPasses` measured ones (two; one in a smoke run); the runner
// takes each figure's median over its runs.
constexpr const char* kCallsScript = R"JS(
addEventListener("load", () =>
  measure().then(
    (result) => hostBridge.invoke("plugin:bench|report", result),
    (error) => hostBridge.invoke("plugin:bench|report", { error: String(error && error.stack || error) })));
async function measure() {
  const call = (command, args) => hostBridge.invoke("plugin:bench|" + command, args);
  const now = () => performance.now();
  const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
  const expect = (what, ok) => { if (!ok) throw new Error("wrong answer to " + what); };
  // The smallest step of the page's clock: calls shorter than it are timed in batches.
  const clockTick = (() => {
    let tick = Infinity;
    let last = now();
    for (let steps = 0, i = 0; steps < 50 && i < 5e7; i++) {
      const t = now();
      if (t > last) { tick = Math.min(tick, t - last); last = t; steps++; }
    }
    return tick;
  })();
  const batch = clockTick >= 0.1 ? 10 : 1;
  async function sequential(count) {
    const start = now();
    const times = [];
    for (let i = 0; i < count; i += batch) {
      const t = now();
      for (let k = 0; k < batch; k++) {
        const answer = await call("echo", { id: i + k, text: "ping" });
        expect("echo", answer.id === i + k);
      }
      times.push((now() - t) / batch);
    }
    const mean = (now() - start) / count;
    times.sort((a, b) => a - b);
    return { mean, median: percentile(times, 0.5), p99: percentile(times, 0.99) };
  }
  async function concurrent(count) {
    const t = now();
    const answers = await Promise.all(Array.from({ length: count }, (_, i) => call("echo", { id: i, text: "ping" })));
    const elapsed = now() - t;
    expect("concurrent echo", answers.every((answer, i) => answer.id === i));
    return elapsed;
  }
  async function throughput(send, size, rounds) {
    const t = now();
    for (let i = 0; i < rounds; i++) await send();
    return (size * rounds) / ((now() - t) / 1000) / 1e6;
  }
  const toPage = (size) => async () => {
    const bytes = await call("bytes", { size });
    expect("bytes", bytes instanceof ArrayBuffer && bytes.byteLength === size);
  };
  const toHost = (buffer) => async () => expect("sink", (await call("sink", buffer)) === buffer.byteLength);
  async function rows() {
    const t = now();
    const answer = await call("rows");
    const elapsed = now() - t;
    expect("rows", Array.isArray(answer) && answer.length > 1000 && answer[0].id === 1);
    return { ms: elapsed, rows: answer.length };
  }
  async function pass() {
    const figures = {};
    figures.sequential = await sequential(1000);
    figures.concurrent = await concurrent(1000);
    for (const mib of [1, 32]) {
      const size = mib << 20;
      const rounds = mib === 1 ? 20 : 3;
      figures["toPage" + mib] = await throughput(toPage(size), size, rounds);
      figures["toHost" + mib] = await throughput(toHost(new Uint8Array(size).fill(7)), size, rounds);
    }
    figures.rows = await rows();
    return figures;
  }
  const transport = await call("transport");
  const passes = [];
  for (let i = 0; i < 1 + measuredPasses; i++) passes.push(await pass());
  passes.shift();
  return { transport, clockTick, batch, passes };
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
  for (let round = 0; round < floodRounds; round++) {
    for (let batch = 0; batch < floodBatches; batch++) {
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
    table["commands"]["bench"] = {"echo", "bytes", "sink", "rows", "transport", "rss", "loaded", "report"};
    permissions = table.dump();
    sources.permissions_json = permissions;
    return sources;
}

// The product's context with the bench's permissions; with `bench_page`, the page the windows
// open is the bench's empty one rather than the product's.
Result<AppContext> bench_context(bool bench_page)
{
    PageAssetTable assets = embedded_page_assets();
    assets.add_uncompressed(kBenchPageKey, kBenchPage);
    Result<AppContext> context = build_app_context(std::move(assets), bench_sources());
    if (context && bench_page)
        for (WindowConfig& window : context.value().config.windows)
            window.url = kBenchPageUrl;
    return context;
}

// The real application, with the product's services and the bench's own after them.
Result<std::unique_ptr<Application>> make_bench_application(GtkPlatformOptions options, AppContext context,
                                                            std::string page_script)
{
    std::vector<ServiceFactory> services = host_service_factories();
    services.push_back({"bench", [](const AppHandle&) { return Result<HostServicePtr>(std::make_unique<BenchService>()); }});
    return Application::create({GtkPlatform::known_folders(), GtkPlatform::factory(std::move(options)),
                                std::move(context), std::move(services), std::move(page_script)});
}

int run_full_host(GtkPlatformOptions options, bool bench_page, std::string page_script)
{
    Result<AppContext> context = bench_context(bench_page);
    if (!context) {
        std::cerr << context.error() << "\n";
        return 1;
    }
    Result<std::unique_ptr<Application>> created =
        make_bench_application(std::move(options), std::move(context).value(), std::move(page_script));
    if (!created) {
        std::cerr << created.error() << "\n";
        return 1;
    }
    return created.value()->run([](const std::string& error) {
        std::cerr << error << "\n";
        std::_Exit(1);
    });
}

// The same platform layer, page, bridge script and transport as the full path, with the command
// endpoint answered by the bare echo instead of the application's dispatcher.
int run_bare_host(GtkPlatformOptions options, std::string page_script)
{
    Result<AppContext> context = bench_context(true);
    if (!context) {
        std::cerr << context.error() << "\n";
        return 1;
    }
    Result<std::unique_ptr<GtkPlatform>> opened =
        GtkPlatform::create(std::move(options), GtkPlatform::known_folders().local_data / "qvx-bridge-bench");
    if (!opened) {
        std::cerr << opened.error() << "\n";
        return 1;
    }
    GtkPlatform& platform = *opened.value();
    const AppContext& app = context.value();
    const std::string policy = page_content_security_policy({});
    platform.register_scheme(std::string(kPageScheme), [&app, &policy](SchemeRequest request, SchemeReply reply) {
        reply(serve_page_request(request.uri, app.assets, policy));
    });
    platform.register_scheme(std::string(kCommandScheme), answer_bare);
    const std::string key = generate_invoke_key();
    auto open_window = [&] {
        const WindowConfig& window = app.config.windows.front();
        WebViewSetup setup{window, app.icon, std::string(kPageOrigin) + "/" + window.url,
                           bridge_script(key) + page_script, std::string(kPageOrigin),
                           std::string(kCommandEndpoint), key};
        if (Result<void> created = platform.create_window(setup); !created) {
            std::cerr << created.error() << "\n";
            std::_Exit(1);
        }
    };
    return platform.run(open_window, [](const std::string&, bool) {});
}

// The sizes the page scripts run at: the bench's own, or the smallest when the runner was asked
// for a smoke run (it tells its children through the environment they inherit).
constexpr const char* kSmokeVariable = "QVX_BRIDGE_BENCH_SMOKE";

std::string sized(const char* script)
{
    bool smoke = getenv(kSmokeVariable) != nullptr;
    std::string sizes = smoke ? "const measuredPasses = 1, floodRounds = 1, floodBatches = 1;\n"
                              : "const measuredPasses = 2, floodRounds = 5, floodBatches = 20;\n";
    return sizes + script;
}

int run_bench_host(const std::string& mode)
{
    GtkPlatformOptions options;
    if (mode == "launch")
        return run_full_host(std::move(options), false, kLaunchScript);
    if (mode == "flood")
        return run_full_host(std::move(options), true, sized(kFloodScript));
    const Configuration* configuration = configuration_named(mode);
    if (!configuration) {
        std::cerr << "no bench host mode " << mode << "\n";
        return 2;
    }
    options.bridge_extension = configuration->extension;
    return configuration->full ? run_full_host(std::move(options), true, sized(kCallsScript))
                               : run_bare_host(std::move(options), sized(kCallsScript));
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

// Points HOME and the XDG folders at fresh, empty folders under `root`.
void use_fresh_folders(const std::filesystem::path& root)
{
    const char* folders[][2] = {{"HOME", "home"}, {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "state"},
                                {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
                                {"XDG_RUNTIME_DIR", "runtime"}};
    for (auto& [name, sub] : folders) {
        std::filesystem::create_directories(root / sub);
        setenv(name, (root / sub).c_str(), 1);
    }
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
}

// Runs this program as a bench host in fresh folders under `root` and returns its first line
// of output and the time from the start of the process to that line.
std::pair<std::string, double> run_child(const char* self, const char* mode, const std::filesystem::path& root)
{
    static int runs = 0;
    std::filesystem::path folders = root / (std::string(mode) + "-" + std::to_string(++runs));
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        std::exit(1);
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        use_fresh_folders(folders);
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

// The median over the measured passes of the figure at `path` ("/toPage32", "/sequential/p99").
double median_of_passes(const nlohmann::json& report, const std::string& path)
{
    std::vector<double> values;
    for (const nlohmann::json& pass : report["passes"])
        values.push_back(pass.at(nlohmann::json::json_pointer(path)).get<double>());
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Row {
    const char* what;
    const char* path;
    const char* unit;
};

constexpr Row kRows[] = {
    {"sequential small call, mean", "/sequential/mean", "ms"},
    {"sequential small call, median", "/sequential/median", "ms"},
    {"sequential small call, 99th pct", "/sequential/p99", "ms"},
    {"1,000 concurrent small calls", "/concurrent", "ms"},
    {"host -> page, 1 MiB", "/toPage1", "MB/s"},
    {"host -> page, 32 MiB", "/toPage32", "MB/s"},
    {"page -> host, 1 MiB", "/toHost1", "MB/s"},
    {"page -> host, 32 MiB", "/toHost32", "MB/s"},
    {"select-shaped answer, parsed", "/rows/ms", "ms"},
};

enum Column { FullExtension, FullFetch, BareExtension, BareFetch };

void print_target(const char* what, double figure, const char* unit, const char* target, bool met)
{
    std::printf("  %-58s %9.2f %-5s %-18s %s\n", what, figure, unit, target, met ? "met" : "NOT MET");
}

// Each configuration runs this many times, the four taking turns, and each figure is the
// median over every measured pass of all its runs: a small call's time moves with the
// machine's load by more than the differences measured, and taking turns spreads the load
// over all four alike.
constexpr int kRounds = 3;

int measure_and_print(const char* self, const std::filesystem::path& root, int rounds)
{
    std::vector<nlohmann::json> reports(std::size(kConfigurations));
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t index = 0; index < std::size(kConfigurations); ++index) {
            const Configuration& configuration = kConfigurations[index];
            auto [line, seconds] = run_child(self, configuration.mode, root);
            nlohmann::json report = nlohmann::json::parse(line, nullptr, false);
            if (report.is_discarded() || report.contains("error")) {
                std::cerr << configuration.mode << ": the bench host reported no figures: " << line << "\n";
                return 1;
            }
            std::string expected = configuration.extension ? "extension" : "fetch";
            if (report["transport"] != expected) {
                std::cerr << configuration.mode << ": the calls went through " << report["transport"] << ", not "
                          << expected << "\n";
                return 1;
            }
            std::fprintf(stderr, "%s, run %d: %.1f s\n", configuration.mode, round + 1, seconds);
            if (round == 0) {
                reports[index] = std::move(report);
            } else {
                for (nlohmann::json& pass : report["passes"])
                    reports[index]["passes"].push_back(std::move(pass));
            }
        }
    }

    const nlohmann::json& first = reports.front();
    std::printf("median of %zu passes (%d runs taking turns, each with a warm-up pass); page clock step %.3f ms, so the\n"
                "small calls' median and 99th percentile are of batches of %d calls (the mean is of all 1,000)\n\n",
                first["passes"].size(), rounds, first["clockTick"].get<double>(), first["batch"].get<int>());
    std::printf("%-34s", "");
    for (const Configuration& configuration : kConfigurations)
        std::printf(" %11s", configuration.title);
    std::printf("\n");
    for (const Row& row : kRows) {
        std::printf("%-34s", row.what);
        for (const nlohmann::json& report : reports)
            std::printf(" %11.3f", median_of_passes(report, row.path));
        std::printf("  %s\n", row.unit);
    }
    std::printf("(the select-shaped answer: %.1f MB of JSON, %d rows)\n\n", select_shaped_rows().size() / 1e6,
                first["passes"][0]["rows"]["rows"].get<int>());

    auto figure = [&reports](Column column, const char* path) { return median_of_passes(reports[column], path); };
    double to_page = figure(FullExtension, "/toPage32");
    double to_page_ratio = to_page / figure(FullFetch, "/toPage32");
    double to_host = figure(FullExtension, "/toHost32");
    double concurrent_ratio = figure(FullExtension, "/concurrent") / figure(BareFetch, "/concurrent");
    // Of the means: the medians and percentiles are of batches timed with the page's coarse clock.
    double fetch_cost = figure(FullFetch, "/sequential/mean") / figure(BareFetch, "/sequential/mean");
    double extension_cost = figure(FullExtension, "/sequential/mean") / figure(BareExtension, "/sequential/mean");
    std::printf("targets:\n");
    print_target("host -> page, 32 MiB, full path over the extension", to_page, "MB/s", ">= 700", to_page >= 700);
    print_target("  the same against the full path over fetch", to_page_ratio, "x", ">= 4", to_page_ratio >= 4);
    print_target("page -> host, 32 MiB, full path over the extension", to_host, "MB/s", ">= 1000", to_host >= 1000);
    print_target("1,000 concurrent, full path over the extension / bare fetch", concurrent_ratio, "x", "<= 0.5",
                 concurrent_ratio <= 0.5);
    // At most the range the lean script was measured at: below it is within the bench's noise of
    // the bare echo, which does less than the full path.
    print_target("small call mean, full fetch / bare fetch", fetch_cost, "x", "<= 1.12", fetch_cost <= 1.12);
    std::printf("  %-58s %9.2f x\n", "small call mean, full extension / bare extension (no target)", extension_cost);
    return 0;
}

int measure_launch(const char* self, const std::filesystem::path& root)
{
    std::vector<double> launches;
    for (int i = 0; i < 7; ++i) {
        auto [line, seconds] = run_child(self, "launch", root);
        if (line != "loaded") {
            std::cerr << "the bench host did not load its page\n";
            return 1;
        }
        launches.push_back(seconds);
    }
    std::sort(launches.begin(), launches.end());
    std::printf("launch -> page load event (test environment, %zu runs): median %.3f s, best %.3f s, worst %.3f s\n",
                launches.size(), launches[launches.size() / 2], launches.front(), launches.back());
    return 0;
}

int measure_flood(const char* self, const std::filesystem::path& root)
{
    auto [flood_report, flood_seconds] = run_child(self, "flood", root);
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

int run_runner(const char* self, const std::string& what)
{
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("qvx-bench-" + std::to_string(getpid()));
    prepare_environment();
    pid_t display = start_display_if_needed();
    int status = 0;
    if (what == "flood")
        status = measure_flood(self, root);
    else if (what == "launch")
        status = measure_launch(self, root);
    else if (what == "smoke") {
        setenv(kSmokeVariable, "1", 1);
        if ((status = measure_and_print(self, root, 1)) == 0)
            status = measure_flood(self, root);
    } else if ((status = measure_and_print(self, root, kRounds)) == 0)
        status = measure_flood(self, root);
    if (display)
        kill(display, SIGTERM);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return status;
}

}

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--host") == 0)
        return run_bench_host(argv[2]);
    return run_runner(argv[0], argc >= 2 ? argv[1] : "");
}
