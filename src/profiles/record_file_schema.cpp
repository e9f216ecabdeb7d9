#include "profiles/record_file_schema.h"

#include "profiles/sqlite_statement.h"

namespace lumaro::profiles {
namespace {

// "LmPr": marks a database as a record file of this program.
constexpr int kApplicationId = 0x4C6D5072;
// Stored as user_version; readRecordFileSchema refuses a file whose user_version differs in either
// direction.
constexpr int kFormatVersion = 1;

// Only text fields with a non-empty name and a positive width pass, both when writing and when
// reading back.
bool validDefinition(const FieldDefinition& f) {
    return !f.name.empty() && f.type == FieldType::Text && f.width > 0;
}

bool createTables(sqlite3* db, const std::vector<FieldDefinition>& fields) {
    const std::string pragmas = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                                "; PRAGMA user_version = " + std::to_string(kFormatVersion) + ";";
    std::string records =
        "CREATE TABLE records (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
        "deleted INTEGER NOT NULL DEFAULT 0";
    // Each field column defaults to the empty BLOB x'', so a record written without a value for it
    // reads as empty text.
    for (int position = 1; position <= static_cast<int>(fields.size()); ++position) {
        records += ", " + fieldColumn(position) + " BLOB NOT NULL DEFAULT x''";
    }
    records += ");";
    return executeSql(db, pragmas.c_str()) &&
           executeSql(db,
                      "CREATE TABLE fields (position INTEGER PRIMARY KEY, name BLOB NOT NULL, "
                      "type INTEGER NOT NULL, width INTEGER NOT NULL);") &&
           executeSql(db, records.c_str());
}

// The definitions as rows of "fields", the first at position `first`.
bool insertDefinitions(sqlite3* db, const std::vector<FieldDefinition>& fields, int first = 1) {
    // A failed insert returns false at once, leaving the caller to roll back the whole
    // transaction.
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const FieldDefinition& f = fields[static_cast<std::size_t>(i)];
        SqliteStatement insert(db, "INSERT INTO fields VALUES (?1, ?2, ?3, ?4)");
        insert.bindInteger(1, first + i);
        insert.bindBytes(2, f.name);
        insert.bindInteger(3, static_cast<int>(f.type));
        insert.bindInteger(4, f.width);
        if (!insert.run()) {
            return false;
        }
    }
    return true;
}

std::optional<std::int64_t> pragmaValue(sqlite3* db, const char* sql) {
    SqliteStatement pragma(db, sql);
    if (!pragma.nextRow()) {
        return std::nullopt;
    }
    return pragma.columnInteger(0);
}

// SQLite's check of the file's structure; a damaged file is refused before anything writes to it.
bool structureIntact(sqlite3* db) {
    SqliteStatement check(db, "PRAGMA quick_check");
    // An intact file yields exactly one row, "ok"; any other text, a second row, or a step ending
    // in error counts as damage.
    return check.nextRow() && check.columnBytes(0) == "ok" && !check.nextRow() && check.done();
}

}  // namespace

std::string fieldColumn(int position) {
    return "f" + std::to_string(position);
}

std::string fieldColumnList(int count) {
    std::string list;
    for (int position = 1; position <= count; ++position) {
        list += (position > 1 ? ", " : "") + fieldColumn(position);
    }
    return list;
}

bool writeRecordFileSchema(sqlite3* db, const std::vector<FieldDefinition>& fields) {
    for (const FieldDefinition& f : fields) {
        if (!validDefinition(f)) {
            return false;
        }
    }
    // An empty list is refused before the transaction opens, as readRecordFileSchema would refuse
    // a file without fields.
    if (fields.empty() || !executeSql(db, "BEGIN IMMEDIATE;")) {
        return false;
    }
    // The steps short-circuit: the first one that fails skips the rest and leads to the ROLLBACK.
    if (createTables(db, fields) && insertDefinitions(db, fields) && executeSql(db, "COMMIT;")) {
        return true;
    }
    executeSql(db, "ROLLBACK;");
    return false;
}

bool appendRecordFileField(sqlite3* db, const std::vector<FieldDefinition>& existing,
                           const FieldDefinition& field) {
    // Names compare byte for byte; a duplicate is refused before the transaction opens, so nothing
    // changes.
    for (const FieldDefinition& f : existing) {
        if (f.name == field.name) {
            return false;
        }
    }
    if (!validDefinition(field) || !executeSql(db, "BEGIN IMMEDIATE;")) {
        return false;
    }
    // The new field takes the next position: after 5 existing fields it gets column f6 and
    // definition row 6, so `existing` must be the file's full current list.
    const int position = static_cast<int>(existing.size()) + 1;
    const std::string column =
        "ALTER TABLE records ADD COLUMN " + fieldColumn(position) + " BLOB NOT NULL DEFAULT x'';";
    if (executeSql(db, column.c_str()) && insertDefinitions(db, {field}, position) &&
        executeSql(db, "COMMIT;")) {
        return true;
    }
    executeSql(db, "ROLLBACK;");
    return false;
}

std::optional<std::vector<FieldDefinition>> readRecordFileSchema(sqlite3* db) {
    if (pragmaValue(db, "PRAGMA application_id") != kApplicationId ||
        pragmaValue(db, "PRAGMA user_version") != kFormatVersion || !structureIntact(db)) {
        return std::nullopt;
    }
    std::vector<FieldDefinition> fields;
    SqliteStatement select(db, "SELECT position, name, type, width FROM fields ORDER BY position");
    while (select.nextRow()) {
        FieldDefinition f{select.columnBytes(1), static_cast<FieldType>(select.columnInteger(2)),
                          static_cast<int>(select.columnInteger(3))};
        // Positions run 1, 2, 3, ... without a gap, as the column names depend on them.
        if (select.columnInteger(0) != static_cast<std::int64_t>(fields.size()) + 1 ||
            !validDefinition(f)) {
            return std::nullopt;
        }
        fields.push_back(std::move(f));
    }
    // done() is false when stepping ended in an error rather than after the last row.
    if (!select.done() || fields.empty()) {
        return std::nullopt;
    }
    // Every field has its column.
    SqliteStatement probe(db, "SELECT seq, deleted, " +
                                  fieldColumnList(static_cast<int>(fields.size())) +
                                  " FROM records LIMIT 0");
    // LIMIT 0 returns no rows, but the statement fails when a named column is missing, for example
    // f4 when the fields table lists four fields.
    if (!probe.run()) {
        return std::nullopt;
    }
    return fields;
}

}  // namespace lumaro::profiles
