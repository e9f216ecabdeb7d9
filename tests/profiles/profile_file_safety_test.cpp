// The profile file is safe to share and to keep: private modes, two openers and two processes
// at once, a writer that cannot get the file, and damaged or foreign files left untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "profiles/child_process.h"
#include "profiles/profile_store.h"
#include "profiles/profile_test_support.h"
#include "support/temp_dir.h"

namespace lumaro::profiles {
namespace {

using test::allProfiles;
using test::Profile;

// Every test profile has the same port, user and password, so two profiles differ only in name and
// address; element 0 is the name that namesOf reads.
Profile profile(const std::string& name, const std::string& address = "10.0.0.1") {
    return {name, address, "21", "user", "secret"};
}

// Collects the first field of each profile, the server name, in the given order.
std::vector<std::string> namesOf(const std::vector<Profile>& profiles) {
    std::vector<std::string> names;
    for (const Profile& p : profiles) {
        names.push_back(p[0]);
    }
    return names;
}

class ProfileFileSafety : public ::testing::Test {
protected:
    lumaro::test::TempDir dir;
    // The file lives in a fresh temporary directory, so each test starts with no file at this
    // path.
    std::string path = (dir.path() / "ipsjk.edb").string();
};

TEST_F(ProfileFileSafety, FileAndItsJournalAreReadableByTheOwnerOnly) {
    // Three umasks, from none to all group and other bits; the file must be 0600 under each.
    for (const mode_t mask : {000, 022, 077}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        std::filesystem::remove(path);
        // The umask applies only around creation and the raw write and is restored before the
        // store writes, so the later check shows that a write keeps the mode.
        const mode_t saved = ::umask(mask);
        const bool created = test::writeProfileFile(path, {profile("a")});
        ASSERT_TRUE(created);
        EXPECT_EQ(test::fileMode(path), 0600);
        // While a write is under way the rollback journal beside the file holds old pages.
        test::RawConnection other(path);
        // BEGIN IMMEDIATE takes the write lock and the DELETE makes SQLite copy old pages into the
        // rollback journal, so the journal exists to be checked; ROLLBACK leaves the records
        // unchanged.
        ASSERT_TRUE(other.exec("BEGIN IMMEDIATE; DELETE FROM records;"));
        EXPECT_EQ(test::fileMode(path + "-journal"), 0600);
        ASSERT_TRUE(other.exec("ROLLBACK;"));
        ::umask(saved);
        // A write keeps the mode.
        ProfileStore store;
        ASSERT_TRUE(store.open(path));
        ASSERT_TRUE(store.addRecord(profile("b")));
        EXPECT_EQ(test::fileMode(path), 0600);
    }
}

TEST_F(ProfileFileSafety, TwoStoresOnOneFileSeeEachOthersChanges) {
    ASSERT_TRUE(test::writeProfileFile(path, {profile("a"), profile("b")}));
    ProfileStore first;
    ProfileStore second;
    ASSERT_TRUE(first.open(path));
    ASSERT_TRUE(second.open(path));

    // A record added through one store shows up in a full read through the other, so neither works
    // from a stale copy.
    ASSERT_TRUE(first.addRecord(profile("c")));
    EXPECT_EQ(namesOf(allProfiles(second)), (std::vector<std::string>{"a", "b", "c"}));

    // The second deletes the record the first stands on: the first can no longer change it
    // and its walk goes on past it.
    first.goFirst();
    ASSERT_TRUE(first.find({"服务器名", "b"}));
    second.goFirst();
    ASSERT_TRUE(second.find({"服务器名", "b"}));
    ASSERT_TRUE(second.deleteRecord());
    ASSERT_TRUE(second.purgeDeleted());
    // After the purge the first store's current record is gone: its field reads empty, and a
    // change or delete on it fails instead of touching another record.
    EXPECT_EQ(first.readField("服务器名"), "");
    EXPECT_FALSE(first.modifyRecord(profile("b", "changed")));
    EXPECT_FALSE(first.deleteRecord());
    // skip() from the vanished record lands on "c", the next record that still exists.
    first.skip();
    EXPECT_EQ(first.readField("服务器名"), "c");

    ASSERT_TRUE(second.addRecord(profile("d")));
    ASSERT_TRUE(first.addRecord(profile("e")));
    EXPECT_EQ(namesOf(allProfiles(first)), (std::vector<std::string>{"a", "c", "d", "e"}));
    // Both stores read the same records in the same order, including the adds made through each.
    EXPECT_EQ(allProfiles(first), allProfiles(second));
}

TEST_F(ProfileFileSafety, WritesThatCannotGetTheFileFailAndReadsGoOn) {
    ASSERT_TRUE(test::writeProfileFile(path, {profile("a")}));
    // A 20 millisecond wait for the lock makes the blocked writes below fail quickly.
    ProfileStore store(std::chrono::milliseconds(20));
    ASSERT_TRUE(store.open(path));
    test::RawConnection other(path);
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE;"));  // another program is writing

    // Reads still work while another connection holds the write lock.
    EXPECT_EQ(namesOf(allProfiles(store)), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(store.addRecord(profile("b")));
    store.goFirst();
    EXPECT_FALSE(store.modifyRecord(profile("a", "changed")));
    EXPECT_FALSE(store.deleteRecord());
    EXPECT_FALSE(store.purgeDeleted());

    ASSERT_TRUE(other.exec("COMMIT;"));
    store.goFirst();
    // Once the other connection commits, the same store can write again without being reopened.
    EXPECT_TRUE(store.modifyRecord(profile("a", "changed")));
    EXPECT_TRUE(store.addRecord(profile("b")));
    EXPECT_EQ(allProfiles(store), (std::vector<Profile>{profile("a", "changed"), profile("b")}));
}

TEST_F(ProfileFileSafety, TwoProcessesAddingAtOnceLoseNothing) {
    // An empty profile file is made first, so both processes only open it and neither creates it.
    ASSERT_TRUE(test::writeProfileFile(path, {}));
    constexpr int kEach = 150;
    const std::string file = path;
    // Forked before this process opens the file: the child has connections of its own only.
    test::ChildProcess child([file] {
        // A one-minute lock wait lets each process wait out the other's writes instead of failing.
        ProfileStore store(std::chrono::minutes(1));
        if (!store.open(file)) {
            return std::string("open failed");
        }
        for (int i = 0; i < kEach; ++i) {
            if (!store.addRecord(profile("child-" + std::to_string(i)))) {
                return "add failed at " + std::to_string(i);
            }
        }
        return std::string("ok");
    });
    ProfileStore store(std::chrono::minutes(1));
    ASSERT_TRUE(store.open(path));
    // The child's body starts here, so both loops of 150 adds run at the same time.
    child.release();
    for (int i = 0; i < kEach; ++i) {
        ASSERT_TRUE(store.addRecord(profile("parent-" + std::to_string(i))));
    }
    ASSERT_EQ(child.wait(), "ok");

    // Every profile is there once, and each writer's profiles keep their order.
    std::vector<std::string> fromChild;
    std::vector<std::string> fromParent;
    // Names are split by prefix while keeping file order, so the order of each writer's adds can
    // be checked on its own.
    for (const std::string& name : namesOf(allProfiles(store))) {
        (name.rfind("child-", 0) == 0 ? fromChild : fromParent).push_back(name);
    }
    ASSERT_EQ(fromChild.size(), static_cast<std::size_t>(kEach));
    ASSERT_EQ(fromParent.size(), static_cast<std::size_t>(kEach));
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(fromChild[static_cast<std::size_t>(i)], "child-" + std::to_string(i));
        EXPECT_EQ(fromParent[static_cast<std::size_t>(i)], "parent-" + std::to_string(i));
    }
    store.close();
    test::RawConnection check(path);
    // SQLite's integrity_check returns the single text "ok" when it finds no damage.
    EXPECT_EQ(check.value("PRAGMA integrity_check"), "ok");
}

TEST_F(ProfileFileSafety, ProcessesCreatingTheFileAtOnceMakeOneFileThatAllOpen) {
    const std::string file = path;
    std::vector<std::unique_ptr<test::ChildProcess>> children;
    // Four children race to create one file; each defines the fields, calls create, then opens and
    // adds one profile, and reports whether its create succeeded.
    for (int i = 0; i < 4; ++i) {
        children.push_back(std::make_unique<test::ChildProcess>([file, i] {
            ProfileStore store(std::chrono::minutes(1));
            test::defineProfileFields(store);
            const bool created = store.create(file);
            if (!store.open(file) || !store.addRecord(profile("p" + std::to_string(i)))) {
                return std::string("open or add failed");
            }
            return std::string(created ? "created" : "opened");
        }));
    }
    for (auto& c : children) {
        c->release();
    }
    std::multiset<std::string> results;
    for (auto& c : children) {
        results.insert(c->wait());
    }
    // Exactly one create may succeed; the other three must find the file and open it.
    EXPECT_EQ(results.count("created"), 1u);
    EXPECT_EQ(results.count("opened"), 3u);
    const std::vector<std::string> names = namesOf(test::profilesInFile(path));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"p0", "p1", "p2", "p3"}));
    // Only the profile file may remain in the directory, with no journal or other file left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Files that are not record files of this program, made by `make` at the path.
