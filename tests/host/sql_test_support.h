#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "app/schema_migrations.h"
#include "service_call.h"
#include "shell/task_runtime.h"
#include "sql/sql_service.h"
#include "test_support.h"

namespace qvx::testing {

// An answer's value as JSON: the ready text that select and execute answer with is parsed, so
// that tests compare values; tests of the text itself look at `answer_text`.
inline Json answer_json(const Answer& answer)
{
    if (const JsonText* text = std::get_if<JsonText>(&answer.value)) {
        Json parsed = Json::parse(text->text, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << "the answer is not valid JSON: " << text->text;
        return parsed;
    }
    if (const Json* json = std::get_if<Json>(&answer.value))
        return *json;
    ADD_FAILURE() << "the answer is raw bytes";
    return nullptr;
}

// The text of an answer that came as ready JSON text; a test failure otherwise.
inline std::string answer_text(const Answer& answer)
{
    const JsonText* text = std::get_if<JsonText>(&answer.value);
    EXPECT_TRUE(text) << "the answer is not ready JSON text";
    return text ? text->text : std::string();
}

// A call of the SQL service's `command` with these arguments, as the page sends it.
inline HostCall sql_call(const std::string& command, Json arguments)
{
    HostCall call;
    call.command_key = "plugin:sql|" + command;
    call.arguments = std::move(arguments);
    return call;
}

// A SQL service over a data folder of its own ("QVX" inside a temporary folder, not yet
// created), answering through futures. It checks backups against the program's own shape.
class SqlHarness {
public:
    explicit SqlHarness(MigrationLists migrations = declare_migrations(), SqlServiceOptions options = {},
                        unsigned workers = 24)
        : m_runtime(workers),
          m_service(std::make_unique<SqlService>(std::move(migrations), folder(), m_runtime, options, backup_shape()))
    {
    }

    ~SqlHarness()
    {
        m_service->close_all();
        m_service.reset();
    }

    std::filesystem::path folder() const { return m_root.path() / "QVX"; }
    std::filesystem::path database_file(const std::string& name = "quelna_production.db") const
    {
        return folder() / name;
    }
    SqlService& service() { return *m_service; }

    std::future<Answer> send(const std::string& command, Json arguments)
    {
        return testing::send_to_service(*m_service, command, sql_call(command, std::move(arguments)));
    }

    Answer call(const std::string& command, Json arguments)
    {
        return testing::call_service(*m_service, command, sql_call(command, std::move(arguments)));
    }

    // The answer's value when it succeeded; a test failure naming the error otherwise.
    Json ok(const std::string& command, Json arguments)
    {
        Answer answer = call(command, std::move(arguments));
        Json value = answer_json(answer);
        EXPECT_TRUE(answer.ok) << command << " failed: " << value.dump();
        return value;
    }

    // The rejection's text; a test failure when the command succeeded.
    std::string failure(const std::string& command, Json arguments)
    {
        Answer answer = call(command, std::move(arguments));
        Json value = answer_json(answer);
        EXPECT_FALSE(answer.ok) << command << " succeeded: " << value.dump();
        return value.is_string() ? value.get<std::string>() : value.dump();
    }

    Json load(const std::string& db = std::string(kProductionDatabase)) { return ok("load", {{"db", db}}); }
    Json execute(const std::string& query, Json values = Json::array(),
                 const std::string& db = std::string(kProductionDatabase))
    {
        return ok("execute", {{"db", db}, {"query", query}, {"values", std::move(values)}});
    }
    Json select(const std::string& query, Json values = Json::array(),
                const std::string& db = std::string(kProductionDatabase))
    {
        return ok("select", {{"db", db}, {"query", query}, {"values", std::move(values)}});
    }
    static Json statement(const std::string& query, Json values = Json::array(),
                          const std::string& db = std::string(kProductionDatabase))
    {
        return {{"db", db}, {"query", query}, {"values", std::move(values)}};
    }

private:
    TempFolder m_root;
    TaskRuntime m_runtime;
    std::unique_ptr<SqlService> m_service;
};

// A plain SQLite connection beside the service's, for looking at the file as it is.
class RawDatabase {
public:
    explicit RawDatabase(const std::filesystem::path& file, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        std::filesystem::create_directories(file.parent_path());
        sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr);
    }
    ~RawDatabase() { sqlite3_close_v2(m_db); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    sqlite3* handle() const { return m_db; }

    // Runs statements; answers SQLite's result code.
    int exec(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }

    // The first column of the first row as text ("" when there is no row, "NULL" for null).
    std::string scalar(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return "error: " + std::string(sqlite3_errmsg(m_db));
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            value = text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

// A select that keeps its connection busy for a while: a recursive count to `n`.
inline std::string slow_select(long n)
{
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(n) +
           ") SELECT count(*) AS n FROM c";
}

}
