#pragma once
// ProfileStore: the record file of server profiles ("ipsjk.edb") on SQLite, with pending field
// definitions for creating a file, the open/closed state of one file, and a current-record
// cursor with first, skip, read, find, add, modify, delete and purge.
//
// Records keep the order of their addition; deleting one keeps the order of the rest. Texts are
// GB18030 bytes, stored and compared byte for byte (no collation, no case folding, no
// trimming). A value longer than its field's width is stored cut after the last whole
// character that fits.
//
// Several store objects, in this process or in others, may have the same file open and read
// and write it at once: every operation is one SQLite statement, atomic, and waits up to the
// busy timeout for another writer; an operation that cannot get the file in that time fails.
// New files are readable and writable by their owner only (they hold passwords), and a file
// that is not a record file of this program is never written, replaced or deleted.
//
// Threads: one object is used from one thread at a time (the user-interface thread).
// Failures come back as false or the empty text, never as exceptions.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/field_definition.h"

struct sqlite3;

namespace lumaro::profiles {

// How other openers may share the file while this object has it open.
enum class Sharing {
    Shared,     // they may read and write too
    Exclusive,  // nobody else may open it until it is closed
};

// The condition of find(): the named field holds exactly these bytes.
struct FieldEquals {
    std::string field;
    std::string value;
};

class ProfileStore {
public:
    static constexpr std::string_view kFileName = "ipsjk.edb";
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    // `busyTimeout`: how long an operation waits while another opener writes the file.
    explicit ProfileStore(std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
    // Closes the file when it is still open.
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // Appends a definition to the pending list used by the next create().
    void addField(std::string name, FieldType type, int width);
    void addField(std::string name, int width) {
        addField(std::move(name), FieldType::Text, width);
    }
    const std::vector<FieldDefinition>& pendingFields() const { return m_pending; }

    // Creates a new, empty record file at `path` (GB18030) with the pending fields in order,
    // then empties the pending list whether or not that worked. False, creating nothing, when
    // the list is empty, a definition has no name or no width, or anything already exists at
    // the path (it is never replaced). The file appears whole or not at all.
    bool create(const std::string& path);

    // Opens the record file at `path` for the record operations; the cursor is then on the
    // first record. Closes a file this object had open before. False when the file is missing,
    // is not a record file, a password is given (the files carry none), or the sharing asked
    // for cannot be had. With `readOnly`, every write fails.
    bool open(const std::string& path, bool readOnly = false, Sharing sharing = Sharing::Shared,
              const std::string& password = {});
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // Adds a field after the open file's last one, kept in the file at once; every record holds
    // the empty text in it. False, changing nothing, when no file is open (or it is read-only),
    // the definition has no name or no width, or the file has a field of that name.
    bool appendField(std::string name, FieldType type, int width);

    // The field definitions of the open file, in order; empty while closed.
    const std::vector<FieldDefinition>& fields() const { return m_fields; }

    // --- Record operations. While no file is open they change nothing and fail.

    // Makes the first record current; on an empty file the cursor is after the last record.
    void goFirst();
    // True when the cursor is past the last record (and while no file is open).
    bool isAfterLast() const;
    // Moves the cursor forward by `count` records (back for a negative count, stopping at the
    // first); past the last record it is after the last.
    void skip(int count = 1);
    // The named field of the current record; empty when there is none or the name is unknown.
    std::string readField(std::string_view fieldName) const;
    // From the current record forward, in record order: the first record meeting the condition
    // becomes current and the result is true; otherwise the cursor stays and it is false.
    bool find(const FieldEquals& condition);

    // Appends a record holding one value per field, in field order; it becomes current.
    // False when the count of values differs from the count of fields or the write fails.
    bool addRecord(const std::vector<std::string>& values);
    // Overwrites every field of the current record in place. False when there is no current
    // record (also when another opener deleted it) or the write fails.
    bool modifyRecord(const std::vector<std::string>& values);
    // Marks the current record as deleted: from then on no operation sees it. False when there
    // is no current record or the write fails.
    bool deleteRecord();
    // Removes every marked record from the file; the others keep their order. The freed space
    // is overwritten, so a deleted password does not linger in the file.
    bool purgeDeleted();

private:
    std::optional<int> fieldPosition(std::string_view name) const;
    std::vector<std::string> fittedValues(const std::vector<std::string>& values) const;
    std::optional<std::int64_t> recordAfter(std::int64_t seq, int steps) const;
    std::optional<std::int64_t> recordBefore(std::int64_t seq, int steps) const;
    bool takeExclusiveLock();

    std::chrono::milliseconds m_busyTimeout;
    std::vector<FieldDefinition> m_pending;
    sqlite3* m_db = nullptr;
    std::vector<FieldDefinition> m_fields;
    // The current record's seq; nullopt: after the last record.
    std::optional<std::int64_t> m_current;
};

}  // namespace lumaro::profiles
