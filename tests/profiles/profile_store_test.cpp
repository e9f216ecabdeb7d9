// The profile store on a real SQLite file: creating from pending definitions, opening and
// closing, the cursor, field widths, byte-exact finding, record order through deletes.
#include "profiles/profile_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "profiles/profile_test_support.h"
#include "support/temp_dir.h"

namespace lumaro::profiles {
namespace {

using test::allProfiles;
using test::defineProfileFields;
using test::Profile;

// Fixture for tests that work on an existing, empty profile file. `dir` is declared before `path`
// because members are initialized in declaration order and `path` is built from `dir`. SetUp
// writes the five-field file with no records, and the store starts closed.
class ProfileStoreTest : public ::testing::Test {
protected:
    // ASSERT_TRUE in SetUp stops the test before its body when the file cannot be written, so no
    // test runs against a missing file.
    void SetUp() override { ASSERT_TRUE(test::writeProfileFile(path, {})); }

    // Opens the store on the test file and adds these profiles.
    void openWith(const std::vector<Profile>& profiles) {
        // Opens read-write with the default sharing and appends the records in the order given.
        // The later tests rely on that order, because the store keeps records in the order they
        // were added.
        ASSERT_TRUE(store.open(path));
        for (const Profile& p : profiles) {
            ASSERT_TRUE(store.addRecord(p));
        }
    }
    // Collects the first value of each record, which is the name field. The walk goes through
    // allProfiles, so afterwards the cursor is left after the last record.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const Profile& p : allProfiles(store)) {
            out.push_back(p[0]);
        }
        return out;
    }

    lumaro::test::TempDir dir;
    std::string path = (dir.path() / "ipsjk.edb").string();
    ProfileStore store;
};

// Builds the five values in field order. Two calls with the same name and address compare equal,
// and the later comparisons of whole records depend on that.
Profile profile(const std::string& name, const std::string& address = "10.0.0.1") {
    return {name, address, "21", "user", "secret"};
}

// With no pending definitions, create fails and writes nothing. After a successful create the
// pending list is empty, so a second create with no new addField calls also fails. A create that
// fails because the file already exists empties the list as well.
TEST(ProfileStoreCreate, NeedsPendingFieldsAndEmptiesThemEvenWhenItFails) {
    lumaro::test::TempDir dir;
    const std::string path = (dir.path() / "ipsjk.edb").string();
    ProfileStore store;
    EXPECT_FALSE(store.create(path));
    EXPECT_FALSE(std::filesystem::exists(path));

    defineProfileFields(store);
    // The five pending definitions come from one addField per entry of kProfileFields.
    EXPECT_EQ(store.pendingFields().size(), 5u);
    EXPECT_TRUE(store.create(path));
    EXPECT_TRUE(store.pendingFields().empty());
    EXPECT_FALSE(store.create((dir.path() / "second.edb").string()));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "second.edb"));

    // A creation that fails (the file exists) empties the list too.
    defineProfileFields(store);
    EXPECT_FALSE(store.create(path));
    EXPECT_TRUE(store.pendingFields().empty());
}

