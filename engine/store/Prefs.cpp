#include "engine/store/Prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Marks the file as ours: a database without this mark and without our table is someone
// else's, and one with a higher layout number was written by a newer build.
constexpr int kApplicationId = 0x4C4C5046;  // "LLPF"
constexpr int kLayoutVersion = 1;
// How long a call waits for another connection's write lock before giving up.
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT, value)";

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }
std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Result of probing a file: usable, unusable because of its content (move it aside), or
// unusable for a reason that moving it would not cure (permissions, locks, I/O).
struct Probe {
    sqlite3* db = nullptr;
    std::string damage;   // set: the content is not a store of ours
    std::string failure;  // set: the file cannot be used at all
};

class Query {
public:
    Query(sqlite3* db, const char* sql) : _db(db) { _rc = sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr); }
    ~Query() { sqlite3_finalize(_stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    // Steps to the next row; false at the end or on error (see Failed()).
    bool Next() {
        if (_done || (_rc != SQLITE_OK && _rc != SQLITE_ROW)) return false;
        _rc = sqlite3_step(_stmt);
        if (_rc == SQLITE_DONE) _rc = SQLITE_OK, _done = true;
        return _rc == SQLITE_ROW;
    }
    int Rc() const { return _rc; }
    bool Failed() const { return _rc != SQLITE_OK && _rc != SQLITE_ROW; }
    std::string Error() const { return sqlite3_errmsg(_db); }
    long long Int(int col) const { return sqlite3_column_int64(_stmt, col); }
    std::string Text(int col) const {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, col));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(_stmt, col))) : std::string();
    }

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
    int _rc;
    bool _done = false;
};

// After a query: false, with the probe filled in, when it failed.
bool Succeeded(Probe& probe, const Query& q) {
    if (!q.Failed()) return true;
    (IsDamage(q.Rc()) ? probe.damage : probe.failure) = q.Error();
    return false;
}

// Runs a statement to completion; on failure fills the probe and returns false.
bool Run(Probe& probe, const char* sql) {
    Query q(probe.db, sql);
    while (q.Next()) {}
    return Succeeded(probe, q);
}

// Reads one integer (a pragma's value); on failure fills the probe.
std::optional<long long> ReadInt(Probe& probe, const char* sql) {
    Query q(probe.db, sql);
    long long v = 0;
    if (q.Next()) v = q.Int(0);
    if (!Succeeded(probe, q)) return std::nullopt;
    return v;
}

