#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "sql_test_support.h"

namespace qvx {
namespace {

using testing::SqlHarness;

const std::string kDb(kProductionDatabase);
const std::string kOther("sqlite:other.db");

// The connections open in this process, counted by their worker threads: every connection has
// one, named "sqlite-worker" until it has closed the handle, and joined when the connection
// goes. So the count is what the service holds open, whatever pool holds it.
std::size_t open_connections()
{
    std::size_t workers = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "sqlite-worker")
            ++workers;
    }
    return workers;
}

enum class Step { Load, LoadOther, Busy, Close, CloseOther, CloseAll };

const char* step_name(Step step)
{
    switch (step) {
    case Step::Load: return "load";
    case Step::LoadOther: return "load other";
    case Step::Busy: return "busy";
    case Step::Close: return "close";
    case Step::CloseOther: return "close other";
    case Step::CloseAll: return "close all";
    }
    return "?";
}

struct PoolStep {
    Step step;
    // The connections open once the step has been answered; none given for a busy step, whose
    // pool grows as far as the selects happen to overlap.
    std::optional<std::size_t> open_after;
};

struct ReplacementCase {
    const char* name;
    std::vector<PoolStep> steps;
};

void PrintTo(const ReplacementCase& replacement, std::ostream* out) { *out << replacement.name; }

class SqlPoolReplacement : public ::testing::TestWithParam<ReplacementCase> {};

// Selects sent together, so that the pool opens several connections; all answered on return.
void keep_pool_busy(SqlHarness& sql, const std::string& db)
{
    std::vector<std::future<Answer>> running;
    for (int i = 0; i < 4; ++i)
        running.push_back(sql.send("select", SqlHarness::statement(testing::slow_select(200'000), Json::array(), db)));
    for (std::future<Answer>& answer : running)
        ASSERT_TRUE(answer.get().ok);
}

TEST_P(SqlPoolReplacement, NoConnectionOfAReplacedOrClosedPoolOutlivesTheAnswer)
{
    SqlHarness sql;
    std::size_t index = 0;
    for (const PoolStep& step : GetParam().steps) {
        SCOPED_TRACE(std::string("step ") + std::to_string(++index) + ": " + step_name(step.step));
        switch (step.step) {
        case Step::Load: sql.load(); break;
        case Step::LoadOther: sql.load(kOther); break;
        case Step::Busy: keep_pool_busy(sql, kDb); break;
        case Step::Close: sql.ok("close", {{"db", kDb}}); break;
        case Step::CloseOther: sql.ok("close", {{"db", kOther}}); break;
        case Step::CloseAll: sql.ok("close", Json::object()); break;
        }
        if (step.open_after) {
            EXPECT_EQ(open_connections(), *step.open_after);
        }
    }
    if (GetParam().steps.back().step == Step::CloseAll) {
        // The last connection to close folds the log into the file and removes it.
        EXPECT_FALSE(std::filesystem::exists(sql.database_file("quelna_production.db-wal")));
        EXPECT_FALSE(std::filesystem::exists(sql.database_file("other.db-wal")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    LoadLoadClose, SqlPoolReplacement,
    ::testing::Values(
        ReplacementCase{"load_load", {{Step::Load, 1}, {Step::Load, 1}}},
        ReplacementCase{"busy_pool_replaced", {{Step::Load, 1}, {Step::Busy, {}}, {Step::Load, 1}}},
        ReplacementCase{"load_load_close_all",
                        {{Step::Load, 1}, {Step::Busy, {}}, {Step::Load, 1}, {Step::CloseAll, 0}}},
        ReplacementCase{"load_load_close", {{Step::Load, 1}, {Step::Busy, {}}, {Step::Load, 1}, {Step::Close, 0}}},
        ReplacementCase{"two_texts_each_replaced",
                        {{Step::Load, 1},
                         {Step::LoadOther, 2},
                         {Step::Busy, {}},
                         {Step::Load, 2},
                         {Step::LoadOther, 2},
                         {Step::CloseOther, 1},
                         {Step::Load, 1},
                         {Step::CloseAll, 0}}},
        ReplacementCase{"closed_pool_replaced",
                        {{Step::Load, 1}, {Step::Close, 0}, {Step::Load, 1}, {Step::Busy, {}}, {Step::CloseAll, 0}}}),
    [](const ::testing::TestParamInfo<ReplacementCase>& info) { return std::string(info.param.name); });

}
}
