/*
 * Keeps typed settings in a map and mirrors them to an SQLite table. Open connects, checks the
 * file, sets it up and reads the rows; a damaged file is renamed and one fresh start is tried, and
 * any remaining failure leaves the store in memory only. Setters and deletes change the map and
 * note the key, and Flush later looks up each noted key to decide between writing and deleting its
 * row. After a failed flush the connection is dropped, and the next flush reconnects and rewrites
 * everything.
 */
#include "platform/storage/Store.h"

#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"

namespace tt {
namespace fs = std::filesystem;

namespace {

// How long SQLite keeps retrying a locked file before it reports SQLITE_BUSY.
constexpr int BUSY_TIMEOUT_MS = 1000;
// These tags are stored in the type column and compared when reading, so changing one makes
// existing rows of that type unreadable.
constexpr const char* TYPE_INT = "int";
constexpr const char* TYPE_FLOAT = "float";
constexpr const char* TYPE_TEXT = "text";
/// Files SQLite keeps beside the store; they belong to it and travel with it when it is moved.
constexpr const char* SIDECAR_SUFFIXES[] = {"-journal", "-wal", "-shm"};

/// A prepared statement that finalizes itself.
class Statement {
public:
    // A failed prepare leaves the statement null and the code in rc_; Step then refuses to run,
    // and finalizing null does nothing.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }
    int rc() const { return rc_; }
    // The message belongs to the connection's latest call, so read it before making another one.
    std::string error() const { return sqlite3_errmsg(db_); }

    /// Steps once; false on an error (rc() tells which).
    bool Step() {
        // An earlier prepare or bind error stops here, so callers can bind without checking and
        // test only the result of the step.
        if (!ok()) return false;
        rc_ = sqlite3_step(stmt_);
        return rc_ == SQLITE_ROW || rc_ == SQLITE_DONE;
    }
    bool HasRow() const { return rc_ == SQLITE_ROW; }
    /// Runs a statement that returns no rows of interest, binding nothing.
    bool Run() {
        // Rows are skipped until SQLite reports the end; an error ends the loop with false.
        while (Step())
            if (!HasRow()) return true;
        return false;
    }
    // Needed before a statement is bound again, since SQLite rejects binds on one that has been
    // stepped and not reset.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        rc_ = SQLITE_OK;
    }
    void BindText(int index, std::string_view text) {
        if (ok())
            rc_ = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT);
    }
    void BindInt(int index, int value) {
        if (ok()) rc_ = sqlite3_bind_int(stmt_, index, value);
    }
    void BindDouble(int index, double value) {
        if (ok()) rc_ = sqlite3_bind_double(stmt_, index, value);
    }
    int ColumnType(int column) const { return sqlite3_column_type(stmt_, column); }
    std::string ColumnText(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // A NULL column gives an empty string. The byte count is asked for after the text, as
        // SQLite requires for the converted form, and keeps embedded zero bytes.
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    int64_t ColumnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }
    double ColumnDouble(int column) const { return sqlite3_column_double(stmt_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

/// SQLite's integrity report spans lines; the log wants one, and not a long one.
std::string OneLine(std::string text) {
    constexpr size_t MAX_LENGTH = 200;
    for (char& c : text)
        if (c == '\n') c = ' ';
    // A 250-character report becomes its first 200 characters plus "...".
    if (text.size() > MAX_LENGTH) text = text.substr(0, MAX_LENGTH) + "...";
    return text;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling symlink counts as existing.
    // Filesystem errors do not throw.
    return fs::exists(fs::symlink_status(path, ec));
}

/// `<path>.corrupt-<local time>`, with a counter when that name (or a sidecar of it) is taken.
std::string AsideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".corrupt-" + stamp;
    // Tries the base name, then base-1, base-2 and so on. A rename can replace an existing file,
    // so a second damaged store within the same second must get a different name.
    for (int counter = 0;; ++counter) {
        std::string name = counter == 0 ? base : base + "-" + std::to_string(counter);
        bool taken = Exists(name);
        for (const char* suffix : SIDECAR_SUFFIXES) taken = taken || Exists(name + suffix);
        if (!taken) return name;
    }
}

}  // namespace

// With close_v2 a connection that still has unfinalized statements is released once the last of
// them is finalized.
void Store::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

// Closes the database without flushing; pending writes are lost.
Store::~Store() = default;

bool Store::Open(const std::string& path) {
    Close();
    path_ = path;
    // Asked before Load, because connecting can create the file. The answer separates Loaded from
    // Created and affects how a failure to open is judged.
    const bool existed = Exists(path);
    std::string reason;
    const Fault fault = Load(existed, reason);
    if (fault == Fault::None) {
        status_ = existed ? Status::Loaded : Status::Created;
        log::Info("settings store {} {} ({} entries)", path_, existed ? "loaded" : "created",
                  entries_.size());
        return true;
    }
    db_.reset();
    // ReadEntries may have filled part of the map before it failed; none of that is kept.
    entries_.clear();
    if (fault == Fault::Unavailable) {
        log::Error("settings store {} cannot be used ({}); settings live in memory only",
                   path_, reason);
        return RunInMemory();
    }
    std::string aside;
    std::string error;
    if (!KeepAside(aside, error)) {
        log::Error("settings store {} is damaged ({}) and could not be moved aside ({}); "
                   "settings live in memory only",
                   path_, reason, error);
        return RunInMemory();
    }
    // The damaged file is out of the way, so this load counts as new. Recovery is tried once: any
    // fault here, of either kind, ends in memory-only mode.
    if (Load(false, error) != Fault::None) {
        log::Error("settings store {} is damaged ({}); kept aside as {}, but a fresh store "
                   "cannot be written ({}); settings live in memory only",
                   path_, reason, aside, error);
        entries_.clear();
        return RunInMemory();
    }
    log::Error("settings store {} is damaged ({}); kept aside as {}, starting with defaults",
               path_, reason, aside);
    status_ = Status::Recovered;
    return true;
}

void Store::Close() {
    db_.reset();
    path_.clear();
    entries_.clear();
    pending_.clear();
    clearAll_ = false;
    status_ = Status::Closed;
}

// Returns false so that Open can pass it on as its own result. The map and its pending keys keep
// working, but Flush refuses to write.
bool Store::RunInMemory() {
    db_.reset();
    status_ = Status::MemoryOnly;
    return false;
}

// The order matters. The shape is checked before Configure, which would otherwise add an entries
// table to some other program's database, and Configure comes before ReadEntries because a new
// file has no table to select from.
Store::Fault Store::Load(bool existed, std::string& reason) {
    Fault fault = Connect(existed, reason);
    if (fault != Fault::None) return fault;

    // Unavailable covers what another program or the OS holds against us for now; moving the
    // file aside then would throw away a healthy store.
    auto classify = [existed](int rc) {
        // Extended codes carry the primary code in the low byte: SQLITE_BUSY_RECOVERY is 261, and
        // 261 & 0xff is 5, SQLITE_BUSY.
        switch (rc & 0xff) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
            case SQLITE_NOMEM:
            case SQLITE_READONLY: return Fault::Unavailable;
            case SQLITE_CANTOPEN: return existed ? Fault::Damaged : Fault::Unavailable;
            default: return Fault::Damaged;
        }
    };

