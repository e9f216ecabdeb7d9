// ProfileStore: the record operations on the open file. Each is one SQL statement; the cursor
// is the seq of the current record, so it stays valid whatever other openers do meanwhile.
#include <sqlite3.h>

#include <limits>

#include "profiles/profile_store.h"
#include "profiles/record_file_schema.h"
#include "profiles/sqlite_statement.h"

namespace lumaro::profiles {

// Returns the 1-based position that fieldColumn turns into a column name, so the first field gives
// 1 and column "f1"; nullopt when no field has that name, and with two equal names the first one
// wins.
std::optional<int> ProfileStore::fieldPosition(std::string_view name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == name) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

// Fits each value to the width of the field at the same index; the loop indexes m_fields by the
// values' index, so callers first check that there is exactly one value per field.
std::vector<std::string> ProfileStore::fittedValues(const std::vector<std::string>& values) const {
    std::vector<std::string> fitted;
    for (std::size_t i = 0; i < values.size(); ++i) {
        fitted.push_back(fitToWidth(values[i], m_fields[i].width));
    }
    return fitted;
}

// Counts only undeleted records: steps 1 gives the next live seq above `seq` (OFFSET 0), steps 3
// skips two and gives the third; nullopt when fewer than `steps` remain, which leaves the cursor
// after the last record.
std::optional<std::int64_t> ProfileStore::recordAfter(std::int64_t seq, int steps) const {
    SqliteStatement next(m_db,
                         "SELECT seq FROM records WHERE deleted = 0 AND seq > ?1 "
                         "ORDER BY seq LIMIT 1 OFFSET ?2");
    next.bindInteger(1, seq);
    next.bindInteger(2, steps - 1);
    return next.nextRow() ? std::optional(next.columnInteger(0)) : std::nullopt;
}

// The mirror of recordAfter, walking down in seq order: with live seqs 4, 7 and 9, steps 2 from
// seq 10 gives 7.
std::optional<std::int64_t> ProfileStore::recordBefore(std::int64_t seq, int steps) const {
    SqliteStatement previous(m_db,
                             "SELECT seq FROM records WHERE deleted = 0 AND seq < ?1 "
                             "ORDER BY seq DESC LIMIT 1 OFFSET ?2");
    previous.bindInteger(1, seq);
    previous.bindInteger(2, steps - 1);
    return previous.nextRow() ? std::optional(previous.columnInteger(0)) : std::nullopt;
}

void ProfileStore::goFirst() {
    if (isOpen()) {
        // Starts below every possible seq, so the first live record is found whatever its seq; an
        // empty file leaves the cursor empty, which isAfterLast reports as after the last record.
        m_current = recordAfter(std::numeric_limits<std::int64_t>::min(), 1);
    }
}

bool ProfileStore::isAfterLast() const {
    return !isOpen() || !m_current;
}

void ProfileStore::skip(int count) {
    if (!isOpen() || count == 0) {
        return;
    }
    // A forward move that runs off the end empties the cursor; from an empty cursor a forward move
    // stays there.
    if (count > 0) {
        if (m_current) {
            m_current = recordAfter(*m_current, count);
        }
        return;
    }
    // With no cursor, INT64_MAX makes recordBefore count back from the end, so skip(-1) after the
    // last record lands on the last live one.
    const std::int64_t from = m_current.value_or(std::numeric_limits<std::int64_t>::max());
    const std::optional<std::int64_t> back = recordBefore(from, -count);
    if (back) {
        m_current = back;
    } else {
        goFirst();  // moving back stops at the first record
    }
}

// Empty text when the file is closed, the cursor is after the last record, the name is unknown, or
// the current record has been marked deleted meanwhile (the deleted = 0 test); the stored bytes
// are fitted to the field's width on the way out too.
std::string ProfileStore::readField(std::string_view fieldName) const {
    const std::optional<int> position = fieldPosition(fieldName);
    if (!isOpen() || !m_current || !position) {
        return {};
    }
    SqliteStatement read(
        m_db, "SELECT " + fieldColumn(*position) + " FROM records WHERE seq = ?1 AND deleted = 0");
    read.bindInteger(1, *m_current);
    if (!read.nextRow()) {
        return {};
    }
    return fitToWidth(read.columnBytes(0), m_fields[static_cast<std::size_t>(*position - 1)].width);
}

// Searches from the current record itself (seq >= cursor), so a match there keeps the cursor where
// it is; callers goFirst beforehand to search the whole file. Without a match the cursor is
// unchanged.
bool ProfileStore::find(const FieldEquals& condition) {
    const std::optional<int> position = fieldPosition(condition.field);
    if (!isOpen() || !m_current || !position) {
        return false;
    }
    // Both sides are BLOBs: equal exactly when their bytes are.
    SqliteStatement search(m_db, "SELECT seq FROM records WHERE deleted = 0 AND seq >= ?1 AND " +
                                     fieldColumn(*position) + " = ?2 ORDER BY seq LIMIT 1");
    search.bindInteger(1, *m_current);
    search.bindBytes(2, condition.value);
    if (!search.nextRow()) {
        return false;
    }
    m_current = search.columnInteger(0);
    return true;
}

// Builds "?1, ?2, ..., ?n" so each fitted value binds to the column of its position: with 3 fields
// the statement is INSERT INTO records (f1, f2, f3) VALUES (?1, ?2, ?3).
bool ProfileStore::addRecord(const std::vector<std::string>& values) {
    if (!isOpen() || values.size() != m_fields.size()) {
        return false;
    }
    const int count = static_cast<int>(values.size());
    std::string parameters;
    for (int i = 1; i <= count; ++i) {
        parameters += (i > 1 ? ", ?" : "?") + std::to_string(i);
    }
    SqliteStatement insert(
        m_db, "INSERT INTO records (" + fieldColumnList(count) + ") VALUES (" + parameters + ")");
    const std::vector<std::string> fitted = fittedValues(values);
    for (int i = 1; i <= count; ++i) {
        insert.bindBytes(i, fitted[static_cast<std::size_t>(i - 1)]);
    }
    if (!insert.run()) {
        return false;
    }
    // seq is the INTEGER PRIMARY KEY and so the rowid, so the cursor moves onto the new record.
    m_current = sqlite3_last_insert_rowid(m_db);
    return true;
}

// The n values take parameters 1 to n and the seq takes n + 1; success needs exactly one changed
// row, so a record marked deleted meanwhile gives false.
bool ProfileStore::modifyRecord(const std::vector<std::string>& values) {
    if (!isOpen() || !m_current || values.size() != m_fields.size()) {
        return false;
    }
    const int count = static_cast<int>(values.size());
    std::string assignments;
    for (int i = 1; i <= count; ++i) {
        assignments += (i > 1 ? ", " : "") + fieldColumn(i) + " = ?" + std::to_string(i);
    }
    SqliteStatement update(m_db, "UPDATE records SET " + assignments + " WHERE seq = ?" +
                                     std::to_string(count + 1) + " AND deleted = 0");
    const std::vector<std::string> fitted = fittedValues(values);
    for (int i = 1; i <= count; ++i) {
        update.bindBytes(i, fitted[static_cast<std::size_t>(i - 1)]);
    }
    update.bindInteger(count + 1, *m_current);
    return update.run() && sqlite3_changes(m_db) == 1;
}

// Only marks the record and keeps the cursor on its seq; a record already marked changes no row
// and gives false.
bool ProfileStore::deleteRecord() {
    if (!isOpen() || !m_current) {
        return false;
    }
    SqliteStatement mark(m_db, "UPDATE records SET deleted = 1 WHERE seq = ?1 AND deleted = 0");
    mark.bindInteger(1, *m_current);
    return mark.run() && sqlite3_changes(m_db) == 1;
}

// Removes marked rows for good; AUTOINCREMENT keeps their seqs from being given to later records.
bool ProfileStore::purgeDeleted() {
    if (!isOpen()) {
        return false;
    }
    SqliteStatement purge(m_db, "DELETE FROM records WHERE deleted = 1");
    return purge.run();
}

}  // namespace lumaro::profiles