// Create leaves the store closed, so it has to be opened to read the definitions back. They come
// back in definition order, all of type Text, with widths of 60, 20, 12, 26 and 20 bytes.
TEST(ProfileStoreCreate, FileHasTheFiveFieldsInOrderAndNoRecord) {
    lumaro::test::TempDir dir;
    const std::string path = (dir.path() / "ipsjk.edb").string();
    ProfileStore store;
    defineProfileFields(store);
    ASSERT_TRUE(store.create(path));
    EXPECT_FALSE(store.isOpen());
    ASSERT_TRUE(store.open(path));
    const std::vector<FieldDefinition> expected = {{"服务器名", FieldType::Text, 60},
                                                   {"IP", FieldType::Text, 20},
                                                   {"端口", FieldType::Text, 12},
                                                   {"用户名", FieldType::Text, 26},
                                                   {"密码", FieldType::Text, 20}};
    EXPECT_EQ(store.fields(), expected);
    store.goFirst();
    // On a store with no records, goFirst lands directly after the last record.
    EXPECT_TRUE(store.isAfterLast());
    // Only the file itself is left in the directory: no temporary file, no journal.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// The first create fails because one definition has an empty name. That failure empties the
// pending list, so the second create sees only ("a", 0), and it fails on the zero width.
TEST(ProfileStoreCreate, RefusesDefinitionsWithoutNameOrWidth) {
    lumaro::test::TempDir dir;
    const std::string path = (dir.path() / "bad.edb").string();
    ProfileStore store;
    store.addField("a", 10);
    store.addField("", 10);
    EXPECT_FALSE(store.create(path));
    store.addField("a", 0);
    EXPECT_FALSE(store.create(path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Opening a missing file fails and, unlike a plain SQLite open, does not create it. Opening with a
// password fails because these files have none.
TEST_F(ProfileStoreTest, OpenFlagFollowsOpenAndClose) {
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.open((dir.path() / "missing.edb").string()));
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.edb"));
    EXPECT_TRUE(store.open(path));
    EXPECT_TRUE(store.isOpen());
    store.close();
    EXPECT_FALSE(store.isOpen());
    store.close();  // closing a closed store does nothing
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.open(path, false, Sharing::Shared, "password"));  // the files carry none
}

// `holder` leaves scope while it still holds the file exclusively. The second store waits at most
// 50 ms for the file, so it succeeds only if the destructor has released it.
TEST_F(ProfileStoreTest, DestructionClosesTheFile) {
    {
        ProfileStore holder;
        ASSERT_TRUE(holder.open(path, false, Sharing::Exclusive));
    }
    ProfileStore other(std::chrono::milliseconds(50));
    EXPECT_TRUE(other.open(path, false, Sharing::Exclusive));
}

// While `store` holds the file exclusively, `other` gives up after its 50 ms wait. Once `store`
// closes, the same open succeeds.
TEST_F(ProfileStoreTest, ExclusiveSharingKeepsOthersOutUntilClosed) {
    ProfileStore other(std::chrono::milliseconds(50));
    ASSERT_TRUE(store.open(path, false, Sharing::Exclusive));
    EXPECT_FALSE(other.open(path));
    store.close();
    EXPECT_TRUE(other.open(path));
}

// Cursor trace over c, a, b: skip(2) from c lands on b, and skip(-1) lands on a. skip(-5) clamps
// at c. skip(3) from c passes a and b and ends after the last, where a read gives "". skip() with
// no argument stays there, and skip(-1) from after the last returns to b.
TEST_F(ProfileStoreTest, WalkVisitsEveryRecordOnceInOrderOfAddition) {
    openWith({profile("c"), profile("a"), profile("b")});
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "a", "b"}));

    store.goFirst();
    store.skip(2);
    EXPECT_EQ(store.readField("服务器名"), "b");
    store.skip(-1);
    EXPECT_EQ(store.readField("服务器名"), "a");
    store.skip(-5);  // moving back stops at the first record
    EXPECT_EQ(store.readField("服务器名"), "c");
    store.skip(3);
    EXPECT_TRUE(store.isAfterLast());
    EXPECT_EQ(store.readField("服务器名"), "");
    store.skip();  // stays after the last
    EXPECT_TRUE(store.isAfterLast());
    store.skip(-1);
    EXPECT_EQ(store.readField("服务器名"), "b");
}