    // Opening does not read the file's contents, so a file that is no database at all first shows
    // up here.
    Statement check(db_.get(), "PRAGMA integrity_check");
    if (!check.Step()) {
        reason = check.error();
        return classify(check.rc());
    }
    if (!check.HasRow() || check.ColumnText(0) != "ok") {
        reason = "integrity check: " + OneLine(check.ColumnText(0));
        return Fault::Damaged;
    }
    if ((fault = CheckShape(reason)) != Fault::None) return fault;
    // The file read back whole, so a failure to set it up is a lock or a full disk.
    if (!Configure(reason)) return Fault::Unavailable;
    if ((fault = ReadEntries(reason)) != Fault::None) return fault;
    return Fault::None;
}

Store::Fault Store::Connect(bool existed, std::string& reason) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a handle even when opening fails, and it must be closed too, so
    // db_ takes it before the result is checked. The message is copied before the reset because it
    // lives in the handle; without a handle the text comes from the code alone.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        db_.reset();
        return existed ? Fault::Damaged : Fault::Unavailable;
    }
    sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS);
    return Fault::None;
}

Store::Fault Store::CheckShape(std::string& reason) {
    // Each comparison yields 0 or 1, so the sum counts tables named entries; over no rows it is
    // NULL, which coalesce turns into 0. A new file gives 0 and 0 and passes; a database with two
    // other tables gives 2 and 0 and is Damaged.
    Statement tables(db_.get(),
                     "SELECT count(*), coalesce(sum(name = 'entries'), 0) FROM sqlite_master "
                     "WHERE type = 'table'");
    if (!tables.Step() || !tables.HasRow()) {
        reason = tables.error();
        return Fault::Damaged;
    }
    const int64_t tableCount = tables.ColumnInt64(0);
    if (tables.ColumnInt64(1) == 0) {
        if (tableCount == 0) return Fault::None;  // a new, empty database: Configure fills it
        reason = "no entries table";
        return Fault::Damaged;
    }

    Statement columns(db_.get(), "PRAGMA table_info(entries)");
    std::string shape;
    bool keyIsPrimary = false;
    while (columns.Step() && columns.HasRow()) {
        const std::string name = columns.ColumnText(1);
        shape += (shape.empty() ? "" : ", ") + name;
        // In table_info, column 1 is the name and column 5 the 1-based place in the primary key, 0
        // for a column outside it.
        if (name == "key") keyIsPrimary = columns.ColumnInt64(5) == 1;
    }
    // The loop ends both at the last row and on an error; this tells them apart.
    if (!columns.ok()) {
        reason = columns.error();
        return Fault::Damaged;
    }
    if (shape != "key, type, value") {
        reason = "entries table has columns (" + shape + ")";
        return Fault::Damaged;
    }
    // INSERT OR REPLACE in WritePending finds the old row through this key; without it each flush
    // would add a duplicate.
    if (!keyIsPrimary) {
        reason = "entries key is not the primary key";
        return Fault::Damaged;
    }
    return Fault::None;
}

