/*
 * Wraps one prepared SQLite statement: the constructor prepares it, the bind calls fill its
 * parameters, nextRow or run steps it, and the column reads take values from the current row. Any
 * failure sets m_failed, and from then on ok() is false and every later bind or step does nothing.
 * A caller can therefore bind a whole series of values and check the outcome once, at done() or
 * run().
 */
#include "profiles/sqlite_statement.h"

#include <sqlite3.h>

namespace lumaro::profiles {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
    if (db == nullptr || sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()),
                                            &m_statement, nullptr) != SQLITE_OK) {
        // When db is null, m_statement is still null, and finalizing a null statement does
        // nothing, so this one path serves both failures.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bindBytes(int index, std::string_view bytes) {
    // A zero-length blob, not NULL, for the empty text: a pointer is always passed.
    static const char kNothing = 0;
    const char* data = bytes.empty() ? &kNothing : bytes.data();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
    if (!ok() || sqlite3_bind_blob(m_statement, index, data, static_cast<int>(bytes.size()),
                                   SQLITE_TRANSIENT) != SQLITE_OK) {
        m_failed = true;
    }
}

void SqliteStatement::bindInteger(int index, std::int64_t value) {
    if (!ok() || sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK) {
        m_failed = true;
    }
}

bool SqliteStatement::nextRow() {
    if (!ok() || m_done) {
        return false;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    m_done = true;
    // Any result other than SQLITE_DONE, such as SQLITE_BUSY, counts as a failure, so done() stays
    // false.
    m_failed = rc != SQLITE_DONE;
    // Reset at once: a finished read holds no lock on the file while the object lives on.
    sqlite3_reset(m_statement);
    return false;
}

bool SqliteStatement::run() {
    while (nextRow()) {
    }
    // When preparing or binding failed, nextRow returns false at once without setting m_done, so
    // run gives false.
    return done();
}

std::string SqliteStatement::columnBytes(int index) const {
    const void* data = sqlite3_column_blob(m_statement, index);
    const int size = sqlite3_column_bytes(m_statement, index);
    // A NULL column and a zero-length blob both come back as the empty string.
    if (data == nullptr || size <= 0) {
        return {};
    }
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::int64_t SqliteStatement::columnInteger(int index) const {
    return sqlite3_column_int64(m_statement, index);
}

bool executeSql(sqlite3* db, const char* sql) {
    return db != nullptr && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace lumaro::profiles