// Widths count bytes, and a value is cut only at a whole character. Here "中" takes two bytes: 58 +
// 2 = 60 fits, while 59 + 2 = 61 drops the whole character and leaves 59. The four-byte character
// fits after 56 bytes and is dropped after 57. Seven copies of "用户" take 28 bytes, so the 26-byte
// user field keeps 13 characters.
TEST_F(ProfileStoreTest, ValuesAreKeptWithinTheirWidthsWithoutSplittingACharacter) {
    ASSERT_TRUE(store.open(path));
    const std::string four = "\x81\x30\x81\x30";  // one four-byte GB18030 character
    struct Case {
        const char* field;
        std::string value;
        std::string stored;
    };
    const Case cases[] = {
        {"服务器名", std::string(60, 'n'), std::string(60, 'n')},
        {"服务器名", std::string(61, 'n'), std::string(60, 'n')},
        {"服务器名", std::string(59, 'n') + "中", std::string(59, 'n')},
        {"服务器名", std::string(58, 'n') + "中", std::string(58, 'n') + "中"},
        {"服务器名", std::string(56, 'n') + four, std::string(56, 'n') + four},
        {"服务器名", std::string(57, 'n') + four, std::string(57, 'n')},
        {"服务器名", std::string(30, 'n') + std::string(10000, 'x'),
         std::string(30, 'n') + std::string(30, 'x')},
        {"IP", std::string(21, '1'), std::string(20, '1')},
        {"IP", std::string(19, '1') + "中", std::string(19, '1')},
        {"端口", std::string(12, '2'), std::string(12, '2')},
        {"端口", std::string(11, '2') + "中", std::string(11, '2')},
        {"用户名", std::string(26, 'u') + "u", std::string(26, 'u')},
        {"用户名", "用户用户用户用户用户用户用户", "用户用户用户用户用户用户用"},
        {"密码", std::string(20, 'p'), std::string(20, 'p')},
        {"密码", std::string(17, 'p') + four, std::string(17, 'p')},
    };
    for (const Case& c : cases) {
        // The trace names the field and the input length, so a failing row of the table can be
        // identified.
        SCOPED_TRACE(std::string(c.field) + " of " + std::to_string(c.value.size()) + " bytes");
        Profile p = profile("w", "h");
        // Starts from a valid five-value record and replaces only the value in the field named by
        // the case, found by its name in kProfileFields.
        for (std::size_t i = 0; i < kProfileFields.size(); ++i) {
            if (std::string(kProfileFields[i].name) == c.field) {
                p[i] = c.value;
            }
        }
        // addRecord leaves the new record as the current one, which is why readField here sees the
        // value just stored.
        ASSERT_TRUE(store.addRecord(p));
        EXPECT_EQ(store.readField(c.field), c.stored);
        // The same cut applies when a record is modified.
        ASSERT_TRUE(store.modifyRecord(p));
        EXPECT_EQ(store.readField(c.field), c.stored);
    }
}

