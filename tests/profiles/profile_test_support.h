#pragma once
// Helpers shared by the profile tests: a profile file with the five fields in a temporary
// directory, its records as plain values, and a raw SQLite connection that plays another
// program holding the file.
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "profiles/profile_fields.h"
#include "profiles/profile_store.h"

namespace lumaro::profiles::test {

using Profile = std::vector<std::string>;  // name, address, port, user, password

inline void defineProfileFields(ProfileStore& store) {
    for (const ProfileField& f : kProfileFields) {
        store.addField(f.name, FieldType::Text, f.width);
    }
}

// Creates the profile file at `path` holding `profiles` in this order.
inline bool writeProfileFile(const std::string& path, const std::vector<Profile>& profiles) {
    ProfileStore store;
    defineProfileFields(store);
    if (!store.create(path) || !store.open(path)) {
        return false;
    }
    for (const Profile& p : profiles) {
        if (!store.addRecord(p)) {
            return false;
        }
    }
    return true;
}

// Every record of the open store, read field by field, walking from the first.
inline std::vector<Profile> allProfiles(ProfileStore& store) {
    std::vector<Profile> out;
    for (store.goFirst(); !store.isAfterLast(); store.skip()) {
        Profile p;
        for (const ProfileField& f : kProfileFields) {
            p.push_back(store.readField(f.name));
        }
        out.push_back(p);
    }
    return out;
}

// The records of the profile file at `path`, read by a store of their own.
inline std::vector<Profile> profilesInFile(const std::string& path) {
    ProfileStore store;
    return store.open(path) ? allProfiles(store) : std::vector<Profile>{};
}

inline mode_t fileMode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Another program's connection to the same file, outside the store.
class RawConnection {
public:
    explicit RawConnection(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~RawConnection() { sqlite3_close(m_db); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool exec(const std::string& sql) {
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The first column of the first row, as text.
    std::string value(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr) {
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

}  // namespace lumaro::profiles::test
