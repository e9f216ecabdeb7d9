#pragma once
// A prepared SQLite statement that finalizes itself, so that no statement outlives its use and
// no read keeps the file locked against the other processes that share it. Values are bound as
// parameters, never written into the SQL text; texts go in and out as BLOBs, so their bytes are
// stored and compared exactly (no collation, no encoding conversion).
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace lumaro::profiles {

class SqliteStatement {
public:
    // Prepares `sql` on `db`; ok() tells whether that worked.
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return m_statement != nullptr && !m_failed; }

    // Parameters are numbered from 1.
    void bindBytes(int index, std::string_view bytes);
    void bindInteger(int index, std::int64_t value);

    // Runs one step: true while it yields a row. After the last row (or a failure) it is false;
    // done() then tells whether the statement finished without error.
    bool nextRow();
    bool done() const { return m_done && !m_failed; }
    // Runs the statement to its end; true when it finished without error.
    bool run();

    // Columns of the current row, numbered from 0. NULL gives the empty text or 0.
    std::string columnBytes(int index) const;
    std::int64_t columnInteger(int index) const;

private:
    sqlite3_stmt* m_statement = nullptr;
    bool m_failed = false;
    bool m_done = false;
};

// Runs SQL without parameters (one or more statements); true when every one succeeded.
bool executeSql(sqlite3* db, const char* sql);

}  // namespace lumaro::profiles
