#pragma once
// Prefs: the player's saved progress, a small typed key-value store in one SQLite file.
//
// `PrefsStore` is one open store (`<data-dir>/prefs.sqlite`); `Prefs` is the static facade the
// game calls, pointed by the engine at the store in use. Every set is its own committed
// transaction, so a value written is safe the moment the call returns. Gets are answered from
// the store's copy of the rows it has read or written: the interface asks for the same few
// counters every frame, and each read of the file costs a transaction (locks and system calls)
// where the copy costs a lookup. The copy never goes stale unseen: a write through any other
// store of this process drops it at once, and `SeeOutsideChanges` (which the program calls at
// the start of every frame) drops it when another process or connection has committed to the
// file since. A file that is not ours or cannot be read is moved aside, never deleted.
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The data directory cannot be created or written, or the store cannot be opened at all.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One stored row as text, for hashing and inspection. Numbers are written the same way in
// every locale: integers in decimal, floats in their shortest round-trip form ("0.1", "2.5e-07").
struct PrefsRow {
    std::string key;
    std::string kind;  // "int", "float" or "string"
    std::string value;
    friend bool operator==(const PrefsRow&, const PrefsRow&) = default;
};

class PrefsStore {
public:
    // Opens (creating if needed) `<dataDir>/prefs.sqlite`. Throws StoreError when the directory
    // cannot be created or written. A file that is not a database, is damaged or has another
    // layout is renamed to `prefs.sqlite.bad-<UTC time>` with a warning, and a fresh store starts.
    static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& dataDir);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    const std::filesystem::path& File() const { return _file; }

    // A get of a missing key, or of a key stored as another kind, returns `def`.
    int GetInt(std::string_view key, int def = 0);
    float GetFloat(std::string_view key, float def = 0.f);
    std::string GetString(std::string_view key, std::string_view def = {});
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Every row, ordered by key (byte order), read from the file.
    std::vector<PrefsRow> Rows();

    // Drops the copy of the rows when another connection (another process, a hand edit) has
    // committed to the file since the last look, so the next gets read what it wrote. One
    // read of the file; the program calls it once a frame.
    void SeeOutsideChanges();

private:
    // A row as the file holds it, or the absence of the key: the gets convert (and warn about
    // a hand-edited value) from this exactly as they would from the file.
    struct Held {
        bool present = false;
        std::string kind;
        int storage = 0;  // SQLite's storage class of the value
        long long integer = 0;
        double real = 0;
        std::string text;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
    };

    // The key's row, read from the file when not held yet (or when it changed under us).
    const Held* Lookup(std::string_view key);
    void Forget(std::string_view key);
    void DropCopyIfOthersWrote();
    void NoteOwnWrite();
    // After a write: the copy takes the row as written, or forgets the key when it failed.
    void Written(bool ok, std::string_view key, Held now);
    explicit PrefsStore(std::filesystem::path file);
    void Prepare();
    bool Write(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
    void FinalizeAll();

    std::filesystem::path _file;
    sqlite3* _db = nullptr;
    // Cached statements: preparing costs more than running one of these.
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    sqlite3_stmt* _rows = nullptr;
    sqlite3_stmt* _dataVersion = nullptr;
    std::unordered_map<std::string, Held, KeyHash, std::equal_to<>> _held;
    // The process's count of writes through any store when the copy was last known good.
    unsigned long long _seenWrites = 0;
    long long _outsideVersion = -1;  // PRAGMA data_version at the last look
    // The game calls from the main thread; the lock only keeps a stray call from another
    // thread from interleaving bind/step/reset on a shared statement.
    std::mutex _lock;
};

// The static facade over the store in use. With no store in use (before start-up or after
// shut-down), gets return their default and every set logs an error naming the lost key.
class Prefs {
public:
    static void Use(PrefsStore* store);
    static PrefsStore* Current();

    static int GetInt(std::string_view key, int def = 0);
    static float GetFloat(std::string_view key, float def = 0.f);
    static std::string GetString(std::string_view key, std::string_view def = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static std::vector<PrefsRow> Rows();
    static void SeeOutsideChanges();
};

}  // namespace engine
