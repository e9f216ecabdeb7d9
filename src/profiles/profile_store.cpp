// ProfileStore: pending definitions, creating, opening and closing the record file.
#include "profiles/profile_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <utility>

#include "platform/text/encoding.h"
#include "profiles/private_file.h"
#include "profiles/record_file_schema.h"
#include "profiles/sqlite_statement.h"

namespace lumaro::profiles {
namespace {

// A name beside `target` that no other creation, in this process or another, is using.
std::string temporaryNameBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// Builds the tables of an empty record file in the (empty, private) file at `nativePath`.
bool buildEmptyRecordFile(const std::string& nativePath,
                          const std::vector<FieldDefinition>& fields) {
    sqlite3* db = nullptr;
    const bool opened =
        sqlite3_open_v2(nativePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const bool built = opened && writeRecordFileSchema(db, fields);
    return sqlite3_close(db) == SQLITE_OK && built;
}

}  // namespace

ProfileStore::ProfileStore(std::chrono::milliseconds busyTimeout) : m_busyTimeout(busyTimeout) {}

ProfileStore::~ProfileStore() {
    close();
}

void ProfileStore::addField(std::string name, FieldType type, int width) {
    m_pending.push_back(FieldDefinition{std::move(name), type, width});
}

bool ProfileStore::create(const std::string& path) {
    const std::vector<FieldDefinition> fields = std::exchange(m_pending, {});
    if (fields.empty()) {
        return false;
    }
    const std::string target = text::toUtf8(path);
    if (pathExists(target)) {
        return false;
    }
    // Built under a private temporary name and then put in place whole, so that another
    // process never opens a half-built file, and an existing file is never replaced.
    const std::string temporary = temporaryNameBeside(target);
    if (!createPrivateFile(temporary)) {
        return false;
    }
    if (!buildEmptyRecordFile(temporary, fields)) {
        ::unlink(temporary.c_str());
        ::unlink((temporary + "-journal").c_str());
        return false;
    }
    return moveIntoPlaceWithoutReplacing(temporary, target);
}

bool ProfileStore::open(const std::string& path, bool readOnly, Sharing sharing,
                        const std::string& password) {
    close();
    if (!password.empty()) {
        return false;
    }
    // Never SQLITE_OPEN_CREATE: a missing file stays missing.
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(text::toUtf8(path).c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, static_cast<int>(m_busyTimeout.count()));
    // Deleted records are overwritten in the file, so a deleted password does not linger.
    executeSql(db, "PRAGMA secure_delete = ON;");
    std::optional<std::vector<FieldDefinition>> fields = readRecordFileSchema(db);
    m_db = db;
    if (!fields || (sharing == Sharing::Exclusive && !takeExclusiveLock())) {
        close();
        return false;
    }
    m_fields = std::move(*fields);
    goFirst();
    return true;
}

bool ProfileStore::appendField(std::string name, FieldType type, int width) {
    FieldDefinition field{std::move(name), type, width};
    if (!isOpen() || !appendRecordFileField(m_db, m_fields, field)) {
        return false;
    }
    m_fields.push_back(std::move(field));
    return true;
}

bool ProfileStore::takeExclusiveLock() {
    // In exclusive locking mode a connection keeps the locks it takes until it closes; an empty
    // exclusive transaction takes the strongest one.
    if (!executeSql(m_db, "PRAGMA locking_mode = EXCLUSIVE;")) {
        return false;
    }
    if (executeSql(m_db, "BEGIN EXCLUSIVE;") && executeSql(m_db, "COMMIT;")) {
        return true;
    }
    executeSql(m_db, "ROLLBACK;");
    return false;
}

void ProfileStore::close() {
    if (m_db == nullptr) {
        return;
    }
    // Every statement is finalized when its operation ends, so the file is closed at once.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_fields.clear();
    m_current.reset();
}

}  // namespace lumaro::profiles
