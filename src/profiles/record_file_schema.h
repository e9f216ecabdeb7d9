#pragma once
// How a record file lies in SQLite. The field definitions are rows of the table "fields"
// (names as BLOBs, so any GB18030 name is kept byte for byte); the records are rows of the
// table "records", one BLOB column per field named f1, f2, ... by position, a "seq" that grows
// with every addition and is never reused (the record order), and a deletion mark. The file
// carries an application id, so a database of any other program is never taken for one.
#include <optional>
#include <string>
#include <vector>

#include "profiles/field_definition.h"

struct sqlite3;

namespace lumaro::profiles {

// Column name of the field at `position` (1-based): "f1", "f2", ...
std::string fieldColumn(int position);

// The comma-separated field columns "f1, f2, ..." of `count` fields.
std::string fieldColumnList(int count);

// Writes the tables of an empty record file with these fields, in one transaction.
bool writeRecordFileSchema(sqlite3* db, const std::vector<FieldDefinition>& fields);

// Adds `field` after the file's `existing` fields, in one transaction: every record holds the
// empty text in it. False, changing nothing, when the definition is not valid, a field of that
// name exists, or the write fails.
bool appendRecordFileField(sqlite3* db, const std::vector<FieldDefinition>& existing,
                           const FieldDefinition& field);

// The field definitions of the record file open on `db`, in order; nullopt when the file is
// not one (not a database, a database of something else, tables missing, or a damaged file).
std::optional<std::vector<FieldDefinition>> readRecordFileSchema(sqlite3* db);

}  // namespace lumaro::profiles