// Checks content and layout, then switches the connection to its working settings. Nothing
// is written to the file until it has passed every check, so a file moved aside is moved as
// it was found.
void Inspect(Probe& p) {
    auto appId = ReadInt(p, "PRAGMA application_id");
    if (!appId) return;
    auto layout = ReadInt(p, "PRAGMA user_version");
    if (!layout) return;
    {
        Query q(p.db, "PRAGMA integrity_check(3)");
        std::string verdict;
        while (q.Next()) verdict += (verdict.empty() ? "" : "; ") + q.Text(0);
        if (!Succeeded(p, q)) return;
        if (verdict != "ok") {
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // keep the warning on one line
            p.damage = "integrity check failed: " + verdict;
            return;
        }
    }
    if (*appId != 0 && *appId != kApplicationId) {
        p.damage = "it belongs to another application (application_id " + std::to_string(*appId) + ")";
        return;
    }
    if (*appId == kApplicationId && *layout > kLayoutVersion) {
        p.damage = "it was written by a newer version of the game (layout " + std::to_string(*layout) + ")";
        return;
    }
    std::vector<std::string> tables;
    {
        Query q(p.db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        while (q.Next()) tables.push_back(q.Text(0));
        if (!Succeeded(p, q)) return;
    }
    bool hasPrefs = std::find(tables.begin(), tables.end(), "prefs") != tables.end();
    if (!hasPrefs && !tables.empty()) {
        std::string list;
        for (auto& t : tables) list += (list.empty() ? "" : ", ") + t;
        p.damage = "it holds other tables (" + list + ") and no prefs table";
        return;
    }
    if (hasPrefs) {
        Query q(p.db, "PRAGMA table_info(prefs)");
        std::string columns;
        bool keyIsPrimary = false;
        int n = 0;
        while (q.Next()) {
            std::string name = q.Text(1);
            columns += (columns.empty() ? "" : ", ") + name;
            if (n == 0 && name == "key") keyIsPrimary = q.Int(5) == 1;
            ++n;
        }
        if (!Succeeded(p, q)) return;
        if (columns != "key, kind, value" || !keyIsPrimary) {
            p.damage = "its prefs table has the columns (" + columns + "), not (key PRIMARY KEY, kind, value)";
            return;
        }
    }

    // The file is ours (or empty): from here on we may write to it.
    {
        Query q(p.db, "PRAGMA journal_mode=WAL");
        std::string mode = q.Next() ? q.Text(0) : std::string();
        if (!Succeeded(p, q)) return;
        if (mode != "wal") {
            p.failure = "cannot switch to a write-ahead log (journal mode stays " + mode + ")";
            return;
        }
    }
    if (!Run(p, "PRAGMA synchronous=NORMAL")) return;
    // One write transaction creates and marks a fresh store, and on an existing one proves we
    // can take the write lock (a read-only file or medium fails here, not at the first save).
    if (!Run(p, "BEGIN IMMEDIATE")) return;
    bool ok = true;
    if (!hasPrefs || *appId != kApplicationId || *layout != kLayoutVersion) {
        std::string stamp = "PRAGMA application_id=" + std::to_string(kApplicationId);
        std::string version = "PRAGMA user_version=" + std::to_string(kLayoutVersion);
        ok = Run(p, kCreateTable) && Run(p, stamp.c_str()) && Run(p, version.c_str());
    }
    if (ok) ok = Run(p, "COMMIT");
    if (!ok) sqlite3_exec(p.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

Probe OpenFile(const fs::path& file) {
    Probe p;
    int rc = sqlite3_open_v2(file.c_str(), &p.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        p.failure = p.db ? sqlite3_errmsg(p.db) : sqlite3_errstr(rc);
        return p;
    }
    sqlite3_extended_result_codes(p.db, 1);
    sqlite3_busy_timeout(p.db, kBusyTimeoutMs);
    // Until the file has passed its checks, closing must not fold a log into it.
    sqlite3_db_config(p.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(p.db, "main") == 1) {
        p.failure = "the file is read-only";
        return p;
    }
    Inspect(p);
    if (p.damage.empty() && p.failure.empty())
        sqlite3_db_config(p.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return p;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// Renames the store and its log files to `prefs.sqlite.bad-<UTC time>` (plus a counter when
// that name is taken) and returns the new path. The player's file is never deleted.
fs::path MoveAside(const fs::path& file) {
    std::string stamp = ".bad-" + UtcStamp();
    fs::path bad = WithSuffix(file, stamp);
    std::error_code ec;
    for (int n = 2; fs::exists(bad, ec) || fs::exists(WithSuffix(bad, "-wal"), ec); ++n)
        bad = WithSuffix(file, stamp + "-" + std::to_string(n));
    fs::rename(file, bad, ec);
    if (ec) throw StoreError("cannot move the unusable store " + Quote(file) + " aside to " + Quote(bad) + ": " + ec.message());
    // The log files belong with their database: left behind, a stale log would be replayed
    // into the fresh store.
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        fs::path from = WithSuffix(file, side);
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, WithSuffix(bad, side), ec);
        if (ec) throw StoreError("cannot move " + Quote(from) + " aside to " + Quote(WithSuffix(bad, side)) + ": " + ec.message());
    }
    return bad;
}

// Creating and deleting a file is the one honest test that the directory takes writes.
void CheckWritable(const fs::path& dir) {
    fs::path probe = dir / (".prefs-write-test-" + std::to_string(::getpid()));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw StoreError("the data directory " + Quote(dir) + " cannot be written: " + std::strerror(errno));
    bool wrote = ::write(fd, "x", 1) == 1;
    int err = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!wrote) throw StoreError("the data directory " + Quote(dir) + " cannot be written: " + std::strerror(err));
}

// Locale-independent number texts: to_chars never consults the locale.
template <class T>
std::string NumberText(T v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Binding an empty view with a null data pointer would bind SQL NULL, not the empty key.
const char* KeyData(std::string_view key) { return key.data() ? key.data() : ""; }

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, KeyData(key), static_cast<int>(key.size()), SQLITE_STATIC);
}

const char* StorageName(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "an integer";
        case SQLITE_FLOAT: return "a real number";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "a blob";
        default: return "null";
    }
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& dataDir) {
    if (dataDir.empty()) throw StoreError("no data directory given for the prefs store");
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) throw StoreError("cannot create the data directory " + Quote(dataDir) + ": " + ec.message());
    if (!fs::is_directory(dataDir, ec))
        throw StoreError("the data directory " + Quote(dataDir) + " is not a directory");
    CheckWritable(dataDir);

    fs::path file = dataDir / "prefs.sqlite";
    Probe p = OpenFile(file);
    if (!p.damage.empty()) {
        sqlite3_close_v2(p.db);
        fs::path bad = MoveAside(file);
        Log::Warning("prefs: " + Quote(file) + " could not be used (" + p.damage + "); moved it to " + Quote(bad) +
                     " and started a fresh store");
        p = OpenFile(file);
        if (!p.damage.empty()) p.failure = p.damage;
    }
    if (!p.failure.empty()) {
        sqlite3_close_v2(p.db);
        throw StoreError("cannot open the prefs store " + Quote(file) + ": " + p.failure);
    }
    std::unique_ptr<PrefsStore> store(new PrefsStore(file));
    store->_db = p.db;
    store->Prepare();
    return store;
}

