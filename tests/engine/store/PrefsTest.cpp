// The preferences store: typed round trips, persistence, sharing with other connections,
// recovery from files that are not ours, and what a killed writer leaves behind.
#include "engine/store/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <locale>
#include <random>
#include <thread>
#include <variant>

#include "engine/core/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// A file that is not there reads as an empty string, which the bad-file test uses for stores that
// have no -wal beside them.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The directory must exist already, since a stream creates files but
// not directories.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A raw connection, for setting up files and checking them behind the store's back.
class RawDb {
public:
    explicit RawDb(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &_db), SQLITE_OK);
        // Statements that meet another connection's lock wait up to five seconds instead of
        // failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(_db, 5000);
    }
    // Closing in the destructor lets a test write RawDb(File()).Exec(...) as one statement: the
    // connection is gone before the next line runs.
    ~RawDb() { sqlite3_close(_db); }
    sqlite3* get() { return _db; }
    // A failed ASSERT returns from this method only; the test that called it is marked as failed
    // but goes on.
    void Exec(const std::string& sql) {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
    }
    // First column of every row, as text.
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(_db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(_db);
        // A failed prepare leaves s null: the loop is skipped, the result is empty, and
        // sqlite3_finalize accepts the null.
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            // The text belongs to the statement and lasts only until the next step, so it is
            // copied here. An SQL NULL becomes an empty string.
            out.emplace_back(t ? t : "");
        }
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3* _db = nullptr;
};

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised names hold a '/'
        // The process id and the test's name keep tests that run side by side out of each other's
        // files. The directory is only cleared, not created: most tests leave that to
        // PrefsStore::Open, and those that write files first create it themselves.
        _dir = fs::temp_directory_path() / ("liftload-prefs-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(_dir);
    }
    void TearDown() override {
        // The store in use is state shared by the whole process; the facade's test begins by
        // expecting that there is none.
        Prefs::Use(nullptr);
        std::error_code ec;
        // Gives the owner full rights again so that the removal can work. The error_code forms do
        // not throw when the directory was never made.
        fs::permissions(_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(_dir, ec);
    }
    fs::path File() const { return _dir / "prefs.sqlite"; }
    // Lists the databases that were moved aside, without their -wal and -shm companions, so the
    // size counts stores and not files. The directory must exist, and the order of the result is
    // not fixed.
    std::vector<fs::path> BadFiles() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(_dir))
            if (e.path().filename().string().starts_with("prefs.sqlite.bad-") &&
                !e.path().string().ends_with("-wal") && !e.path().string().ends_with("-shm"))
                out.push_back(e.path());
        return out;
    }
    fs::path _dir;
};

using Value = std::variant<int, float, std::string>;

// One case: what is set under key, and the kind and text that Rows() must then report for it.
struct RoundTrip {
    std::string key;
    Value value;
    std::string kind;
    std::string text;  // as Rows() writes it
};

// The alternative held by the variant picks the typed setter, so one table of cases can cover the
// three kinds.
void Set(PrefsStore& s, const std::string& key, const Value& v) {
    std::visit([&](auto& x) {
        using T = std::decay_t<decltype(x)>;
        // T has the const and the reference stripped; compared with decltype(x) itself, none of
        // these tests would match and an int would end up in SetString.
        if constexpr (std::is_same_v<T, int>) s.SetInt(key, x);
        else if constexpr (std::is_same_v<T, float>) s.SetFloat(key, x);
        else s.SetString(key, x);
    }, v);
}

// Only the type of like matters, its value is not read. The defaults differ from what the tests
// store, so a lost key shows up as a mismatch.
Value Get(PrefsStore& s, const std::string& key, const Value& like) {
    return std::visit([&](auto& x) -> Value {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, int>) return s.GetInt(key, -12345);
        else if constexpr (std::is_same_v<T, float>) return s.GetFloat(key, -12345.f);
        else return s.GetString(key, "<default>");
    }, like);
}

