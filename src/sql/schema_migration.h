#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvx {

enum class MigrationKind {
    Up,
};

// One entry of a database's migration list. Its SQL text is fixed once a database has
// recorded it: the runner compares the stored checksum against this exact text.
struct SchemaMigration {
    std::int64_t version = 0;
    std::string description;
    std::string sql;
    MigrationKind kind = MigrationKind::Up;
};

// Migration lists by connection text, exactly as the page sends it ("sqlite:quelna_production.db").
using MigrationLists = std::map<std::string, std::vector<SchemaMigration>>;

}