// WritePending calls this again after reconnecting, since the synchronous setting lasts only as
// long as the connection and the file may have been replaced by one without the table.
bool Store::Configure(std::string& error) {
    // A rollback journal keeps the store one file at rest. EXTRA is FULL plus a sync of the
    // folder once the journal is unlinked: in DELETE mode that unlink is the commit, and
    // without the folder sync a power cut right after Flush returned could bring the journal
    // back and roll the flush back.
    Statement journal(db_.get(), "PRAGMA journal_mode=DELETE");
    if (!journal.Step() || !journal.HasRow() || journal.ColumnText(0) != "delete") {
        error = journal.ok() ? "journal mode stays " + journal.ColumnText(0) : journal.error();
        return false;
    }
    Statement sync(db_.get(), "PRAGMA synchronous=EXTRA");
    // The value column has no declared type, so SQLite keeps integers, floats and text as they
    // were bound; ReadEntries relies on that storage class.
    Statement table(db_.get(),
                    "CREATE TABLE IF NOT EXISTS entries("
                    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)");
    if (!sync.Run() || !table.Run()) {
        error = sqlite3_errmsg(db_.get());
        return false;
    }
    return true;
}

// A row is taken only when its type tag and storage class agree. Others are logged and skipped
// without failing the load, and they stay in the file until their key is set or deleted or the
// table is emptied.
Store::Fault Store::ReadEntries(std::string& reason) {
    Statement rows(db_.get(), "SELECT key, type, value FROM entries");
    std::vector<std::string> ignored;
    while (rows.Step() && rows.HasRow()) {
        if (rows.ColumnType(0) == SQLITE_NULL) {
            ignored.push_back("a row without a key");
            continue;
        }
        const std::string key = rows.ColumnText(0);
        const std::string type = rows.ColumnText(1);
        const int storage = rows.ColumnType(2);
        if (type == TYPE_INT && storage == SQLITE_INTEGER) {
            const int64_t value = rows.ColumnInt64(2);
            // SQLite integers have 64 bits: 3000000000 exceeds INT_MAX (2147483647) and is ignored
            // instead of being cut down to a wrong value.
            if (value >= INT_MIN && value <= INT_MAX) {
                entries_[key] = static_cast<int>(value);
                continue;
            }
        } else if (type == TYPE_FLOAT &&
                   (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            // A whole number stored as an integer is accepted too: 3 reads as 3.0f.
            entries_[key] = static_cast<float>(rows.ColumnDouble(2));
            continue;
        } else if (type == TYPE_FLOAT && storage == SQLITE_NULL) {
            // SQLite stores a bound NaN as NULL.
            entries_[key] = std::numeric_limits<float>::quiet_NaN();
            continue;
        } else if (type == TYPE_TEXT && storage == SQLITE_TEXT) {
            entries_[key] = rows.ColumnText(2);
            continue;
        }
        ignored.push_back("'" + key + "' (" + type + ": " + rows.ColumnText(2) + ")");
    }
    if (!rows.ok()) {
        reason = rows.error();
        return Fault::Damaged;
    }
    if (!ignored.empty()) {
        std::string list;
        for (const std::string& item : ignored) list += (list.empty() ? "" : ", ") + item;
        log::Error("settings store {}: ignored {} unreadable entries: {}", path_, ignored.size(),
                   list);
    }
    return Fault::None;
}

bool Store::KeepAside(std::string& aside, std::string& error) {
    // The connection is closed before its file is renamed.
    db_.reset();
    aside = AsideName(path_);
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // A journal left beside a fresh store would be rolled back into it.
    for (const char* suffix : SIDECAR_SUFFIXES) {
        if (!Exists(path_ + suffix)) continue;
        // Sidecars keep their suffix after the new name because SQLite finds them by the
        // database's name. If one cannot be moved, the result is false and Open creates no fresh
        // store beside it.
        fs::rename(path_ + suffix, aside + suffix, ec);
        if (ec) {
            error = "moving " + path_ + suffix + ": " + ec.message();
            return false;
        }
    }
    return true;
}

template <class T>
T Store::Get(const std::string& key, T def) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return def;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return def;
}