TEST_F(PrefsTest, EveryKindRoundTripsAndSurvivesReopening) {
    // The length is passed because construction from a plain char pointer would stop at the NUL
    // and keep only "a".
    const std::string withNul("a\0b", 3);
    const std::vector<RoundTrip> cases = {
        {"zero", 0, "int", "0"},
        {"negative", -42, "int", "-42"},
        {"intMax", std::numeric_limits<int>::max(), "int", "2147483647"},
        {"intMin", std::numeric_limits<int>::min(), "int", "-2147483648"},
        {"tenth", 0.1f, "float", "0.1"},
        {"tiny", -2.5e-7f, "float", "-2.5e-07"},
        {"huge", 3.0e38f, "float", "3e+38"},
        {"whole", 150.f, "float", "150"},
        {"emptyText", std::string(), "string", ""},
        {"unicode", std::string("Привет, ракета ✓"), "string", "Привет, ракета ✓"},
        {"nul", withNul, "string", withNul},
        {"long", std::string(100000, 'x'), "string", std::string(100000, 'x')},
        {"", 7, "int", "7"},  // the empty key is a key like any other
        {"CoInS_Counter", std::string("150"), "string", "150"},
    };
    std::vector<PrefsRow> expected;
    {
        auto store = PrefsStore::Open(_dir);
        for (auto& c : cases) Set(*store, c.key, c.value);
        for (auto& c : cases) {
            EXPECT_EQ(Get(*store, c.key, c.value), c.value) << "key " << c.key;
            expected.push_back({c.key, c.kind, c.text});
        }
        // Rows() is expected in key order by bytes, where capitals come before small letters: ""
        // first, then "CoInS_Counter", then "emptyText".
        std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.key < b.key; });
        EXPECT_EQ(store->Rows(), expected);
    }
    // The first store went away with its block, so these values can only come from the file.
    auto reopened = PrefsStore::Open(_dir);
    for (auto& c : cases) EXPECT_EQ(Get(*reopened, c.key, c.value), c.value) << "key " << c.key << " after reopening";
    EXPECT_EQ(reopened->Rows(), expected);
}

TEST_F(PrefsTest, AGetOfAnotherKindReturnsTheDefault) {
    auto store = PrefsStore::Open(_dir);
    store->SetInt("k", 5);
    EXPECT_EQ(store->GetInt("k", 1), 5);
    // Kinds are compared, not converted: the stored int 5 does not read as 5.0 or "5", yet HasKey
    // still finds the key.
    EXPECT_EQ(store->GetFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("k", "def"), "def");
    EXPECT_TRUE(store->HasKey("k"));

    store->SetString("k", "7");  // a set of another kind replaces the row
    // Even text that looks like a number stays text: "7" is not parsed for GetInt.
    EXPECT_EQ(store->GetInt("k", 1), 1);
    EXPECT_EQ(store->GetString("k"), "7");
    EXPECT_EQ(store->Rows(), (std::vector<PrefsRow>{{"k", "string", "7"}}));

    EXPECT_EQ(store->GetInt("absent", 9), 9);
    EXPECT_FALSE(store->HasKey("absent"));
}

TEST_F(PrefsTest, AHandEditedValueOfTheWrongStorageReadsAsTheDefaultWithAWarning) {
    auto store = PrefsStore::Open(_dir);
    store->SetInt("LevelNumberG", 3);
    // Only the value changes; the kind column still says int, so the row looks right by its kind
    // and wrong by what it holds.
    RawDb(File()).Exec("UPDATE prefs SET value = 'three' WHERE key = 'LevelNumberG'");
    store->SeeOutsideChanges();  // the next frame's look at the file
    // Capture starts after the look at the file, so the warning it must contain comes from the get
    // that follows.
    LogCapture log;
    EXPECT_EQ(store->GetInt("LevelNumberG", 0), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "LevelNumberG"));
}

TEST_F(PrefsTest, DeletionsAreStored) {
    {
        auto store = PrefsStore::Open(_dir);
        store->SetInt("a", 1);
        store->SetFloat("b", 2.f);
        store->SetString("c", "3");
        store->DeleteKey("b");
        // Deleting a key that does not exist must leave the other rows alone.
        store->DeleteKey("never-set");
    }
    {
        auto store = PrefsStore::Open(_dir);
        EXPECT_EQ(store->Rows(), (std::vector<PrefsRow>{{"a", "int", "1"}, {"c", "string", "3"}}));
        store->DeleteAll();
    }
    // A third opening shows that DeleteAll reached the file and not just the copy held by the
    // store that ran it.
    EXPECT_TRUE(PrefsStore::Open(_dir)->Rows().empty());
}

