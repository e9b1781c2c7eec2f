// Measures what a select costs through the SQL service (bind, step, convert, JSON text)
// against a bare loop over the same file that only steps and writes the same JSON text, and
// against the same loop building the JSON library's value tree and dumping it.
//
//   sql_select_bench          every size
//   sql_select_bench smoke    the smallest size with few runs: that the bench still runs

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <numeric>
#include <string>
#include <vector>

#include "app/schema_migrations.h"
#include "shell/task_runtime.h"
#include "sql/sql_service.h"
#include "sql/sql_value.h"

namespace {

using namespace qvx;
using Clock = std::chrono::steady_clock;

// The database name sent under "db" in every service call made here.
const std::string kDb(kProductionDatabase);

// Turns the service's reply callback into a blocking call, so each timing covers one whole
// command; the runtime is declared before the service, so it is built first and destroyed after
// it.
class Bench {
public:
    explicit Bench(const std::filesystem::path& folder) : m_runtime(8), m_service(declare_migrations(), folder, m_runtime)
    {
    }

    // Blocks until the responder is called; the promise can be captured by reference because this
    // frame waits on its future before returning, and a command that never answers would block
    // here forever.
    Answer call(const std::string& command, Json arguments)
    {
        std::promise<Answer> promise;
        std::future<Answer> answer = promise.get_future();
        HostCall host_call;
        host_call.arguments = std::move(arguments);
        m_service.handle_command(command, std::move(host_call),
                                 Responder([&promise](Answer reply) { promise.set_value(std::move(reply)); }));
        return answer.get();
    }

    // Sends the query with its positional values; the empty array default serves statements
    // without parameters.
    Answer statement(const std::string& command, const std::string& query, Json values = Json::array())
    {
        return call(command, {{"db", kDb}, {"query", query}, {"values", std::move(values)}});
    }

    SqlService& service() { return m_service; }

private:
    TaskRuntime m_runtime;
    SqlService m_service;
};

// A JPEG data URL's worth of Base64-like text.
std::string photo_text(std::size_t bytes, int seed)
{
    // Sixty-four symbols, so a 6-bit index always lands inside the alphabet.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text = "data:image/jpeg;base64,";
    // A multiply scatters the seed so rows with neighbouring numbers get different texts; unsigned
    // arithmetic wraps modulo 2^32.
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
    // The prefix counts toward the size: for 20 KB (20480 bytes), 23 prefix characters are
    // followed by 20457 generated ones.
    while (text.size() < bytes) {
        state = state * 1664525u + 1013904223u;
        // Takes bits 24 to 29 of the state, since the low bits of this kind of generator repeat
        // with short periods.
        text += alphabet[(state >> 24) & 63];
    }
    return text;
}

// Recreates the table with the students table's columns and no rows, then inserts in batches of
// 500, each batch one BEGIN…COMMIT text sent with its values as a single call.
void fill_students(Bench& bench, const std::string& table, int rows, std::size_t photo_bytes)
{
    // WHERE 0 copies the columns but no row; dropping first lets a second fill of the same name
    // start empty.
    bench.statement("execute", "DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table +
                                   " AS SELECT * FROM students WHERE 0");
    for (int i = 0; i < rows; i += 500) {
        std::string text = "BEGIN;";
        Json values = Json::array();
        for (int k = i; k < std::min(rows, i + 500); ++k) {
            // Placeholders run on across a batch: base counts the values already pushed, so the
            // batch's second row uses $16 to $30 and its 500th ends at $7500.
            int base = static_cast<int>(values.size());
            text += "INSERT INTO " + table +
                    " (id, full_name, guardian_name, dob, gender, contact_number, whatsapp, address, education, "
                    "prev_course, course, batch_time, admission_date, total_fee, photo) VALUES (";
            // Fifteen placeholders, matching the fifteen columns named and the fifteen values
            // pushed below.
            for (int p = 1; p <= 15; ++p)
                text += "$" + std::to_string(base + p) + (p < 15 ? ", " : ");");
            values.push_back(k + 1);
            values.push_back("Student Number " + std::to_string(k));
            values.push_back("Guardian " + std::to_string(k));
            values.push_back("2004-05-17");
            values.push_back("Female");
            // 10000 + k % 90000 always has five digits, so every number is ten digits long.
            values.push_back("98765" + std::to_string(10000 + k % 90000));
            values.push_back("98765" + std::to_string(10000 + k % 90000));
            values.push_back("House " + std::to_string(k) + ", Market Road, Varnel");
            values.push_back("12th Pass");
            values.push_back("None");
            values.push_back("Tally with GST");
            values.push_back("10:00 AM - 11:00 AM");
            values.push_back("2025-07-01");
            // A value with a fraction, which cannot be stored as an integer.
            values.push_back(12500.5);
            // Without a photo the column holds an empty string, not null.
            values.push_back(photo_bytes ? Json(photo_text(photo_bytes, k)) : Json(""));
        }
        text += "COMMIT;";
        Answer done = bench.statement("execute", text, values);
        // A failed fill ends the process with the error printed, since later timings would run
        // against an incomplete table.
        if (!done.ok) {
            std::fprintf(stderr, "fill failed: %s\n", std::get<Json>(done.value).dump().c_str());
            std::exit(1);
        }
    }
}

// The bare loop's JSON writer: the same text the service's answer is written as (members in
// column order, numbers as the JSON library writes them, strings escaped the same way; the
// bench's texts hold no U+2028 or U+2029, which the service writes escaped).
void append_string(std::string& out, const char* text, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    out += '"';
    // run marks where uncopied bytes begin, so stretches needing no escape go out in one append:
    // for a"b, "a" is copied when the quote is met, then \" is written, and b at the end.
    std::size_t run = 0;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        const char* escape = nullptr;
        switch (c) {
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        case '\b': escape = "\\b"; break;
        case '\f': escape = "\\f"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        default: break;
        }
        // Bytes from 0x20 up, including 0x7F and every byte of a multibyte UTF-8 sequence, pass
        // unchanged.
        if (!escape && c >= 0x20)
            continue;
        out.append(text + run, i - run);
        run = i + 1;
        if (escape) {
            out += escape;
        } else {
            out += "\\u00";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    out.append(text + run, size - run);
    out += '"';
}

void append_column(std::string& out, sqlite3_stmt* statement, int column)
{
    // Holds any int64 (at most 20 characters) and the shortest round-trip form to_chars writes for
    // a double.
    char buffer[32];
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
        auto end = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_int64(statement, column)).ptr;
        out.append(buffer, end);
        return;
    }
    case SQLITE_FLOAT: {
        double number = sqlite3_column_double(statement, column);
        // NaN and infinities have no JSON form and become null, as in column_to_json.
        if (!std::isfinite(number)) {
            out += "null";
            return;
        }
        auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
        std::string_view written(buffer, end - buffer);
        out += written;
        // A whole-valued double comes out of to_chars without a point, 3.0 as "3"; appending ".0"
        // keeps it a float, while "1e+20" already has an exponent and stays as is.
        if (written.find_first_of(".eE") == std::string_view::npos)
            out += ".0";
        return;
    }
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        // Text that is not valid UTF-8 becomes null rather than being escaped.
        if (!is_valid_utf8({text, size})) {
            out += "null";
            return;
        }
        append_string(out, text, size);
        return;
    }
    // NULL and BLOB columns both become null.
    default:
        out += "null";
    }
}