struct ForeignFile {
    // Label shown in the trace when a case fails.
    const char* kind;
    std::function<void(const std::string& path)> make;
};

// Runs arbitrary SQL through a raw SQLite connection; the result of exec is ignored.
void sqliteFile(const std::string& path, const std::string& sql) {
    test::RawConnection db(path);
    db.exec(sql);
}

// A valid profile file of many records with bytes from `offset` on replaced or cut away.
void damagedProfileFile(const std::string& path, std::size_t keep, bool garbageAfter) {
    std::vector<Profile> many;
    // 400 records with 50-character names make the file larger than the cut points used below,
    // 4096 and 4 * 4096 bytes.
    for (int i = 0; i < 400; ++i) {
        many.push_back(
            profile(std::string(50, static_cast<char>('a' + i % 26)) + std::to_string(i)));
    }
    test::writeProfileFile(path, many);
    std::string bytes = lumaro::test::readFile(path);
    const std::size_t size = bytes.size();
    // Keeps the first keep bytes; with garbageAfter, patternBytes for the cut length is appended
    // in place of what was cut.
    bytes.resize(keep);
    if (garbageAfter) {
        bytes += lumaro::test::patternBytes(size - keep, 7);
    }
    lumaro::test::writeFile(path, bytes);
}

// Each entry makes one kind of file the store must refuse: not SQLite at all, another SQLite
// database, tables shaped like the store's without its mark, a marked file without records, or a
// real profile file cut or overwritten after the first or fourth page.
const ForeignFile kForeignFiles[] = {
    {"text",
     [](const std::string& p) { lumaro::test::writeFile(p, "这不是数据库 not a database\n"); }},
    {"empty", [](const std::string& p) { lumaro::test::writeFile(p, ""); }},
    {"random bytes",
     [](const std::string& p) { lumaro::test::writeFile(p, lumaro::test::patternBytes(8192, 3)); }},
    {"another database",
     [](const std::string& p) {
         sqliteFile(p, "CREATE TABLE other (x); INSERT INTO other VALUES (1);");
     }},
    {"look-alike tables without the mark",
     [](const std::string& p) {
         // Same table names as a profile file but without the mark, so the store must not accept a
         // file on its shape alone.
         sqliteFile(p,
                    "CREATE TABLE fields (position INTEGER PRIMARY KEY, name BLOB, type INTEGER, "
                    "width INTEGER); CREATE TABLE records (seq INTEGER PRIMARY KEY, deleted, f1);"
                    "INSERT INTO fields VALUES (1, x'41', 1, 60);");
     }},
    {"marked file without the records table",
     [](const std::string& p) {
         // Starts from a real profile file, so only the dropped records table makes it unusable.
         test::writeProfileFile(p, {});
         sqliteFile(p, "DROP TABLE records;");
     }},
    {"cut after the first page", [](const std::string& p) { damagedProfileFile(p, 4096, false); }},
    {"pages overwritten", [](const std::string& p) { damagedProfileFile(p, 4096, true); }},
    {"record pages overwritten",
     [](const std::string& p) { damagedProfileFile(p, 4 * 4096, true); }},
    {"record pages cut away", [](const std::string& p) { damagedProfileFile(p, 4 * 4096, false); }},
};

TEST_F(ProfileFileSafety, DamagedOrForeignFilesAreRefusedAndNeverWritten) {
    for (const ForeignFile& f : kForeignFiles) {
        SCOPED_TRACE(f.kind);
        std::filesystem::remove(path);
        f.make(path);
        // The bytes before any store touches the file, compared at the end to show that nothing
        // was written.
        const std::string before = lumaro::test::readFile(path);

        ProfileStore store;
        // open fails and leaves the store closed, so the addRecord after it must fail too.
        EXPECT_FALSE(store.open(path));
        EXPECT_FALSE(store.isOpen());
        EXPECT_FALSE(store.addRecord(profile("x")));
        // Fields are defined so that create can only refuse because of the file already at the
        // path.
        test::defineProfileFields(store);
        EXPECT_FALSE(store.create(path));

        EXPECT_EQ(lumaro::test::readFile(path), before);
        // No journal means that no write transaction was begun on the file.
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
}

}  // namespace
}  // namespace lumaro::profiles
