#include "app/schema_migrations.h"

namespace qvx {
namespace {

// Creates only what is missing: a table or index that already exists is left as it is, so a
// database made by an earlier build keeps its shape.
constexpr std::string_view kInitialSchema = R"sql(
-- One row per enrolled student; course is a course title, photo a JPEG data URL.
CREATE TABLE IF NOT EXISTS students (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    full_name TEXT NOT NULL,
    guardian_name TEXT,
    dob TEXT,
    gender TEXT,
    contact_number TEXT NOT NULL,
    whatsapp TEXT,
    address TEXT,
    education TEXT,
    prev_course TEXT,
    medium TEXT DEFAULT 'Hindi',
    category TEXT DEFAULT 'General',
    bpl TEXT DEFAULT 'No',
    disability TEXT DEFAULT 'No',
    course TEXT NOT NULL,
    batch_time TEXT,
    admission_date TEXT NOT NULL,
    total_fee REAL NOT NULL,
    sync_status TEXT DEFAULT 'pending',
    photo TEXT
);

-- One row per payment; receipt_no is the printed receipt number, payment_date a UTC timestamp.
CREATE TABLE IF NOT EXISTS fees (
    receipt_no INTEGER PRIMARY KEY AUTOINCREMENT,
    student_id INTEGER,
    amount REAL NOT NULL,
    payment_mode TEXT,
    payment_date TEXT NOT NULL,
    sync_status TEXT DEFAULT 'pending',
    FOREIGN KEY (student_id) REFERENCES students(id)
);

-- The course catalogue; a course's title is its natural key.
CREATE TABLE IF NOT EXISTS courses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title TEXT UNIQUE NOT NULL,
    category TEXT NOT NULL,
    duration TEXT NOT NULL,
    fees REAL NOT NULL
);

-- Scheduled batches; course, teacher and room are referred to by value.
CREATE TABLE IF NOT EXISTS batches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    batch_name TEXT NOT NULL,
    course TEXT NOT NULL,
    teacher TEXT NOT NULL,
    room TEXT NOT NULL,
    start_time TEXT NOT NULL,
    end_time TEXT NOT NULL,
    days TEXT NOT NULL
);

-- Expense vouchers, in rupees.
CREATE TABLE IF NOT EXISTS expenses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    amount REAL NOT NULL,
    category TEXT NOT NULL,
    date TEXT NOT NULL,
    remarks TEXT
);

-- Payments by student and by date, expenses by date, students awaiting the sync.
CREATE INDEX IF NOT EXISTS idx_fees_student ON fees(student_id);
CREATE INDEX IF NOT EXISTS idx_fees_date ON fees(payment_date);
CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses(date);
CREATE INDEX IF NOT EXISTS idx_students_sync ON students(sync_status);)sql";

}

std::string_view initial_schema_sql()
{
    // The literal starts with a line break so the text reads as it is stored; it is not part
    // of the text.
    return kInitialSchema.substr(1);
}

MigrationLists declare_migrations()
{
    MigrationLists lists;
    lists[std::string(kProductionDatabase)].push_back(
        SchemaMigration{1, "initialize_quelna_schema", std::string(initial_schema_sql()), MigrationKind::Up});
    return lists;
}

DatabaseShape backup_shape()
{
    DatabaseShape shape;
    shape.migrations = declare_migrations().at(std::string(kProductionDatabase));
    shape.page_statements = std::string(page_tables_sql());
    // The course catalogue moves a `courses` table of the wrong shape aside under this name and
    // the time in milliseconds.
    shape.archives = {{"old_courses_archive_", "courses"}};
    return shape;
}

}