// Steps the query directly on SQLite and writes compact JSON by hand: an array of objects with no
// spaces, compared later with the service's answer.
std::string bare_select(sqlite3* db, const std::string& query)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr);
    int columns = sqlite3_column_count(statement);
    std::vector<std::string> keys;
    // Each column's escaped name and colon are built once per query rather than once per row.
    for (int column = 0; column < columns; ++column) {
        std::string key;
        const char* name = sqlite3_column_name(statement, column);
        append_string(key, name, std::strlen(name));
        keys.push_back(key + ":");
    }
    std::string out = "[";
    bool first = true;
    // Any result other than SQLITE_ROW, done or error, ends the loop.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // A comma goes before every row but the first.
        out += first ? "{" : ",{";
        first = false;
        for (int k = 0; k < columns; ++k) {
            if (k)
                out += ',';
            out += keys[k];
            append_column(out, statement, k);
        }
        out += '}';
    }
    out += ']';
    sqlite3_finalize(statement);
    return out;
}

// The value tree the service used to build for each column.
Json column_to_json(sqlite3_stmt* statement, int column)
{
    // Same rules as append_column: non-finite doubles, invalid UTF-8, NULL and BLOB all give null.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return Json(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: {
        double number = sqlite3_column_double(statement, column);
        return std::isfinite(number) ? Json(number) : Json(nullptr);
    }
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        std::string_view view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        return is_valid_utf8(view) ? Json(std::string(view)) : Json(nullptr);
    }
    default:
        return Json(nullptr);
    }
}

// Same stepping as bare_select, but each row becomes an object in a value tree dumped once at the
// end, so the time includes building and freeing the tree.
std::string bare_select_with_json_library(sqlite3* db, const std::string& query)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr);
    int columns = sqlite3_column_count(statement);
    Json rows = Json::array();
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Json row = Json::object();
        for (int column = 0; column < columns; ++column)
            row[sqlite3_column_name(statement, column)] = column_to_json(statement, column);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows.dump();
}

// Runs the work the given number of times and returns the middle time after sorting: index 10 of
// 21, 2 of 5, 1 of 3; runs must be at least one.
template<typename F>
double median_ms(int runs, F&& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        run();
        // Fractional milliseconds, so sub-millisecond runs are not rounded to zero.
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}