void Store::Set(const std::string& key, Value value) {
    entries_[key] = std::move(value);
    // Only the key is noted. Flush reads the value from the map, so ten writes to one key cost one
    // row and the last value wins.
    pending_.insert(key);
}

int Store::GetInt(const std::string& key, int def) const { return Get(key, def); }
void Store::SetInt(const std::string& key, int value) { Set(key, value); }
float Store::GetFloat(const std::string& key, float def) const { return Get(key, def); }
void Store::SetFloat(const std::string& key, float value) { Set(key, value); }
std::string Store::GetString(const std::string& key, std::string def) const {
    return Get(key, std::move(def));
}
void Store::SetString(const std::string& key, std::string value) { Set(key, std::move(value)); }
bool Store::HasKey(const std::string& key) const { return entries_.count(key) != 0; }

void Store::DeleteKey(const std::string& key) {
    // A key that is pending but absent from the map is what tells WritePending to delete its row.
    entries_.erase(key);
    // Even a key not in memory may sit in the file as an unreadable row.
    pending_.insert(key);
}

void Store::DeleteAll() {
    entries_.clear();
    // Emptying the table covers earlier writes and deletes. Keys set after this become pending
    // again and are written after the table is emptied, in the same transaction.
    pending_.clear();
    clearAll_ = true;
}

bool Store::Flush() {
    if (status_ == Status::MemoryOnly) return false;  // said once, at Open
    if (status_ == Status::Closed) {
        log::Error("settings store: Flush called on a store that is not open");
        return false;
    }
    if (!HasPendingWrites()) return true;
    std::string error;
    if (!WritePending(error)) {
        log::Error("settings store {}: flush failed ({}); the writes are kept for the next flush",
                   path_, error);
        // The next flush reconnects: this connection may be read-only or broken.
        db_.reset();
        return false;
    }
    // Cleared only after the commit succeeded; the failure path above leaves both marks for the
    // next try.
    pending_.clear();
    clearAll_ = false;
    return true;
}

bool Store::WritePending(std::string& error) {
    // db_ is null here after a failed flush. If Configure fails, the new connection is still set,
    // and Flush resets it so that the next try comes through here and rewrites everything.
    if (!db_) {
        std::string reason;
        if (Connect(true, reason) != Fault::None || !Configure(reason)) {
            error = reason;
            return false;
        }
        // A fresh connection may see a file that lost what the old one wrote (replaced,
        // restored): rewrite everything, memory is the truth.
        clearAll_ = true;
        for (const auto& [key, value] : entries_) pending_.insert(key);
    }
    sqlite3* db = db_.get();
    // IMMEDIATE takes the write lock at once, so another writer shows up here and not halfway
    // through the changes.
    Statement begin(db, "BEGIN IMMEDIATE");
    Statement clear(db, "DELETE FROM entries");
    Statement upsert(db, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?, ?, ?)");
    Statement remove(db, "DELETE FROM entries WHERE key = ?");
    Statement commit(db, "COMMIT");
    bool ok = begin.Run() && (!clearAll_ || clear.Run());
    // The first failure stops the loop and keeps the commit from running.
    for (auto key = pending_.begin(); ok && key != pending_.end(); ++key) {
        auto entry = entries_.find(*key);
        if (entry == entries_.end()) {
            remove.Reset();
            remove.BindText(1, *key);
            ok = remove.Run();
            continue;
        }
        upsert.Reset();
        upsert.BindText(1, *key);
        if (const int* i = std::get_if<int>(&entry->second)) {
            upsert.BindText(2, TYPE_INT);
            upsert.BindInt(3, *i);
        } else if (const float* f = std::get_if<float>(&entry->second)) {
            upsert.BindText(2, TYPE_FLOAT);
            // Widening a float to double is exact, so ReadEntries narrows it back to the same
            // float.
            upsert.BindDouble(3, *f);
        } else {
            upsert.BindText(2, TYPE_TEXT);
            upsert.BindText(3, std::get<std::string>(entry->second));
        }
        ok = upsert.Run();
    }
    ok = ok && commit.Run();
    if (ok) return true;
    // Taken before the rollback, whose own result would replace the message.
    error = sqlite3_errmsg(db);
    // Autocommit is off only inside a transaction. If BEGIN failed, or SQLite already rolled back
    // by itself, there is nothing to undo and ROLLBACK would be an error.
    if (!sqlite3_get_autocommit(db)) {
        Statement rollback(db, "ROLLBACK");
        rollback.Run();
    }
    return false;
}

}  // namespace tt