// Both stores live in this process, and the reader never calls SeeOutsideChanges: a write through
// one store must reach the other without it, unlike the raw commits in the next test.
TEST_F(PrefsTest, AnotherConnectionsWriteIsSeenAtOnce) {
    auto reader = PrefsStore::Open(_dir);
    auto writer = PrefsStore::Open(_dir);
    // This get comes before the first write on purpose: the reader has looked and found nothing,
    // and must not go on answering from that absence.
    EXPECT_EQ(reader->GetInt("coins", -1), -1);
    writer->SetInt("coins", 10);
    EXPECT_EQ(reader->GetInt("coins", -1), 10);
    writer->SetInt("coins", 11);
    EXPECT_EQ(reader->GetInt("coins", -1), 11);
    writer->DeleteKey("coins");
    EXPECT_FALSE(reader->HasKey("coins"));
}

// Gets come from the store's copy of the rows; a commit by another connection (another
// process, a hand edit) is seen from the next look at the file, which the program takes at the
// start of every frame, and never missed however the copy was filled.
TEST_F(PrefsTest, AnOutsideCommitIsSeenAfterTheNextLookAtTheFile) {
    auto store = PrefsStore::Open(_dir);
    store->SetInt("coins", 5);
    store->SetString("name", "Ada");
    EXPECT_EQ(store->GetInt("absent", -1), -1);  // an absence is held too
    {
        // One outside change for each sort of entry the copy holds: a value is changed, a value is
        // removed, and a key known to be absent appears.
        RawDb raw(File());
        raw.Exec("UPDATE prefs SET value = 7 WHERE key = 'coins'");
        raw.Exec("DELETE FROM prefs WHERE key = 'name'");
        raw.Exec("INSERT INTO prefs VALUES('absent', 'int', 3)");
    }
    EXPECT_EQ(store->GetInt("coins"), 5);  // the copy, until the look
    store->SeeOutsideChanges();
    EXPECT_EQ(store->GetInt("coins"), 7);
    EXPECT_FALSE(store->HasKey("name"));
    EXPECT_EQ(store->GetInt("absent", -1), 3);
    // With nothing committed outside since, a look keeps the copy: the store's own writes are
    // in it already.
    store->SetInt("coins", 8);
    store->SeeOutsideChanges();
    EXPECT_EQ(store->GetInt("coins"), 8);
}

TEST_F(PrefsTest, ASetWaitsForAnotherWriterInsteadOfFailing) {
    auto store = PrefsStore::Open(_dir);
    RawDb other(File());
    // IMMEDIATE takes the write lock at the BEGIN, on this thread, so the store's set below is
    // certain to find it held.
    other.Exec("BEGIN IMMEDIATE");
    other.Exec("INSERT INTO prefs VALUES('theirs', 'int', 1)");
    // The commit has to come from a second thread because this one will be blocked inside SetInt.
    // The raw connection is still used by one thread at a time: nothing here touches it again
    // before the join.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.Exec("COMMIT");
    });
    LogCapture log;
    store->SetInt("ours", 2);  // blocked on the write lock until the other commits
    release.join();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(store->GetInt("ours"), 2);
    // There is no SeeOutsideChanges before this get, so the other writer's commit must be visible
    // once the store has made its own write.
    EXPECT_EQ(store->GetInt("theirs"), 1);
}

// ---- files that are not a usable store ----

struct BadFile {
    const char* name;
    std::function<void(const fs::path& file)> make;
    bool withLog;  // the damage lives partly in a -wal file that must travel with it
};

