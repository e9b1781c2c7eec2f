/*
 * Builds the error texts the sql code returns: database errors carry SQLite's extended code and
 * message, and invalid-data errors carry a detail.
 */
#include "sql/sql_errors.h"

namespace qvx {

std::string database_error_text(sqlite3* db)
{
    return database_error_text(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

std::string database_error_text(int extended_code, std::string_view message)
{
    return "error returned from database: (code: " + std::to_string(extended_code) + ") " + std::string(message);
}

std::string invalid_data_text(std::string_view detail)
{
    return "encountered unexpected or invalid data: " + std::string(detail);
}

}