int main(int argc, char** argv)
{
    const bool smoke = argc >= 2 && std::string(argv[1]) == "smoke";
    // mkdtemp fills in the Xs in place, so the pattern must be a writable array, not a literal.
    char pattern[] = "/tmp/qvx-sql-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    std::filesystem::path root(pattern);
    // The service's folder sits under the temporary root, so removing the root at the end takes it
    // too.
    std::filesystem::path folder = root / "QVX";
    {
        // The scope ends the Bench, with its service and runtime, before the folder is removed.
        Bench bench(folder);
        // Every statement below needs the database loaded; if loading fails the bench stops with
        // status 1.
        if (!bench.call("load", {{"db", kDb}}).ok)
            return 1;

        struct Variant {
            const char* name;
            int rows;
            std::size_t photo;
        };
        const Variant variants[] = {
            {"1,000 rows", 1000, 0},
            {"10,000 rows", 10000, 0},
            {"1,000 rows, 20 KB photo each", 1000, 20 * 1024},
            {"10,000 rows, 20 KB photo each", 10000, 20 * 1024},
        };

        sqlite3* bare = nullptr;
        // A second connection straight to the database file in the service's folder, so the bare
        // loops read the tables the service filled.
        sqlite3_open_v2((folder / "quelna_production.db").c_str(), &bare, SQLITE_OPEN_READWRITE, nullptr);

        std::printf("select * of a students-shaped table (20 columns); median wall time per select\n");
        std::printf("%-32s %12s %12s %12s %8s %14s\n", "variant", "service ms", "bare ms", "bare+lib ms", "ratio",
                    "answer bytes");
        for (const Variant& variant : variants) {
            // In smoke mode only the first variant runs.
            if (smoke && &variant != &variants[0])
                break;
            // One table per variant, such as bench_1000_0 or bench_10000_20480.
            std::string table = "bench_" + std::to_string(variant.rows) + "_" + std::to_string(variant.photo);
            fill_students(bench, table, variant.rows, variant.photo);
            std::string query = "SELECT * FROM " + table;
            // Rows times 20 for photo rows stands for the work: 10,000 photo rows give 200,000 and
            // get 5 runs, while 10,000 plain rows and 1,000 photo rows (20,000) get 21; smoke mode
            // uses 3.
            int runs = smoke ? 3 : variant.rows * (variant.photo ? 20 : 1) >= 100000 ? 5 : 21;

            std::string service_text;
            double service = median_ms(runs, [&] {
                Answer answer = bench.statement("select", query);
                // A select answers with JSON text already written, kept to compare with the bare
                // loop's.
                service_text = std::move(std::get<JsonText>(answer.value).text);
            });
            std::string bare_text;
            double bare_ms = median_ms(runs, [&] { bare_text = bare_select(bare, query); });
            // Only this path's time is kept; its text is discarded.
            double library_ms = median_ms(runs, [&] { (void)bare_select_with_json_library(bare, query); });
            // Compares the last run's texts byte for byte; on a difference no row is printed and
            // the bench stops with status 1.
            if (bare_text != service_text) {
                std::fprintf(stderr, "the two paths wrote different JSON for %s\n", variant.name);
                return 1;
            }
            std::printf("%-32s %12.2f %12.2f %12.2f %7.2fx %14zu\n", variant.name, service, bare_ms, library_ms,
                        service / bare_ms, service_text.size());
        }
        sqlite3_close_v2(bare);

        // One row by id, as a page's look-up does, from the call to its JSON text.
        fill_students(bench, "bench_lookup", 1000, 0);
        const int calls = smoke ? 300 : 3000;
        std::vector<double> micros;
        for (int i = 0; i < calls; ++i) {
            auto start = Clock::now();
            // Ids cycle through 1 to 1000, the ids the fill gave, so each call finds one row and
            // 3000 calls read each row three times.
            Answer answer = bench.statement("select", "SELECT * FROM bench_lookup WHERE id = $1", {1 + i % 1000});
            std::string text = std::move(std::get<JsonText>(answer.value).text);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        std::sort(micros.begin(), micros.end());
        // Percentiles by index into the sorted times: with 3000 calls, entries 1500, 2700 and
        // 2970.
        std::printf("single-row select through the service: median %.1f us, p90 %.1f us, p99 %.1f us (%d calls)\n",
                    micros[calls / 2], micros[calls * 9 / 10], micros[calls * 99 / 100], calls);

        const int load_count = smoke ? 20 : 200;
        std::vector<double> loads;
        for (int i = 0; i < load_count; ++i) {
            auto start = Clock::now();
            // Repeats the load for an already loaded database, timed from call to answer.
            bench.call("load", {{"db", kDb}});
            loads.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        std::sort(loads.begin(), loads.end());
        std::printf("load (new pool and connection, no migration): median %.1f us, p90 %.1f us (%d loads)\n",
                    loads[load_count / 2], loads[load_count * 9 / 10], load_count);
        // Called before the Bench goes out of scope and the folder is removed.
        bench.service().close_all();
    }
    // Removes the temporary root with every database file written under it.
    std::filesystem::remove_all(root);
    return 0;
}