PrefsStore::PrefsStore(fs::path file) : _file(std::move(file)) {}

PrefsStore::~PrefsStore() {
    if (Prefs::Current() == this) Prefs::Use(nullptr);
    FinalizeAll();
    sqlite3_close_v2(_db);
}

void PrefsStore::Prepare() {
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } all[] = {
        {&_get, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&_set, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&_delete, "DELETE FROM prefs WHERE key = ?1"},
        {&_deleteAll, "DELETE FROM prefs"},
        {&_rows, "SELECT key, kind, value FROM prefs ORDER BY key"},
        {&_dataVersion, "PRAGMA data_version"},
    };
    for (auto& s : all) {
        if (sqlite3_prepare_v3(_db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
            std::string why = sqlite3_errmsg(_db);
            FinalizeAll();
            throw StoreError("cannot prepare the prefs store " + Quote(_file) + ": " + why);
        }
    }
    SeeOutsideChanges();  // the version the copy starts from
}

void PrefsStore::FinalizeAll() {
    for (sqlite3_stmt** s : {&_get, &_set, &_delete, &_deleteAll, &_rows, &_dataVersion}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

// Runs a prepared write; autocommit makes it its own committed transaction.
bool PrefsStore::Write(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    int rc = sqlite3_step(stmt);
    bool ok = rc == SQLITE_DONE;
    if (!ok)
        Log::Error("prefs: could not " + std::string(what) + " " + Quote(key) + " in " + Quote(_file) + ": " +
                   sqlite3_errmsg(_db));
    sqlite3_reset(stmt);
    return ok;
}

// ---- the copy of the rows ----

namespace {
// Writes through every store of this process, counted: a store that did not make the last of
// them knows its copy may be behind.
std::atomic<unsigned long long> g_writes{0};
}  // namespace

void PrefsStore::DropCopyIfOthersWrote() {
    const unsigned long long writes = g_writes.load();
    if (writes == _seenWrites) return;
    _held.clear();
    _seenWrites = writes;
}

void PrefsStore::NoteOwnWrite() {
    const unsigned long long before = g_writes.fetch_add(1);
    if (before != _seenWrites) _held.clear();
    _seenWrites = before + 1;
}

void PrefsStore::Forget(std::string_view key) {
    if (auto it = _held.find(key); it != _held.end()) _held.erase(it);
}

const PrefsStore::Held* PrefsStore::Lookup(std::string_view key) {
    DropCopyIfOthersWrote();
    if (auto it = _held.find(key); it != _held.end()) return &it->second;
    BindKey(_get, key);
    Held held;
    int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW) {
        held.present = true;
        if (sqlite3_column_type(_get, 0) == SQLITE_TEXT) {
            auto* k = reinterpret_cast<const char*>(sqlite3_column_text(_get, 0));
            held.kind.assign(k, static_cast<size_t>(sqlite3_column_bytes(_get, 0)));
        }
        held.storage = sqlite3_column_type(_get, 1);
        held.integer = sqlite3_column_int64(_get, 1);
        held.real = sqlite3_column_double(_get, 1);
        if (held.storage != SQLITE_NULL) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(_get, 1));
            held.text.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(_get, 1)));
        }
    }
    sqlite3_reset(_get);  // ends the read transaction
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // Not held: the next get tries the file again.
        Log::Error("prefs: could not read " + Quote(key) + ": " + sqlite3_errmsg(_db));
        return nullptr;
    }
    return &_held.insert_or_assign(std::string(key), std::move(held)).first->second;
}

