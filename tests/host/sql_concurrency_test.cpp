/*
 * Runs the SQL service and its connection pool under concurrent load. Threads or commands compete
 * for a pool whose default limit the first test pins at ten, idle connections expire, two loads
 * race, and a load waits on running statements. A pool wait either times out or is woken by a
 * close. Commands go through SqlHarness::send, which returns one future per answer, or through
 * send_stamped, which also records the order in which answers were delivered. Several tests use
 * sleeps to give one command a head start, so their ordering checks assume the earlier command has
 * begun by the time the next is sent.
 */
#include <atomic>
#include <thread>

#include "sql/connection_target.h"
#include "sql_test_support.h"

namespace qvx {
namespace {

using testing::RawDatabase;
using testing::SqlHarness;
using testing::slow_select;
using Clock = std::chrono::steady_clock;

// A std::string copy of kProductionDatabase, used as the db argument of load and close commands.
const std::string kDb(kProductionDatabase);

// Sends a command whose answer takes the next number of a shared counter, so a test can tell
// the order in which answers left the service.
struct StampedAnswer {
    // Set from ++counter inside the responder, so the first answer delivered gets 1.
    int order = 0;
    Answer answer;
};

std::future<StampedAnswer> send_stamped(SqlService& service, const std::string& command, Json arguments,
                                        std::atomic<int>& counter)
{
    // The promise is held by a shared_ptr so the responder, which may run after this function
    // returns, keeps it alive; counter is captured by reference and must outlive every pending
    // answer.
    auto promise = std::make_shared<std::promise<StampedAnswer>>();
    std::future<StampedAnswer> future = promise->get_future();
    HostCall call;
    call.arguments = std::move(arguments);
    service.handle_command(command, std::move(call), Responder([promise, &counter](Answer answer) {
        // Stamping happens when the answer is delivered, so order reflects delivery, not the order
        // in which commands were sent.
        promise->set_value({++counter, std::move(answer)});
    }));
    return future;
}

TEST(SqlPool, LendsAtMostItsMaximumAndLetsTheRestWait)
{
    testing::TempFolder folder;
    { RawDatabase create(folder / "pool.db"); }
    ConnectionSettings settings;
    settings.path = (folder / "pool.db").string();
    // PoolOptions{} leaves the maximum at its default, which the checks below require to be ten.
    auto pool = ConnectionPool::create(settings, PoolOptions{});

    std::atomic<int> lent{0};
    std::atomic<int> most{0};
    std::atomic<int> served{0};
    std::vector<std::thread> commands;
    // 25 threads each hold a lease for 40 ms, so with ten connections at least 15 of them must
    // wait for a returned one.
    for (int i = 0; i < 25; ++i) {
        commands.emplace_back([&] {
            Result<PooledConnection> lease = pool->acquire();
            // A failed acquire returns without counting, which would show up as served falling
            // below 25.
            if (!lease)
                return;
            int now = ++lent;
            // High-water mark of simultaneous leases: on failure compare_exchange_weak reloads
            // seen with the current maximum, and the loop stops once most is at least now.
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            // The lease is still held here and is only returned when it leaves scope at the end of
            // the lambda, just after lent drops.
            --lent;
            ++served;
        });
    }
    for (std::thread& command : commands)
        command.join();
    EXPECT_EQ(served.load(), 25);
    // Exactly ten shows the limit was both reached and never exceeded; afterwards all ten stay
    // open and idle.
    EXPECT_EQ(most.load(), 10);
    EXPECT_EQ(pool->size(), 10u);
    EXPECT_EQ(pool->idle_count(), 10u);
}

TEST(SqlPool, ClosesIdleConnectionsPastTheirTimeout)
{
    testing::TempFolder folder;
    { RawDatabase create(folder / "pool.db"); }
    ConnectionSettings settings;
    settings.path = (folder / "pool.db").string();
    PoolOptions options;
    options.idle_timeout = std::chrono::milliseconds(50);
    auto pool = ConnectionPool::create(settings, options);
    { ASSERT_TRUE(pool->acquire().ok()); }
    // Just after release the connection is younger than the 50 ms timeout, so this sweep keeps it.
    pool->close_expired();
    EXPECT_EQ(pool->size(), 1u);
    // 80 ms passes the 50 ms idle timeout, so the next sweep closes the connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    pool->close_expired();
    EXPECT_EQ(pool->size(), 0u);
}

TEST(SqlConcurrency, MoreCommandsThanConnectionsWaitAndThenRun)
{
    SqlHarness sql({}, {}, 32);
    sql.load();
    std::vector<std::future<Answer>> answers;
    for (int i = 0; i < 25; ++i)
        answers.push_back(sql.send("select", SqlHarness::statement(slow_select(300'000))));
    for (std::future<Answer>& answer : answers) {
        Answer done = answer.get();
        EXPECT_TRUE(done.ok) << testing::answer_json(done).dump();
        EXPECT_EQ(testing::answer_json(done), Json::parse(R"([{"n":300000}])"));
    }
}

TEST(SqlConcurrency, TwoLoadsAtOnceMigrateOnce)
{
    // Five rounds, each with a fresh harness, because a race between the two loads may show only
    // in some rounds.
    for (int round = 0; round < 5; ++round) {
        SqlHarness sql;
        std::future<Answer> first = sql.send("load", {{"db", kDb}});
        std::future<Answer> second = sql.send("load", {{"db", kDb}});
        for (std::future<Answer>* load : {&first, &second}) {
            Answer answer = load->get();
            EXPECT_TRUE(answer.ok) << testing::answer_json(answer).dump();
        }
        // One migration record and one students table show the migrations ran once, not once per
        // load.
        EXPECT_EQ(sql.select("SELECT count(*) AS n FROM _schema_migrations"), Json::parse(R"([{"n":1}])"));
        EXPECT_EQ(sql.select("SELECT count(*) AS n FROM sqlite_master WHERE name = 'students'"),
                  Json::parse(R"([{"n":1}])"));
    }
}

TEST(SqlConcurrency, ALoadOfAnotherTextWaitsForAMigrationUnderWay)
{
    MigrationLists lists;
    // One Up migration building a six-million-row table, so it is still running when the second
    // load arrives.
    lists["sqlite:slow.db"].push_back(
        {1, "slow",
         "CREATE TABLE big AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 6000000) "
         "SELECT x FROM c",
         MigrationKind::Up});
    SqlHarness sql(lists);

    Clock::time_point sent = Clock::now();
    std::future<Answer> migrating = sql.send("load", {{"db", "sqlite:slow.db"}});
    // 100 ms head start so the slow migration is under way before the other load is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::future<Answer> other = sql.send("load", {{"db", kDb}});
    ASSERT_TRUE(other.get().ok);
    // Measured from before the first load was sent, so it spans the whole migration if the second
    // load waited for it.
    auto other_answered = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - sent);
    ASSERT_TRUE(migrating.get().ok);

    Json took = sql.select("SELECT execution_time FROM _schema_migrations", Json::array(), "sqlite:slow.db");
    // execution_time is compared as nanoseconds against other_answered.
    std::int64_t migration_ns = took[0]["execution_time"].get<std::int64_t>();
    // The migration began after the first load was sent; the second load could only finish
    // after it had ended.
    EXPECT_GE(other_answered.count(), migration_ns);
    // Had the migration taken less than the 100 ms head start, the check above would prove nothing
    // about waiting.
    EXPECT_GT(migration_ns, 100'000'000) << "the migration must outlast the head start of the first load";
}

TEST(SqlConcurrency, StatementsWaitForALoadsRegistrationWhichWaitsForRunningStatements)
{
    SqlHarness sql;
    sql.load();
    std::atomic<int> counter{0};
    std::future<StampedAnswer> running =
        send_stamped(sql.service(), "select", SqlHarness::statement(slow_select(8'000'000)), counter);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A second load of the already loaded database: its registration must wait for the statement
    // under way.
    std::future<StampedAnswer> load = send_stamped(sql.service(), "load", {{"db", kDb}}, counter);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Sent while the load waits, this select must queue behind the registration rather than pass
    // it.
    std::future<StampedAnswer> arriving =
        send_stamped(sql.service(), "select", SqlHarness::statement("SELECT 1 AS one"), counter);

    // The gets run in send order, but order comes from the counter, so they do not affect the
    // checks.
    StampedAnswer first = running.get();
    StampedAnswer second = load.get();
    StampedAnswer third = arriving.get();
    EXPECT_TRUE(first.answer.ok && second.answer.ok && third.answer.ok);
    EXPECT_EQ(first.order, 1) << "the registration waits for the statement under way";
    EXPECT_EQ(second.order, 2);
    EXPECT_EQ(third.order, 3) << "a statement that arrives meanwhile waits for the registration";
}

TEST(SqlConcurrency, CommandStuckPastThePoolsWaitTimesOut)
{
    SqlServiceOptions options;
    // A 300 ms acquire timeout against ten slow selects that each keep their connection longer
    // than that.
    options.pool.acquire_timeout = std::chrono::milliseconds(300);
    SqlHarness sql({}, options, 16);
    sql.load();

    std::vector<std::future<Answer>> holding;
    for (int i = 0; i < 10; ++i)
        holding.push_back(sql.send("select", SqlHarness::statement(slow_select(8'000'000))));
    // Lets all ten selects take the pool's ten connections before the eleventh command asks for
    // one.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("SELECT 1")),
              "pool timed out while waiting for an open connection");
    for (std::future<Answer>& answer : holding)
        EXPECT_TRUE(answer.get().ok);
    EXPECT_EQ(sql.select("SELECT 1 AS one"), Json::parse(R"([{"one":1}])"));
}

TEST(SqlConcurrency, CloseWakesCommandsWaitingForAConnection)
{
    SqlServiceOptions options;
    // A single connection: the first select holds it, and the second waits in the pool.
    options.pool.max_connections = 1;
    SqlHarness sql({}, options, 8);
    sql.load();
    std::future<Answer> holding = sql.send("select", SqlHarness::statement(slow_select(8'000'000)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::future<Answer> waiting = sql.send("select", SqlHarness::statement("SELECT 1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Close answers true while the first select still runs; that select completes, but the waiting
    // one gets a closed-pool error instead of a connection.
    EXPECT_EQ(sql.ok("close", {{"db", kDb}}), Json(true));
    EXPECT_TRUE(holding.get().ok);
    EXPECT_EQ(testing::answer_json(waiting.get()), Json("attempted to acquire a connection on a closed pool"));
}

}
}