// find compares the exact bytes, with no case folding, no trimming and no prefix match. `binary`
// is built with an explicit length, so its embedded NUL and high bytes take part in the
// comparison. The last case differs from it in a single byte, 0x80 against 0x81.
TEST_F(ProfileStoreTest, FindComparesNamesByteForByteFromTheCurrentRecord) {
    const std::string binary("bin\0\x01\xff\x80|", 8);
    openWith({profile("Home", "1"), profile("home", "2"), profile("home ", "3"),
              profile(binary, "4"), profile("", "5"), profile("home", "6")});
    struct Case {
        std::string name;
        std::string address;  // "" when it must not be found
    };
    const Case cases[] = {
        {"Home", "1"},
        {"home", "2"},
        {"home ", "3"},
        {binary, "4"},
        {"", "5"},
        {"HOME", ""},
        {" home", ""},
        {"home  ", ""},
        {"hom", ""},
        {binary.substr(0, 4), ""},
        {std::string("bin\0\x01\xff\x81|", 8), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name of " + std::to_string(c.name.size()) + " bytes: " + c.name);
        store.goFirst();
        // The search pairs a field name with a value, and it starts at the current record, which
        // goFirst reset to the first.
        const bool found = store.find({"服务器名", c.name});
        EXPECT_EQ(found, !c.address.empty());
        // Not found: the cursor stays on the first record.
        EXPECT_EQ(store.readField("IP"), found ? c.address : "1");
    }
    // Forward from the current record: past the first "home", the second one is found.
    store.goFirst();
    // find includes the current record and moves forward only. From the first record it stops on
    // "home" (address "2"). skip moves past it, and the next find reaches address "6". From after
    // the last record, "Home" (address "1") lies behind the cursor, so it is not found.
    ASSERT_TRUE(store.find({"服务器名", "home"}));
    store.skip();
    ASSERT_TRUE(store.find({"服务器名", "home"}));
    EXPECT_EQ(store.readField("IP"), "6");
    store.skip();
    EXPECT_FALSE(store.find({"服务器名", "Home"}));
    EXPECT_TRUE(store.isAfterLast());
    // An unknown field matches nothing and reads as empty.
    store.goFirst();
    // A field name that is not defined matches no record, and reading it returns "".
    EXPECT_FALSE(store.find({"名字", "Home"}));
    EXPECT_EQ(store.readField("名字"), "");
}

TEST_F(ProfileStoreTest, AFailedFindKeepsTheCursor) {
    openWith({profile("a", "1"), profile("b", "2")});
    store.goFirst();
    store.skip();
    EXPECT_FALSE(store.find({"服务器名", "missing"}));
    EXPECT_EQ(store.readField("IP"), "2");
}

// From the first record, find always stops on the earlier "dup". After the modify, that same
// record (now with address "changed") is the one found again, deleted and purged, so only the
// later "dup" survives after "x".
TEST_F(ProfileStoreTest, DuplicateNamesAlwaysReachTheFirst) {
    openWith({profile("x", "0"), profile("dup", "first"), profile("dup", "second")});
    store.goFirst();
    ASSERT_TRUE(store.find({"服务器名", "dup"}));
    EXPECT_EQ(store.readField("IP"), "first");
    ASSERT_TRUE(store.modifyRecord(profile("dup", "changed")));
    store.goFirst();
    ASSERT_TRUE(store.find({"服务器名", "dup"}));
    ASSERT_TRUE(store.deleteRecord());
    ASSERT_TRUE(store.purgeDeleted());
    EXPECT_EQ(allProfiles(store),
              (std::vector<Profile>{profile("x", "0"), profile("dup", "second")}));
}

// deleteRecord only marks the record, yet the walk and find already skip it before purgeDeleted
// runs. After the purge, a new record goes after all the others. The same holds when the record
// just removed was the last one, so "four" follows "three" once the file is reopened.
TEST_F(ProfileStoreTest, DeletingKeepsTheOrderOfTheRestAndNewRecordsGoLast) {
    openWith({profile("one"), profile("two"), profile("three")});
    store.goFirst();
    ASSERT_TRUE(store.find({"服务器名", "two"}));
    ASSERT_TRUE(store.deleteRecord());
    // A marked record is seen by nothing, even before the purge.
    EXPECT_EQ(names(), (std::vector<std::string>{"one", "three"}));
    store.goFirst();
    EXPECT_FALSE(store.find({"服务器名", "two"}));
    ASSERT_TRUE(store.purgeDeleted());
    ASSERT_TRUE(store.addRecord(profile("two")));
    // The last record deleted: its place is never reused by the next addition.
    store.goFirst();
    ASSERT_TRUE(store.find({"服务器名", "two"}));
    ASSERT_TRUE(store.deleteRecord());
    ASSERT_TRUE(store.purgeDeleted());
    ASSERT_TRUE(store.addRecord(profile("four")));
    store.close();
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(names(), (std::vector<std::string>{"one", "three", "four"}));
}

// modifyRecord replaces all five values of the current record and keeps its position between "a"
// and "c". An empty port is accepted.
TEST_F(ProfileStoreTest, ModifyRewritesInPlace) {
    openWith({profile("a"), profile("b"), profile("c")});
    store.goFirst();
    ASSERT_TRUE(store.find({"服务器名", "b"}));
    ASSERT_TRUE(store.modifyRecord({"B", "host", "", "新用户", "pw"}));
    EXPECT_EQ(
        allProfiles(store),
        (std::vector<Profile>{profile("a"), {"B", "host", "", "新用户", "pw"}, profile("c")}));
}

// Values containing quotes, SQL fragments, "|" separators, a NUL byte and non-ASCII text come back
// unchanged after a close and a reopen. Each can be found by its name, and a string shaped like an
// injection finds nothing.
TEST_F(ProfileStoreTest, HostileValuesAreStoredAsTheyAre) {
    const std::vector<Profile> hostile = {
        {"'; DROP TABLE records; --", "a|b|c", "\"21\"", "user'--", "p\"w'|"},
        {"x\") OR 1=1 --", "%_*?", "0x15", "\\\\", std::string("\0\x01\xfe\xff", 4)},
        {"中|文", "主机", "二一", "用户", "密码"},
    };
    openWith(hostile);
    store.close();
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(allProfiles(store), hostile);
    for (const Profile& p : hostile) {
        store.goFirst();
        EXPECT_TRUE(store.find({"服务器名", p[0]}));
        EXPECT_EQ(store.readField("密码"), p[4]);
    }
    store.goFirst();
    EXPECT_FALSE(store.find({"服务器名", "' OR '1'='1"}));
}

// A record needs exactly one value per field, so four or six values fail. A modify with a single
// value fails and leaves the one stored record unchanged.
TEST_F(ProfileStoreTest, AddNeedsOneValuePerField) {
    ASSERT_TRUE(store.open(path));
    EXPECT_FALSE(store.addRecord({"a", "b", "c", "d"}));
    EXPECT_FALSE(store.addRecord({"a", "b", "c", "d", "e", "f"}));
    ASSERT_TRUE(store.addRecord(profile("a")));
    EXPECT_FALSE(store.modifyRecord({"a"}));
    EXPECT_EQ(allProfiles(store), (std::vector<Profile>{profile("a")}));
}

// After close, the cursor reports after the last record and reads return "". Every write fails,
// and a separate store confirms that the file still holds "a" alone.
TEST_F(ProfileStoreTest, RecordOperationsOnAClosedStoreChangeNothing) {
    openWith({profile("a")});
    store.close();
    store.goFirst();
    store.skip();
    EXPECT_TRUE(store.isAfterLast());
    EXPECT_EQ(store.readField("服务器名"), "");
    EXPECT_FALSE(store.find({"服务器名", "a"}));
    EXPECT_FALSE(store.addRecord(profile("b")));
    EXPECT_FALSE(store.modifyRecord(profile("b")));
    EXPECT_FALSE(store.deleteRecord());
    EXPECT_FALSE(store.purgeDeleted());
    EXPECT_EQ(test::profilesInFile(path), (std::vector<Profile>{profile("a")}));
}

// With the cursor after the last record there is no current record, so modify and delete both
// fail.
TEST_F(ProfileStoreTest, WithoutACurrentRecordModifyAndDeleteFail) {
    openWith({profile("a")});
    store.goFirst();
    store.skip();
    ASSERT_TRUE(store.isAfterLast());
    EXPECT_FALSE(store.modifyRecord(profile("b")));
    EXPECT_FALSE(store.deleteRecord());
    EXPECT_EQ(allProfiles(store), (std::vector<Profile>{profile("a")}));
}

// The second argument opens the file read-only. Reading works, but every write fails, and the file
// checked by another store is unchanged.
TEST_F(ProfileStoreTest, ReadOnlyOpeningReadsButNeverWrites) {
    openWith({profile("a")});
    store.close();
    ASSERT_TRUE(store.open(path, true));
    EXPECT_EQ(allProfiles(store), (std::vector<Profile>{profile("a")}));
    EXPECT_FALSE(store.addRecord(profile("b")));
    store.goFirst();
    EXPECT_FALSE(store.modifyRecord(profile("c")));
    EXPECT_FALSE(store.deleteRecord());
    EXPECT_EQ(test::profilesInFile(path), (std::vector<Profile>{profile("a")}));
}

// A separate store instance opening the same file sees both records, in the order they were added.
TEST_F(ProfileStoreTest, ClosingAndOpeningAgainShowsWhatWasSaved) {
    openWith({profile("a"), profile("b")});
    store.close();
    ProfileStore later;
    ASSERT_TRUE(later.open(path));
    EXPECT_EQ(allProfiles(later), (std::vector<Profile>{profile("a"), profile("b")}));
}

}  // namespace
}  // namespace lumaro::profiles