void PrefsStore::SeeOutsideChanges() {
    std::lock_guard guard(_lock);
    long long version = -1;
    if (sqlite3_step(_dataVersion) == SQLITE_ROW) version = sqlite3_column_int64(_dataVersion, 0);
    else Log::Error("prefs: could not check " + Quote(_file) + " for changes: " + sqlite3_errmsg(_db));
    sqlite3_reset(_dataVersion);
    // A failed check drops the copy too: better a few reads of the file than a stale value.
    if (version != _outsideVersion || version < 0) _held.clear();
    _outsideVersion = version;
}

// ---- gets and sets ----

int PrefsStore::GetInt(std::string_view key, int def) {
    std::lock_guard guard(_lock);
    const Held* h = Lookup(key);
    if (!h || !h->present || h->kind != "int") return def;
    if (h->storage != SQLITE_INTEGER)
        Log::Warning("prefs: " + Quote(key) + " is an int but holds " + StorageName(h->storage) + "; reading the default");
    else if (h->integer < std::numeric_limits<int>::min() || h->integer > std::numeric_limits<int>::max())
        Log::Warning("prefs: " + Quote(key) + " holds " + std::to_string(h->integer) + ", beyond an int; reading the default");
    else
        return static_cast<int>(h->integer);
    return def;
}

float PrefsStore::GetFloat(std::string_view key, float def) {
    std::lock_guard guard(_lock);
    const Held* h = Lookup(key);
    if (!h || !h->present || h->kind != "float") return def;
    if (h->storage == SQLITE_FLOAT || h->storage == SQLITE_INTEGER) return static_cast<float>(h->real);
    Log::Warning("prefs: " + Quote(key) + " is a float but holds " + StorageName(h->storage) + "; reading the default");
    return def;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) {
    std::lock_guard guard(_lock);
    const Held* h = Lookup(key);
    if (!h || !h->present || h->kind != "string" || h->storage == SQLITE_NULL) return std::string(def);
    return h->text;
}

void PrefsStore::SetInt(std::string_view key, int value) {
    std::lock_guard guard(_lock);
    BindKey(_set, key);
    sqlite3_bind_text(_set, 2, "int", 3, SQLITE_STATIC);
    sqlite3_bind_int64(_set, 3, value);
    Held h{true, "int", SQLITE_INTEGER, value, static_cast<double>(value), std::to_string(value)};
    Written(Write(_set, "save", key), key, std::move(h));
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    std::lock_guard guard(_lock);
    // SQLite stores a NaN as NULL; say so rather than let the key silently read its default.
    const bool nan = std::isnan(value);
    if (nan) Log::Warning("prefs: " + Quote(key) + " set to NaN, which reads back as the default");
    BindKey(_set, key);
    sqlite3_bind_text(_set, 2, "float", 5, SQLITE_STATIC);
    sqlite3_bind_double(_set, 3, static_cast<double>(value));
    Held h{true, "float", nan ? SQLITE_NULL : SQLITE_FLOAT, 0, nan ? 0.0 : static_cast<double>(value), {}};
    Written(Write(_set, "save", key), key, std::move(h));
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard guard(_lock);
    BindKey(_set, key);
    sqlite3_bind_text(_set, 2, "string", 6, SQLITE_STATIC);
    sqlite3_bind_text(_set, 3, KeyData(value), static_cast<int>(value.size()), SQLITE_STATIC);
    Held h{true, "string", SQLITE_TEXT, 0, 0, std::string(value)};
    Written(Write(_set, "save", key), key, std::move(h));
}

