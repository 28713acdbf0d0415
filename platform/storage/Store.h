#pragma once
// Stored settings: typed int, float and text entries by key, kept in memory and committed to
// one SQLite file by Flush().
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

struct sqlite3;

namespace tt {

/// A key-value store of typed entries. The in-memory values are the truth: writes are seen by
/// reads at once and reach the file, all together in one transaction, at the next Flush().
/// Every read takes a default, returned when the key is missing or holds another type.
class Store {
public:
    /// What Open found.
    enum class Status {
        Closed,
        Loaded,      ///< an existing file was read
        Created,     ///< no file yet; a fresh one was written
        Recovered,   ///< the file was damaged: kept aside under a new name, a fresh one written
        MemoryOnly,  ///< no usable file: entries live in memory for this session only
    };

    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    Store(Store&&) noexcept = default;
    Store& operator=(Store&&) noexcept = default;

    /// Opens (or creates) the store at `path` and loads every entry. Never fails hard: a damaged
    /// file is kept aside and the store starts empty. False when the store runs in memory only.
    bool Open(const std::string& path);
    /// Closes the file. Writes not yet flushed are dropped.
    void Close();
    Status status() const { return status_; }

    int GetInt(const std::string& key, int def) const;
    void SetInt(const std::string& key, int value);
    float GetFloat(const std::string& key, float def) const;
    void SetFloat(const std::string& key, float value);
    std::string GetString(const std::string& key, std::string def) const;
    void SetString(const std::string& key, std::string value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    /// Commits every pending write in one transaction. On failure the file keeps its previous
    /// state, the writes stay pending and the next Flush tries again. True when the file holds
    /// what memory holds.
    bool Flush();
    bool Save() { return Flush(); }
    bool HasPendingWrites() const { return clearAll_ || !pending_.empty(); }

private:
    using Value = std::variant<int, float, std::string>;
    struct CloseDatabase {
        void operator()(sqlite3* db) const;
    };
    using Database = std::unique_ptr<sqlite3, CloseDatabase>;

    /// Why a file could not be used: Damaged files are kept aside, Unavailable ones left alone.
    enum class Fault { None, Damaged, Unavailable };

    template <class T>
    T Get(const std::string& key, T def) const;
    void Set(const std::string& key, Value value);
    Fault Load(bool existed, std::string& reason);
    Fault Connect(bool existed, std::string& reason);
    Fault CheckShape(std::string& reason);
    Fault ReadEntries(std::string& reason);
    bool Configure(std::string& error);
    bool KeepAside(std::string& aside, std::string& error);
    bool WritePending(std::string& error);
    bool RunInMemory();

    std::string path_;
    Database db_;
    Status status_ = Status::Closed;
    std::map<std::string, Value> entries_;
    /// Keys written or deleted since the last successful flush.
    std::set<std::string> pending_;
    /// DeleteAll was called since the last successful flush: the table is emptied first.
    bool clearAll_ = false;
};

}  // namespace tt