// "20261223T041500Z": a compact UTC time, as the moved file's suffix.
bool IsUtcStamp(const std::string& s) {
    // Checks the shape only: eight digits, T, six digits, Z, sixteen characters in all. The size
    // is tested first so that s[8] and s[15] exist; whether the digits form a real date is not
    // looked at.
    if (s.size() != 16 || s[8] != 'T' || s[15] != 'Z') return false;
    // The cast is needed because isdigit is undefined for negative values, which a plain char can
    // hold.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Writes 400 values of 200 characters, 80,000 bytes in all, so the file spans many pages and
// damage to its middle hits real content. The store is closed on return, before the caller starts
// to spoil the file.
void MakeRealStore(const fs::path& file) {
    auto store = PrefsStore::Open(file.parent_path());
    for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
}

const BadFile kBadFiles[] = {
    {"garbage bytes",
     [](const fs::path& f) {
         std::string junk;
         // Gives over 13,000 bytes, far more than SQLite's 100-byte header, so the file is refused
         // for its content and not for being short.
         for (int i = 0; i < 300; ++i) junk += "this is not a database, it is a saved note #" + std::to_string(i) + "\n";
         WriteBytes(f, junk);
     },
     false},
    {"a truncated database",
     [](const fs::path& f) {
         MakeRealStore(f);
         // The front half keeps a valid header, which describes a database larger than what is
         // left of it.
         fs::resize_file(f, fs::file_size(f) / 2);
     },
     false},
    {"a database with overwritten pages",
     [](const fs::path& f) {
         MakeRealStore(f);
         std::string bytes = ReadBytes(f);
         // Spoils bytes 12288 to 24575. With 4096-byte pages these are the fourth to the sixth, so
         // the first page with its header stays good and the damage lies deeper in. The pattern
         // varies from byte to byte: 0xA5, then 0xBA.
         for (size_t i = 4096 * 3; i < 4096 * 6 && i < bytes.size(); ++i) bytes[i] = char(0xA5 ^ (i * 31));
         WriteBytes(f, bytes);
     },
     false},
    {"a prefs table with other columns",
     [](const fs::path& f) {
         // The table has the name the store uses but not its columns, so finding a table called
         // prefs is not enough to accept a file.
         RawDb db(f);
         db.Exec("CREATE TABLE prefs(id INTEGER PRIMARY KEY, name TEXT)");
         // The doubled quote is SQL's way to write one inside a string; the stored text is someone
         // else's.
         db.Exec("INSERT INTO prefs VALUES(1, 'someone else''s')");
     },
     false},
    {"other tables without ours, partly in the log",
     [](const fs::path& f) {
         RawDb db(f);
         db.Exec("PRAGMA journal_mode=WAL");
         // Normally the last connection to close copies the log into the database and deletes it.
         // Switched off, the -wal file stays behind with content in it, which is what withLog
         // promises.
         sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         db.Exec("CREATE TABLE scores(player TEXT, best INTEGER)");
         db.Exec("INSERT INTO scores VALUES('ann', 12)");
     },
     true},
    {"another application's mark",
     [](const fs::path& f) {
         RawDb db(f);
         // The columns carry the names the store's own rows use, so the application_id set next is
         // what marks the file as belonging to another program.
         db.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)");
         db.Exec("PRAGMA application_id=1234");
     },
     false},
};

TEST_F(PrefsTest, AnUnusableFileIsMovedAsideIntactAndAFreshStoreStarts) {
    for (const BadFile& c : kBadFiles) {
        SCOPED_TRACE(c.name);
        fs::remove_all(_dir);
        // The directory is made by hand here because make writes into it before any store has been
        // opened.
        fs::create_directories(_dir);
        c.make(File());
        ASSERT_TRUE(fs::exists(File()));
        const std::string original = ReadBytes(File());
        // += joins the suffix to the file name itself, giving prefs.sqlite-wal; the / operator
        // would make it a path below the file. Without a log this is an empty string.
        const std::string originalLog = ReadBytes(fs::path(File()) += "-wal");
        if (c.withLog) {
            // Checks the setup: with an empty log the comparison of the moved log below would
            // prove nothing.
            ASSERT_FALSE(originalLog.empty());
        }

        LogCapture log;
        std::unique_ptr<PrefsStore> store;
        ASSERT_NO_THROW(store = PrefsStore::Open(_dir));
        // Nothing is salvaged: even the truncated store, which had good rows in its first half,
        // gives way to an empty one.
        EXPECT_TRUE(store->Rows().empty());
        store->SetInt("fresh", 1);
        EXPECT_EQ(store->GetInt("fresh"), 1);

        auto bad = BadFiles();
        ASSERT_EQ(bad.size(), 1u);
        // Compared after the new store has written its own row, so a write that still went to the
        // old file would show here.
        EXPECT_EQ(ReadBytes(bad[0]), original) << "the moved file must be byte for byte what was found";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, File().string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, bad[0].string()));
        const std::string stamp = bad[0].filename().string().substr(std::string("prefs.sqlite.bad-").size());
        EXPECT_TRUE(IsUtcStamp(stamp)) << stamp;
        if (c.withLog) {
            EXPECT_EQ(ReadBytes(fs::path(bad[0]) += "-wal"), originalLog);
            store.reset();
            // SQLite finds a log by the database's name plus -wal, so the row can be read only if
            // both files were renamed to match.
            RawDb moved(bad[0]);  // the moved pair still opens as what it was
            EXPECT_EQ(moved.Column("SELECT player FROM scores"), std::vector<std::string>{"ann"});
        }
    }
}