bool PrefsStore::HasKey(std::string_view key) {
    std::lock_guard guard(_lock);
    const Held* h = Lookup(key);
    return h && h->present;
}

void PrefsStore::DeleteKey(std::string_view key) {
    std::lock_guard guard(_lock);
    BindKey(_delete, key);
    Written(Write(_delete, "delete", key), key, Held{});
}

void PrefsStore::DeleteAll() {
    std::lock_guard guard(_lock);
    Write(_deleteAll, "delete", "every key");
    NoteOwnWrite();
    _held.clear();
}

void PrefsStore::Written(bool ok, std::string_view key, Held now) {
    NoteOwnWrite();
    // A failed write leaves the file as it was: the next get reads it.
    if (ok) _held.insert_or_assign(std::string(key), std::move(now));
    else Forget(key);
}

std::vector<PrefsRow> PrefsStore::Rows() {
    std::lock_guard guard(_lock);
    std::vector<PrefsRow> rows;
    int rc;
    while ((rc = sqlite3_step(_rows)) == SQLITE_ROW) {
        PrefsRow row;
        auto text = [this](int col) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(_rows, col));
            return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(_rows, col))) : std::string();
        };
        row.key = text(0);
        row.kind = text(1);
        int type = sqlite3_column_type(_rows, 2);
        if (row.kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER))
            row.value = NumberText(static_cast<float>(sqlite3_column_double(_rows, 2)));
        else if (type == SQLITE_INTEGER)
            row.value = NumberText(static_cast<long long>(sqlite3_column_int64(_rows, 2)));
        else if (type == SQLITE_FLOAT)
            row.value = NumberText(sqlite3_column_double(_rows, 2));
        else
            row.value = text(2);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) Log::Error("prefs: could not list " + Quote(_file) + ": " + sqlite3_errmsg(_db));
    sqlite3_reset(_rows);
    return rows;
}

// ---- the static facade ----

namespace {
// A plain pointer with constant initialisation: safe to read from any static's constructor.
PrefsStore* g_current = nullptr;

void NotSaved(std::string_view what, std::string_view key) {
    Log::Error("prefs: no store is open; " + std::string(what) + " " + Quote(key) + " is lost");
}
}  // namespace

void Prefs::Use(PrefsStore* store) { g_current = store; }
PrefsStore* Prefs::Current() { return g_current; }

int Prefs::GetInt(std::string_view key, int def) { return g_current ? g_current->GetInt(key, def) : def; }
float Prefs::GetFloat(std::string_view key, float def) { return g_current ? g_current->GetFloat(key, def) : def; }
std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return g_current ? g_current->GetString(key, def) : std::string(def);
}
bool Prefs::HasKey(std::string_view key) { return g_current && g_current->HasKey(key); }
void Prefs::SeeOutsideChanges() {
    if (g_current) g_current->SeeOutsideChanges();
}
std::vector<PrefsRow> Prefs::Rows() { return g_current ? g_current->Rows() : std::vector<PrefsRow>{}; }

void Prefs::SetInt(std::string_view key, int value) {
    if (g_current) g_current->SetInt(key, value);
    else NotSaved("the value of", key);
}
void Prefs::SetFloat(std::string_view key, float value) {
    if (g_current) g_current->SetFloat(key, value);
    else NotSaved("the value of", key);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    if (g_current) g_current->SetString(key, value);
    else NotSaved("the value of", key);
}
void Prefs::DeleteKey(std::string_view key) {
    if (g_current) g_current->DeleteKey(key);
    else NotSaved("the deletion of", key);
}
void Prefs::DeleteAll() {
    if (g_current) g_current->DeleteAll();
    else NotSaved("the deletion of", "every key");
}

}  // namespace engine