TEST_F(PrefsTest, ASecondBadFileInTheSameSecondGetsItsOwnName) {
    for (int i = 0; i < 2; ++i) {
        fs::create_directories(_dir);
        // Overwrites whatever store the round before left at this path, so the second Open finds a
        // bad file again.
        WriteBytes(File(), "not a database, take " + std::to_string(i) + std::string(600, '!'));
        LogCapture log;
        // The returned store is dropped at once, which closes it before the file is overwritten in
        // the next round.
        PrefsStore::Open(_dir);
    }
    // The first moved file must not be replaced by the second, even when both get the same time in
    // their names.
    EXPECT_EQ(BadFiles().size(), 2u);
}

// ---- directories that cannot hold a store ----

struct BadDir {
    const char* name;
    // Builds the situation under `base` and returns the data directory to open.
    std::function<fs::path(const fs::path& base)> make;
    bool needsPermissions;  // permission bits do not stop root
};

// Takes the temporary directory from PrefsTest, whose SetUp replaces the slash that parameterised
// names contain.
class PrefsBadDirTest : public PrefsTest, public ::testing::WithParamInterface<BadDir> {};

TEST_P(PrefsBadDirTest, ThrowsNamingThePath) {
    const BadDir& c = GetParam();
    if (c.needsPermissions && ::geteuid() == 0) GTEST_SKIP() << "running as root: permission bits are not enforced";
    fs::create_directories(_dir);
    fs::path dataDir = c.make(_dir);
    try {
        PrefsStore::Open(dataDir);
        // Reached only if Open returned. An exception of another type is not caught here, and the
        // test framework reports it as a failure.
        FAIL() << "expected a StoreError";
    } catch (const StoreError& e) {
        // The message must hold the whole path that was asked for, even when its last part could
        // not be created.
        EXPECT_NE(std::string(e.what()).find(dataDir.string()), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsBadDirTest,
    ::testing::Values(
        BadDir{"FileInTheWay",
               [](const fs::path& base) {
                   // A regular file stands where a parent directory is needed, so the data
                   // directory cannot be created below it.
                   WriteBytes(base / "file", "x");
                   return base / "file" / "data";
               },
               false},
        BadDir{"PathIsAFile",
               [](const fs::path& base) {
                   // Here the data directory's own path is taken by a file.
                   WriteBytes(base / "file", "x");
                   return base / "file";
               },
               false},
        BadDir{"ReadOnlyDirectory",
               [](const fs::path& base) {
                   fs::create_directories(base / "ro");
                   // Replaces the rights with read and enter: the directory can be listed and
                   // opened, but no file can be created in it.
                   fs::permissions(base / "ro", fs::perms::owner_read | fs::perms::owner_exec);
                   return base / "ro";
               },
               true},
        BadDir{"UnderReadOnlyDirectory",
               [](const fs::path& base) {
                   fs::create_directories(base / "ro");
                   fs::permissions(base / "ro", fs::perms::owner_read | fs::perms::owner_exec);
                   // The data directory does not exist yet, so it is the making of the directory
                   // that fails, a step earlier than in the case above.
                   return base / "ro" / "data";
               },
               true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the static facade ----

TEST_F(PrefsTest, TheFacadeRoutesToTheStoreInUseAndLosesNothingSilently) {
    {
        LogCapture log;
        // With no store in use, gets answer with the default given to them.
        EXPECT_EQ(Prefs::GetInt("SkinIDG", 4), 4);
        EXPECT_EQ(Prefs::GetString("LEVELNUM", "1"), "1");
        EXPECT_FALSE(Prefs::HasKey("SkinIDG"));
        Prefs::SetInt("SkinIDG", 2);
        // The count covers the whole block: the set that could not be stored logs one error, and
        // the gets before it log none.
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "SkinIDG"));
    }
    {
        auto store = PrefsStore::Open(_dir);
        // Only a plain pointer is handed over; the unique_ptr keeps the ownership and ends the
        // store with this block.
        Prefs::Use(store.get());
        EXPECT_EQ(Prefs::Current(), store.get());
        Prefs::SetInt("SkinIDG", 2);
        Prefs::SetFloat("volume", 0.5f);
        Prefs::SetString("LEVELNUM", "3");
        EXPECT_EQ(store->GetInt("SkinIDG"), 2);
        EXPECT_EQ(Prefs::GetFloat("volume"), 0.5f);
        EXPECT_EQ(Prefs::GetString("LEVELNUM"), "3");
        Prefs::DeleteKey("volume");
        // Three keys were set and volume was deleted, which leaves SkinIDG and LEVELNUM.
        EXPECT_EQ(Prefs::Rows().size(), 2u);
        Prefs::DeleteAll();
        EXPECT_FALSE(Prefs::HasKey("SkinIDG"));
    }
    // Nobody called Use(nullptr); the store's end alone must have cleared the pointer.
    EXPECT_EQ(Prefs::Current(), nullptr) << "a destroyed store must not stay in use";
}

// ---- numbers do not depend on the locale ----

TEST_F(PrefsTest, NumbersAreTheSameUnderACommaDecimalLocale) {
    std::locale comma;
    bool found = false;
    // Systems spell locale names differently and install different ones, so several are tried
    // until one that really uses a comma is found.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "nl_NL.UTF-8",
                             "de_DE", "fr_FR"}) {
        try {
            comma = std::locale(name);
        } catch (const std::runtime_error&) {
            // std::locale throws for a name the system does not know; that only means trying the
            // next one.
            continue;
        }
        if (std::use_facet<std::numpunct<char>>(comma).decimal_point() == ',') {
            found = true;
            break;
        }
    }
    if (!found) GTEST_SKIP() << "no comma-decimal locale is installed";

    // Remembers the global locale and puts it back on every way out, including the early return of
    // a failed ASSERT. Otherwise the comma would leak into the tests that run later in this
    // process.
    struct Restore {
        std::locale previous = std::locale::global(std::locale::classic());
        ~Restore() { std::locale::global(previous); }
    } restore;
    std::locale::global(comma);
    char probe[16];
    // Setting a named global C++ locale also sets the C one. The probe confirms it, as number
    // formatting through the C library is what a comma would disturb.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the C library did not pick up the locale; the test would prove nothing";

    auto store = PrefsStore::Open(_dir);
    store->SetFloat("gravity", 1.5f);
    store->SetInt("big", 1234567);
    EXPECT_EQ(store->GetFloat("gravity"), 1.5f);
    // The text must keep the point in 1.5 and must not group the digits of 1234567, which a locale
    // may do as well.
    EXPECT_EQ(store->Rows(), (std::vector<PrefsRow>{{"big", "int", "1234567"}, {"gravity", "float", "1.5"}}));
    // The value is stored as a number and not as formatted text, so no locale has a part in
    // reading it back.
    EXPECT_EQ(RawDb(File()).Column("SELECT typeof(value) FROM prefs WHERE key = 'gravity'"),
              std::vector<std::string>{"real"});
}

// ---- a writer killed at a random moment ----

// What the writer stores under round r, index i; checked after the kill.
std::string KeyOf(int round, int i) { return "r" + std::to_string(round) + "_" + std::to_string(i); }
// Depends on nothing but its arguments, so the parent can work out what the child must have stored
// without being told. The kinds take turns by i: in round 1, index 4 gives the float 2.0, and
// index 5 gives 105 times 'g' followed by "#5".
Value ValueOf(int round, int i) {
    switch (i % 3) {
        case 0: return i * 7919 + round;
        case 1: return static_cast<float>(i) * 0.25f + static_cast<float>(round);
        default: return std::string(40 + (i * 13) % 300, char('a' + (i + round) % 26)) + "#" + std::to_string(i);
    }
}

// Runs in the forked child and leaves only through _exit: returning or calling exit would run the
// rest of the test or the parent's exit handlers a second time. The codes 3 and 4 tell a failed
// store from a failed pipe.
[[noreturn]] void WriterChild(const fs::path& dir, int round, int ackFd) {
    try {
        auto store = PrefsStore::Open(dir);
        for (int i = 0; i < 1000000; ++i) {
            Set(*store, KeyOf(round, i), ValueOf(round, i));
            store->SetInt("last", i);
            // The index goes out only after both sets have returned, so a number in the pipe means
            // that its value and "last" are stored. At most one index can be under way without
            // having been reported.
            if (::write(ackFd, &i, sizeof i) != sizeof i) ::_exit(4);
        }
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(0);
}

// Collects a whole int even if read delivers it in pieces. False means the end of the pipe or an
// error, and out must not be used then.
bool ReadAck(int fd, int& out) {
    char* p = reinterpret_cast<char*>(&out);
    size_t got = 0;
    while (got < sizeof out) {
        ssize_t n = ::read(fd, p + got, sizeof out - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

TEST_F(PrefsTest, AWriterKilledMidWriteLeavesASoundFileWithEveryAcknowledgedValue) {
    // A fixed seed repeats the same kill counts and delays in every run, though the exact moment
    // still depends on scheduling.
    std::mt19937 rng(20260611);
    std::vector<int> acked;  // per round: how many writes the child reported committed
    // All rounds share one directory, so each writer continues on a file that an earlier one left
    // when it was killed.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // Each side closes the pipe end it does not use. The parent's close matters most: while it
        // held a write end, ReadAck would never see the end of the pipe and the loop after the
        // kill would hang.
        if (pid == 0) {
            ::close(fds[0]);
            WriterChild(_dir, round, fds[1]);
        }
        ::close(fds[1]);
        // At least one acknowledgement is awaited before the kill, which is why n must be above
        // zero further down.
        const int killAfter = std::uniform_int_distribution<int>(1, 300)(rng);
        const int extraMicros = std::uniform_int_distribution<int>(0, 400)(rng);
        // n counts acknowledged writes and i is the last index read; indices start at 0, so n is i
        // + 1.
        int n = 0, i = 0;
        while (n < killAfter && ReadAck(fds[0], i)) n = i + 1;
        // Moves the kill away from the instant of an acknowledgement, so that it can land anywhere
        // inside a later write.
        std::this_thread::sleep_for(std::chrono::microseconds(extraMicros));
        ::kill(pid, SIGKILL);
        while (ReadAck(fds[0], i)) n = i + 1;  // acknowledgements already in the pipe count too
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Any other ending means the writer stopped by itself, and the round would not have tested
        // a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended early, status " << status;
        ASSERT_GT(n, 0);
        acked.push_back(n);

        {
            // The raw check comes before the store opens the file, because Open could move a
            // damaged one aside and hide the damage behind a fresh store.
            RawDb raw(File());
            EXPECT_EQ(raw.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        }
        LogCapture log;
        auto store = PrefsStore::Open(_dir);
        // Moving a bad file aside logs a warning, so a count of zero shows that this file was
        // accepted.
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "a killed writer's file must open as it is";
        // Goes through the earlier rounds too: a later kill must not cost values that were
        // acknowledged before it.
        for (int r = 0; r <= round; ++r)
            for (int k = 0; k < acked[r]; ++k)
                ASSERT_EQ(Get(*store, KeyOf(r, k), ValueOf(r, k)), ValueOf(r, k)) << KeyOf(r, k);
        // The write in flight may or may not have landed, but never half.
        int last = store->GetInt("last", -1);
        // With 120 acknowledged, index 119 is surely stored, so "last" is 119, or 120 if the kill
        // fell between the commit and the report.
        EXPECT_TRUE(last == n - 1 || last == n) << "last " << last << " acked " << n;
        // The value is written before "last", so this key may exist even when "last" still holds n
        // - 1. If it does exist, it must be whole.
        if (store->HasKey(KeyOf(round, n))) {
            EXPECT_EQ(Get(*store, KeyOf(round, n), ValueOf(round, n)), ValueOf(round, n));
        }
    }
}

}  // namespace
}  // namespace engine
