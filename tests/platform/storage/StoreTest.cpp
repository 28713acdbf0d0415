/*
 * Checks a key/value store backed by an SQLite file: typed reads, pending writes, the flush, and
 * what happens on damaged or unusable files. Tests drive the store through its public calls, then
 * look at the same file from outside, through a plain SQLite connection, a second store or the raw
 * bytes. Most crash and flush checks rest on an "old" and a "new" save of seventeen entries, so
 * that a half-written file shows up as a mixture. Permission, file-size and kill tests run the
 * store in a forked child, which keeps dropped privileges, limits and signals out of the test
 * process.
 */
#include "platform/storage/Store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using log::Level;
using log::ScopedLogCapture;

// ---------------------------------------------------------------------------------------------
// Helpers

std::string ReadBytes(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, with no failure recorded here; the
    // caller's comparison has to catch it.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream closes on return, so the bytes are in the file before the
// caller opens a store on it.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

/// Runs SQL on its own connection, the way a second program would see the file. Returns the
/// rows as "a|b|c" lines.
std::vector<std::string> Query(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    // The create flag lets this function also build a database from nothing, which SqliteFileWith
    // relies on. After a failed open the handle can still carry the error message, so it is read
    // first and closed afterwards.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    // SQLite calls this once per result row, with a null pointer for an SQL NULL. The columns c,
    // int and 30 become "c|int|30". Returning 0 asks for the next row; anything else would abort
    // the query.
    auto collect = [](void* out, int columns, char** values, char**) {
        std::string row;
        for (int i = 0; i < columns; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
    };
    char* error = nullptr;
    // Runs every statement in the string, so callers can pass several separated by semicolons. The
    // error text belongs to SQLite and has to go back through sqlite3_free. Rows gathered before
    // an error are still returned.
    if (sqlite3_exec(db, sql.c_str(), collect, &rows, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << error;
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return rows;
}

/// Forks, runs `body` in the child and expects it to end with no failed expectation. As root
/// the child first becomes an unprivileged user, so file and folder permissions bind it.
void RunInChild(const fs::path& dir, const std::function<void()>& body) {
    constexpr uid_t NOBODY = 65534;
    // Root passes permission checks regardless of the mode bits, so a read-only file would not
    // stop it. The child will run as another user, and it must own the files to be able to chmod
    // them.
    if (geteuid() == 0) {
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            ASSERT_EQ(chown(entry.path().c_str(), NOBODY, NOBODY), 0);
        // The recursive iterator visits what is inside the folder but not the folder itself, which
        // the bodies also chmod.
        ASSERT_EQ(chown(dir.c_str(), NOBODY, NOBODY), 0);
    }
    // The child inherits a copy of the stdio buffer; text still in it at the fork would be printed
    // twice.
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to go first: once the user id is dropped, the process no longer has the
        // right to change its group.
        if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
            std::printf("cannot drop root privileges to uid %d\n", static_cast<int>(NOBODY));
            std::fflush(stdout);
            _exit(2);
        }
        body();
        std::fflush(stdout);
        // The child's test results live in its own memory, so the exit code is what carries the
        // verdict to the parent. A failed ASSERT in the body returns from the body alone and still
        // ends up here. _exit skips the exit handlers and static destructors copied from the
        // parent.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only for a child that exited by itself, so a death by signal is
    // ruled out first.
    ASSERT_TRUE(WIFEXITED(status)) << "child died from signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's expectations failed (see above)";
}

/// The shape of a game's save: sixteen ints and a text, written all together.
constexpr int INT_KEYS = 16;

std::string IntKey(int i) { return "int" + std::to_string(i); }

// Base 100 stores 100 to 115 and base 200 stores 200 to 215. The ranges do not overlap, so a
// single value tells which save it came from. Nothing is flushed here; that is up to the caller.
void WriteSave(Store& store, int base, const std::string& text) {
    for (int i = 0; i < INT_KEYS; ++i) store.SetInt(IntKey(i), base + i);
    store.SetString("text", text);
}

/// "old", "new" or "mixed" for a save written by WriteSave with base 100/"old" or 200/"new".
std::string SaveState(const Store& store) {
    // Counts matches among the seventeen entries. Missing or unreadable entries read as -1 or an
    // empty text and count for neither side. With ten new ints, six old ones and the old text the
    // result is "mixed (7 old, 10 new)".
    int old = 0;
    int fresh = 0;
    for (int i = 0; i < INT_KEYS; ++i) {
        const int value = store.GetInt(IntKey(i), -1);
        old += value == 100 + i;
        fresh += value == 200 + i;
    }
    const std::string text = store.GetString("text", "");
    old += text == "old";
    fresh += text == "new";
    if (old == INT_KEYS + 1) return "old";
    if (fresh == INT_KEYS + 1) return "new";
    return "mixed (" + std::to_string(old) + " old, " + std::to_string(fresh) + " new)";
}

// Gives each test its own temporary folder, so journals and kept-aside files can be listed without
// meeting those of another test. The store file itself is not created in advance: a test that
// opens path_ straight away starts with no file.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tt-store-XXXXXX").string();
        // mkdtemp creates the folder and writes its unique name over the X characters in place, so
        // the pattern is a writable string and dir_ is taken from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ / "settings.db";
    }
    void TearDown() override {
        // A test that stops between its two chmod calls leaves the folder read-only, and its
        // entries could then not be deleted. The error code overload keeps a failed cleanup from
        // throwing.
        chmod(dir_.c_str(), 0755);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    /// A store at path() holding the "old" save, flushed and closed.
    void WriteOldSave() {
        // Overwrites the seventeen entries of the save and leaves other keys in an existing file
        // as they are. A failed ASSERT returns from this helper but does not stop the calling
        // test.
        Store store;
        ASSERT_TRUE(store.Open(path_));
        WriteSave(store, 100, "old");
        ASSERT_TRUE(store.Flush());
    }

    // Reads through a second store, so it sees what was committed and not what another store still
    // holds in memory. The result of Open is not checked: a store without the entries gives "mixed
    // (0 old, 0 new)", which fails the caller's comparison.
    std::string StateOnDisk() {
        Store store;
        store.Open(path_);
        return SaveState(store);
    }

    /// Files kept aside for path(), sidecars left out.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        const std::string prefix = path_.filename().string() + ".corrupt-";
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 tests whether the name starts with the prefix, here
            // "settings.db.corrupt-".
            if (name.rfind(prefix, 0) == 0 && name.find("-journal") == std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }

    fs::path dir_;
    fs::path path_;
};

// ---------------------------------------------------------------------------------------------
// Typed entries

TEST_F(StoreTest, ReadOfAnotherTypeYieldsTheReadsDefault) {
    // The values double as indexes into names, so both lists must keep the same order.
    enum Type { INT, FLOAT, TEXT };
    const char* names[] = {"int", "float", "text"};
    auto write = [](Store& store, Type type) {
        if (type == INT) store.SetInt("k", 7);
        if (type == FLOAT) store.SetFloat("k", 2.5f);
        if (type == TEXT) store.SetString("k", "seven");
    };
    // The key exists whatever its type, but just the getter of the written type may return the
    // value. For a float entry the expected reads are -1, 2.5 and "def". 2.5 has an exact binary
    // form, so comparing for equality is sound.
    auto check = [&](const Store& store, Type written, const char* where) {
        SCOPED_TRACE(std::string(names[written]) + " entry, " + where);
        EXPECT_TRUE(store.HasKey("k"));
        EXPECT_EQ(store.GetInt("k", -1), written == INT ? 7 : -1);
        EXPECT_EQ(store.GetFloat("k", -1.0f), written == FLOAT ? 2.5f : -1.0f);
        EXPECT_EQ(store.GetString("k", "def"), written == TEXT ? "seven" : "def");
    };
    // The rounds share one file, so the second and third also replace an entry loaded with another
    // type. The first store is still open when the file is reopened, so its flush must not leave a
    // lock that shuts out a reader.
    for (Type written : {INT, FLOAT, TEXT}) {
        Store store;
        ASSERT_TRUE(store.Open(path_));
        write(store, written);
        check(store, written, "in memory");
        ASSERT_TRUE(store.Flush());
        Store reopened;
        ASSERT_TRUE(reopened.Open(path_));
        check(reopened, written, "after reopening");
    }
}

TEST_F(StoreTest, OverwritingWithAnotherTypeReplacesTheType) {
    // Clearing an int entry by writing an empty text must make int reads fall back to the
    // default, in memory and in the file.
    Store store;
    ASSERT_TRUE(store.Open(path_));
    store.SetInt("stage", 1003);
    ASSERT_TRUE(store.Flush());
    store.SetString("stage", "");
    EXPECT_EQ(store.GetInt("stage", -1), -1);
    ASSERT_TRUE(store.Flush());
    Store reopened;
    ASSERT_TRUE(reopened.Open(path_));
    EXPECT_EQ(reopened.GetInt("stage", -1), -1);
    // An empty text is still an entry: the read yields the stored "" and not the default "x".
    EXPECT_EQ(reopened.GetString("stage", "x"), "");
}

TEST_F(StoreTest, MissingKeysReadTheirDefault) {
    Store store;
    ASSERT_TRUE(store.Open(path_));
    EXPECT_EQ(store.status(), Store::Status::Created);
    EXPECT_FALSE(store.HasKey("HaveCoin"));
    EXPECT_EQ(store.GetInt("HaveCoin", 0), 0);
    EXPECT_EQ(store.GetInt("ChoisedSeOn", 1), 1);
    EXPECT_EQ(store.GetFloat("volume", 0.75f), 0.75f);
    EXPECT_EQ(store.GetString("LoginTime", ""), "");
}

TEST_F(StoreTest, EdgeValuesSurviveTheFile) {
    // The explicit length 3 keeps the zero byte and the b after it; without it the string would
    // end after the a. The quote would end an SQL literal if the store pasted text into its
    // statements. It serves as key and as value.
    const std::string awkward = std::string("a\0b", 3) + "'); DROP TABLE entries; --";
    {
        Store store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        store.SetFloat("tenth", 0.1f);
        store.SetFloat("inf", -std::numeric_limits<float>::infinity());
        // SQLite turns a NaN bound as a number into NULL, so this value comes back only if the
        // store makes allowance for that.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetString("empty", "");
        store.SetString("日本語キー", "ステージ 12 クリア");
        store.SetString(awkward, awkward);
        ASSERT_TRUE(store.Flush());
    }
    Store store;
    ASSERT_TRUE(store.Open(path_));
    EXPECT_EQ(store.GetInt("min", 0), INT_MIN);
    EXPECT_EQ(store.GetInt("max", 0), INT_MAX);
    // 0.1f is not exactly one tenth, but widening a float to double and narrowing it again gives
    // the same float, so equality is the right check.
    EXPECT_EQ(store.GetFloat("tenth", 0), 0.1f);
    EXPECT_EQ(store.GetFloat("inf", 0), -std::numeric_limits<float>::infinity());
    // NaN compares unequal to everything, itself included, so EXPECT_EQ could not be used.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 0)));
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "def"), "");
    EXPECT_EQ(store.GetString("日本語キー", ""), "ステージ 12 クリア");
    EXPECT_EQ(store.GetString(awkward, ""), awkward);
}

TEST_F(StoreTest, DeletesReachTheFileAtTheFlush) {
    {
        Store store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        ASSERT_TRUE(store.Flush());
        // The key has already been flushed, so the next flush has to remove a row from the file,
        // not merely cancel a pending write.
        store.DeleteKey("a");
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("a", -1), -1);
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_EQ(Query(path_, "SELECT key FROM entries ORDER BY key"),
              (std::vector<std::string>{"b", "c"}));
    {
        Store store;
        ASSERT_TRUE(store.Open(path_));
        store.DeleteAll();
        store.SetInt("c", 30);  // written after the DeleteAll, so it must survive it
        EXPECT_FALSE(store.HasKey("b"));
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_EQ(Query(path_, "SELECT key, type, value FROM entries"),
              (std::vector<std::string>{"c|int|30"}));
}

// ---------------------------------------------------------------------------------------------
// Pending writes and the flush

TEST_F(StoreTest, WritesReachOtherConnectionsOnlyAtTheFlush) {
    Store store;
    ASSERT_TRUE(store.Open(path_));
    store.SetInt("HaveCoin", 10);
    ASSERT_TRUE(store.Flush());

    store.SetInt("HaveCoin", 250);
    store.SetString("LoginTime", "12/23/2026 8:42:05 PM");
    EXPECT_EQ(store.GetInt("HaveCoin", 0), 250);
    EXPECT_TRUE(store.HasPendingWrites());
    {
        // Opened while the first store holds pending changes: it must neither see them nor be
        // blocked by them.
        Store other;
        ASSERT_TRUE(other.Open(path_));
        EXPECT_EQ(other.GetInt("HaveCoin", 0), 10);
        EXPECT_FALSE(other.HasKey("LoginTime"));
    }
    EXPECT_EQ(Query(path_, "SELECT key, type, value FROM entries"),
              (std::vector<std::string>{"HaveCoin|int|10"}));

    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(Query(path_, "SELECT key, type, value FROM entries ORDER BY key"),
              (std::vector<std::string>{"HaveCoin|int|250",
                                        "LoginTime|text|12/23/2026 8:42:05 PM"}));
}

TEST_F(StoreTest, CloseDropsUnflushedWrites) {
    WriteOldSave();
    {
        Store store;
        ASSERT_TRUE(store.Open(path_));
        // The scope ends without a Flush, so the destructor must discard these entries instead of
        // saving them.
        WriteSave(store, 200, "new");
    }
    EXPECT_EQ(StateOnDisk(), "old");
}

// A file layer that kills the process at its Nth write, sync, truncate or delete, so a flush
// can be cut off at every step of its commit.
namespace crash {

// The default file layer that the functions below forward to; null until Install has run.
sqlite3_vfs* base = nullptr;
// SQLite keeps the pointer it is given at registration, so this object has to outlive every use of
// the layer.
sqlite3_vfs vfs;
int stepsLeft = 0;  // 0: never

// The kill comes before the operation is forwarded: with stepsLeft at 3, two operations take place
// and the third does not reach the disk. SIGKILL cannot be caught, so no destructor or rollback
// runs and the files stay as they were at that moment.
void Step() {
    if (stepsLeft > 0 && --stepsLeft == 0) raise(SIGKILL);
}

// SQLite allocates the memory and passes it around as sqlite3_file*, so that member must stay
// first for the casts to hold.
struct File {
    sqlite3_file file;
    sqlite3_file* real;  // the base layer's file, stored right behind this struct
};

// The base layer casts the pointer it receives to its own struct, so every forwarded call has to
// pass the inner file and not the outer one.
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* data, int size, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), data, size, offset);
}
// Operations that change or sync files count as steps; reads, locks and queries are forwarded
// uncounted, since a kill there would leave the same files as a kill at the next counted step.
int Write(sqlite3_file* f, const void* data, int size, sqlite3_int64 offset) {
    Step();
    return Real(f)->pMethods->xWrite(Real(f), data, size, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    Step();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    Step();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

// Version 1: no shared memory or memory mapping, which a rollback journal does not need.
const sqlite3_io_methods METHODS = {
    1,    Close,      Read,       Write,    Truncate, Sync, FileSize, Lock, Unlock,
    CheckReservedLock, FileControl, SectorSize, DeviceCharacteristics, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = base->xOpen(base, name, file->real, flags, outFlags);
    // SQLite calls xClose whenever the method table is set, even after a failed open. Copying the
    // base layer's null keeps it from closing a file that was not opened.
    f->pMethods = file->real->pMethods ? &METHODS : nullptr;
    return rc;
}

// With a rollback journal that is deleted at the end, this deletion is what commits, so the kill
// just before it is the last one that must still yield the old save.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    Step();
    return base->xDelete(base, name, syncDir);
}

/// Makes this process's SQLite go through the layer above.
void Install() {
    // Call this once per process. On a second call the default layer would be this one, so base
    // would point at vfs itself and an open would recurse without end.
    base = sqlite3_vfs_find(nullptr);
    vfs = *base;
    vfs.zName = "crash";
    // SQLite allocates this many bytes per open file, so it has to cover this struct and the base
    // layer's file behind it.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    // The 1 makes the layer the default, so a store that names no layer is routed through it. The
    // registration happens in the forked writer, and the test process keeps the ordinary layer.
    sqlite3_vfs_register(&vfs, 1);
}

}  // namespace crash

/// Forks a writer that loads the store at `path`, writes the "new" save and flushes it, killed
/// with SIGKILL at its `step`th file operation of the flush, or right after the flush returned.
/// True when the flush returned.
bool KillDuringFlush(const fs::path& path, int step) {
    // The pipe tells the two endings apart: a writer whose flush returned sends one byte, a killed
    // one sends nothing.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe";
        return false;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        crash::Install();
        // Created after the fork, because an SQLite connection must not be carried from one
        // process into another.
        Store store;
        if (!store.Open(path)) _exit(3);
        WriteSave(store, 200, "new");
        // Armed after the load and the pending writes, so the operations of Open are not counted
        // and step 1 is the first one of the flush.
        crash::stepsLeft = step;
        const char flushed = store.Flush() ? 'y' : 'n';
        // Still alive: the flush returned. Report, then wait for SIGKILL.
        if (write(pipeFds[1], &flushed, 1) != 1) _exit(4);
        // Staying here keeps the store's destructor from running, so the file is judged as the
        // flush left it, without a regular close.
        for (;;) pause();
    }
    // The parent's copy of the write end must be closed before reading. Otherwise the read would
    // wait forever after a kill, because the pipe would still have a writer.
    close(pipeFds[1]);
    char flushed = 0;
    // One byte read means that the flush returned; 0 means end of file, as the writer died first.
    const bool survived = child > 0 && read(pipeFds[0], &flushed, 1) == 1;
    close(pipeFds[0]);
    if (survived) kill(child, SIGKILL);
    int status = 0;
    // Collects the child in both cases. Its exit codes 3 and 4 fail the signal check below, so a
    // writer that could not open the store or report is not taken for a killed one.
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "writer ended otherwise: " << status;
    EXPECT_TRUE(!survived || flushed == 'y') << "the flush returned false";
    return survived;
}

TEST_F(StoreTest, FlushCutOffAtAnyStepLeavesAllOldOrAllNew) {
    bool sawOld = false;
    bool flushReturned = false;
    // Walks the kill forward one operation at a time until the flush outruns it. For a flush of 12
    // operations, steps 1 to 12 kill it and step 13 lets it return; 200 merely bounds the loop.
    for (int step = 1; step <= 200 && !flushReturned; ++step) {
        SCOPED_TRACE("killed at file operation " + std::to_string(step));
        // A kill after the commit point leaves the new save in the file, so the old one is written
        // again before the next round.
        WriteOldSave();
        flushReturned = KillDuringFlush(path_, step);

        ScopedLogCapture log;
        Store store;
        ASSERT_TRUE(store.Open(path_));
        // A crash is not damage: the journal is rolled back, nothing is moved aside.
        EXPECT_EQ(store.status(), Store::Status::Loaded);
        EXPECT_EQ(log.Count(Level::Error), 0);
        EXPECT_TRUE(AsideFiles().empty());
        const std::string state = SaveState(store);
        if (flushReturned) {
            EXPECT_EQ(state, "new") << "killed right after the flush returned";
        } else {
            EXPECT_TRUE(state == "old" || state == "new") << state;
            sawOld = sawOld || state == "old";
        }
    }
    // If this fails, the flush needed at least 200 operations and its later steps went untested.
    EXPECT_TRUE(flushReturned);
    EXPECT_TRUE(sawOld) << "no kill landed before the commit point";
}

TEST_F(StoreTest, CrashedStoreOnAReadOnlyFileIsLeftAlone) {
    // The journal of a cut-off flush can only be rolled back with write access. Without it
    // the store is unusable for now, but it is not damaged: it must not be moved aside.
    const fs::path journal = path_.string() + "-journal";
    bool hot = false;
    for (int step = 1; step <= 200 && !hot; ++step) {
        // A leftover journal would be rolled back by the next open. It can be dropped here because
        // the previous round was not hot: either there was no journal or the store file was still
        // unchanged.
        fs::remove(journal);
        WriteOldSave();
        const std::string old = ReadBytes(path_);
        // The flush got through, so later steps would bring nothing new; hot stays false and the
        // assertion below reports it.
        if (KillDuringFlush(path_, step)) break;
        // Hot: the store file already holds part of the new save.
        hot = fs::exists(journal) && ReadBytes(path_) != old;
    }
    ASSERT_TRUE(hot) << "no kill left a hot journal behind";
    const std::string before = ReadBytes(path_);
    RunInChild(dir_, [&] {
        ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
        ScopedLogCapture log;
        Store store;
        EXPECT_FALSE(store.Open(path_));
        EXPECT_EQ(store.status(), Store::Status::MemoryOnly);
        EXPECT_EQ(log.Count(Level::Error), 1);
        // The parent may be an ordinary user too and needs write access again for the rollback at
        // the end.
        ASSERT_EQ(chmod(path_.c_str(), 0644), 0);
    });
    EXPECT_TRUE(AsideFiles().empty());
    // Must come before StateOnDisk, whose open rolls the journal back and thereby changes the
    // file.
    EXPECT_TRUE(ReadBytes(path_) == before) << "the store file was changed";
    EXPECT_EQ(StateOnDisk(), "old");
}

TEST_F(StoreTest, FullDiskFailsTheFlushAndTheNextOneCatchesUp) {
    WriteOldSave();
    const auto fileSize = static_cast<rlim_t>(fs::file_size(path_));
    // No room at all; room for part of the journal; room for the journal but not for the
    // store's growth (the new text needs overflow pages).
    for (rlim_t limit : {rlim_t{0}, rlim_t{1024}, fileSize}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        // The ignored signal and the size limit apply to a whole process, so they are set in a
        // child that ends with the round.
        RunInChild(dir_, [&] {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            Store store;
            ASSERT_TRUE(store.Open(path_));
            const std::string big(40000, 'n');
            WriteSave(store, 200, "new");
            store.SetString("big", big);

            rlimit rl{};
            getrlimit(RLIMIT_FSIZE, &rl);
            // Lowers just the soft limit. An unprivileged process cannot raise its hard limit
            // again, and the retry below needs the old room back.
            const rlimit tight{limit, rl.rlim_max};
            setrlimit(RLIMIT_FSIZE, &tight);
            {
                ScopedLogCapture log;
                EXPECT_FALSE(store.Flush());
                EXPECT_EQ(log.Count(Level::Error, "flush failed"), 1);
            }
            EXPECT_TRUE(store.HasPendingWrites());
            EXPECT_EQ(store.GetString("big", ""), big);
            // Read while the limit still holds: the failed flush must leave a file that another
            // store can load.
            EXPECT_EQ(StateOnDisk(), "old");

            setrlimit(RLIMIT_FSIZE, &rl);
            // Nothing is set again before the retry, so the store itself must have kept what the
            // failed flush could not write.
            EXPECT_TRUE(store.Flush());
            EXPECT_FALSE(store.HasPendingWrites());
            Store reopened;
            ASSERT_TRUE(reopened.Open(path_));
            EXPECT_EQ(SaveState(reopened), "new");
            EXPECT_EQ(reopened.GetString("big", ""), big);
        });
        std::error_code ec;
        // The retry left the new save and the big text behind. Starting from no file brings back
        // the small size that the third limit was measured from.
        fs::remove(path_, ec);
        WriteOldSave();
    }
}

TEST_F(StoreTest, ReadOnlyFileOrFolderFailsTheFlushUntilWritableAgain) {
    struct Case {
        const char* name;
        bool folder;       // else the file
        bool beforeOpen;   // else between the open and the flush
    };
    const Case cases[] = {
        {"read-only file", false, true},
        {"read-only folder, before the open", true, true},
        {"read-only folder, after the open", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path_);
        WriteOldSave();
        RunInChild(dir_, [&] {
            // A read-only folder stops the flush even when the file is writable, because SQLite
            // has to create its journal beside it.
            const fs::path& target = c.folder ? dir_ : path_;
            // 0555 keeps the execute bit, without which the files inside could not be reached at
            // all and the open would fail too.
            const mode_t readOnly = c.folder ? 0555 : 0444;
            const mode_t writable = c.folder ? 0755 : 0644;
            Store store;
            if (c.beforeOpen) {
                ASSERT_EQ(chmod(target.c_str(), readOnly), 0);
            }
            // Loading needs read access alone, so the open must succeed in each case and the
            // trouble must first appear at the flush.
            ASSERT_TRUE(store.Open(path_));
            EXPECT_EQ(store.status(), Store::Status::Loaded);
            if (!c.beforeOpen) {
                ASSERT_EQ(chmod(target.c_str(), readOnly), 0);
            }
            WriteSave(store, 200, "new");
            {
                ScopedLogCapture log;
                EXPECT_FALSE(store.Flush());
                EXPECT_EQ(log.Count(Level::Error), 1);
            }
            EXPECT_EQ(SaveState(store), "new");
            EXPECT_EQ(StateOnDisk(), "old");

            ASSERT_EQ(chmod(target.c_str(), writable), 0);
            EXPECT_TRUE(store.Flush());
            EXPECT_EQ(StateOnDisk(), "new");
            EXPECT_TRUE(AsideFiles().empty()) << "a locked-down store is not a damaged one";
        });
    }
}

TEST_F(StoreTest, FlushAfterAFailedOneWritesAllThatMemoryHolds) {
    // Between the failed flush and the retry the file is replaced (here: removed); the retry
    // must not write only the keys that were pending.
    RunInChild(dir_, [&] {
        Store store;
        ASSERT_TRUE(store.Open(path_));
        WriteSave(store, 100, "old");
        ASSERT_TRUE(store.Flush());
        ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
        // The one key pending at the failed flush. A retry that wrote nothing else into the new
        // file would make SaveState report "mixed (0 old, 0 new)" below.
        store.SetInt("late", 1);
        EXPECT_FALSE(store.Flush());
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        // The store still exists while its file disappears, so the retry has to create a new file
        // at the path.
        fs::remove(path_);
        EXPECT_TRUE(store.Flush());
        Store reopened;
        ASSERT_TRUE(reopened.Open(path_));
        EXPECT_EQ(SaveState(reopened), "old");
        EXPECT_EQ(reopened.GetInt("late", 0), 1);
    });
}

// ---------------------------------------------------------------------------------------------
// Damaged and unusable files

/// A store file holding the "old" save plus enough text to span several pages.
std::string HealthyStoreBytes(const fs::path& scratch) {
    {
        Store store;
        // EXPECT instead of ASSERT, since a fatal assertion can be used only in a function that
        // returns void. The inner scope closes the store before its bytes are read.
        EXPECT_TRUE(store.Open(scratch));
        WriteSave(store, 100, "old");
        // 9000 bytes exceed two pages of 4096, so together with the other entries the file is long
        // enough for the cuts made from it.
        store.SetString("padding", std::string(9000, 'p'));
        EXPECT_TRUE(store.Flush());
    }
    std::string bytes = ReadBytes(scratch);
    fs::remove(scratch);
    return bytes;
}

// Builds a database the store did not write. Query has closed its connection by the time the bytes
// are read, and removing the file frees the scratch path for the next call.
std::string SqliteFileWith(const fs::path& scratch, const std::string& sql) {
    Query(scratch, sql);
    std::string bytes = ReadBytes(scratch);
    fs::remove(scratch);
    return bytes;
}

TEST_F(StoreTest, DamagedFileIsKeptAsideAndTheStoreStartsFresh) {
    const fs::path scratch = dir_ / "scratch.db";
    const std::string healthy = HealthyStoreBytes(scratch);
    // The deepest cut below lies at 2 * 4096 + 1000 = 9192, so more than 12288 bytes guarantee
    // that it really shortens the file.
    ASSERT_GT(healthy.size(), 3 * 4096u);
    std::string garbled = healthy;
    // Starts at the second page: the first one, with the file header and the schema, stays intact,
    // so the damage lies deeper than a check of the header reaches.
    for (size_t i = 4096; i < healthy.size(); i += 7) garbled[i] = static_cast<char>(i * 31);
    // Reading the entries never touches the key index, so only the integrity check sees this.
    std::string indexGarbled;
    {
        Store store;
        ASSERT_TRUE(store.Open(scratch));
        WriteSave(store, 100, "old");
        ASSERT_TRUE(store.Flush());
        store.Close();
        const std::vector<std::string> root = Query(
            scratch, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_entries_1'");
        ASSERT_EQ(root.size(), 1u);
        indexGarbled = ReadBytes(scratch);
        // Page numbers start at 1, so a root page of 3 begins at byte (3 - 1) * 4096 = 8192.
        const size_t page = (std::stoul(root[0]) - 1) * 4096;
        ASSERT_LE(page + 4096, indexGarbled.size());
        // Seventeen short keys need about 8 + 17 * 2 = 42 bytes of page header and cell pointers.
        // Starting at 200 leaves those intact and hits the key content stored toward the end of
        // the page.
        for (size_t i = page + 200; i < page + 4096; i += 3) indexGarbled[i] = '\x5a';
        fs::remove(scratch);
    }
    std::string badHeader = healthy;
    // These 16 bytes hold the signature by which SQLite recognises its files.
    for (size_t i = 0; i < 16; ++i) badHeader[i] = 'x';

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"text file", std::string(3000, 'a') + "not a database\n"},
        {"header garbled", badHeader},
        {"truncated inside the header", healthy.substr(0, 60)},
        {"truncated after the first page", healthy.substr(0, 4096)},
        {"truncated mid-page", healthy.substr(0, 2 * 4096 + 1000)},
        {"pages overwritten with garbage", garbled},
        {"key index garbled", indexGarbled},
        {"entries table of the wrong shape",
         SqliteFileWith(scratch, "CREATE TABLE entries(name TEXT, number INTEGER);"
                                 "INSERT INTO entries VALUES('a', 1)")},
        {"entries key not the primary key",
         SqliteFileWith(scratch, "CREATE TABLE entries(key TEXT, type TEXT, value)")},
        {"another program's database",
         SqliteFileWith(scratch, "CREATE TABLE scores(player TEXT, points INTEGER)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the files kept by the previous round, so that finding exactly one below proves it
        // came from this round.
        for (const fs::path& old : AsideFiles()) fs::remove(old);
        fs::remove(path_);
        WriteBytes(path_, c.bytes);
        {
            ScopedLogCapture log;
            Store store;
            EXPECT_TRUE(store.Open(path_));
            EXPECT_EQ(store.status(), Store::Status::Recovered);
            // ASSERT, because the next line indexes the list.
            ASSERT_EQ(log.errors().size(), 1u);
            EXPECT_NE(log.errors()[0].find("damaged"), std::string::npos) << log.errors()[0];
            EXPECT_EQ(store.GetInt(IntKey(0), -1), -1);
            EXPECT_FALSE(store.HasKey("text"));
            // Recovery must end in a store that can be written and saved, not merely opened.
            store.SetInt("after", 1);
            EXPECT_TRUE(store.Flush());
        }
        const std::vector<fs::path> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // The bytes must match exactly, so the damaged file may not be repaired or written to
        // before it is moved. Comparing inside EXPECT_TRUE keeps a failure from printing whole
        // binary files.
        EXPECT_TRUE(ReadBytes(aside[0]) == c.bytes) << "kept-aside file differs from the damaged one";

        ScopedLogCapture log;
        Store fresh;
        EXPECT_TRUE(fresh.Open(path_));
        // Loaded and no longer Recovered: the replacement is a regular store, and the damage is
        // reported once.
        EXPECT_EQ(fresh.status(), Store::Status::Loaded);
        EXPECT_EQ(fresh.GetInt("after", 0), 1);
        EXPECT_EQ(log.Count(Level::Error), 0);
    }
}

TEST_F(StoreTest, KeptAsideFilesNeverOverwriteEachOther) {
    const std::string first = "first damaged store";
    const std::string second = "second damaged store";
    // Both rounds use the same path in quick succession, so kept-aside names that differed just by
    // a coarse time would collide.
    for (const std::string& bytes : {first, second}) {
        WriteBytes(path_, bytes);
        Store store;
        EXPECT_TRUE(store.Open(path_));
        EXPECT_EQ(store.status(), Store::Status::Recovered);
    }
    std::vector<std::string> kept;
    for (const fs::path& aside : AsideFiles()) kept.push_back(ReadBytes(aside));
    // Directory order is unspecified, so the contents are sorted before the comparison.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{first, second}));
}

TEST_F(StoreTest, FolderInPlaceOfTheFileIsKeptAside) {
    fs::create_directory(path_);
    WriteBytes(path_ / "inside.txt", "keep me");
    ScopedLogCapture log;
    Store store;
    EXPECT_TRUE(store.Open(path_));
    EXPECT_EQ(store.status(), Store::Status::Recovered);
    EXPECT_EQ(log.Count(Level::Error), 1);
    const std::vector<fs::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // The folder must be moved as a whole, with its contents still in it.
    EXPECT_EQ(ReadBytes(aside[0] / "inside.txt"), "keep me");
    store.SetInt("a", 1);
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(fs::is_regular_file(path_));
}

TEST_F(StoreTest, UnreadableEntriesAreSkippedWithOneLogLine) {
    WriteOldSave();
    // Each row contradicts its type in another way: a word as int, 2 to the power of 40 where a
    // 32-bit int ends at 2147483647, an unknown type name, and a number as text.
    Query(path_,
          "INSERT INTO entries VALUES('wordInInt', 'int', 'twelve');"
          "INSERT INTO entries VALUES('hugeInt', 'int', 1099511627776);"
          "INSERT INTO entries VALUES('unknownType', 'bool', 1);"
          "INSERT INTO entries VALUES('numberInText', 'text', 5)");
    ScopedLogCapture log;
    Store store;
    ASSERT_TRUE(store.Open(path_));
    EXPECT_EQ(store.status(), Store::Status::Loaded);
    EXPECT_TRUE(AsideFiles().empty());
    // One line has to name all four keys, so a file with many bad rows does not flood the log.
    ASSERT_EQ(log.errors().size(), 1u);
    for (const char* key : {"wordInInt", "hugeInt", "unknownType", "numberInText"}) {
        EXPECT_NE(log.errors()[0].find(key), std::string::npos) << key;
        EXPECT_FALSE(store.HasKey(key)) << key;
    }
    EXPECT_EQ(store.GetInt("hugeInt", -1), -1);
    EXPECT_EQ(SaveState(store), "old");

    // The skipped rows are still in the file although memory does not hold them. Setting such a
    // key must replace its row, and deleting one must remove it even though HasKey said false.
    store.SetInt("wordInInt", 12);
    store.DeleteKey("unknownType");
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(Query(path_, "SELECT type, value FROM entries WHERE key = 'wordInInt'"),
              (std::vector<std::string>{"int|12"}));
    EXPECT_TRUE(Query(path_, "SELECT 1 FROM entries WHERE key = 'unknownType'").empty());
}

TEST_F(StoreTest, UncreatableFileLeavesAWorkingMemoryStoreThatSaysSoOnce) {
    // SQLite creates a missing file but not a missing folder, so this path cannot be opened.
    const fs::path nowhere = dir_ / "missing-folder" / "settings.db";
    ScopedLogCapture log;
    Store store;
    EXPECT_FALSE(store.Open(nowhere));
    EXPECT_EQ(store.status(), Store::Status::MemoryOnly);
    store.SetInt("HaveCoin", 5);
    EXPECT_EQ(store.GetInt("HaveCoin", 0), 5);
    // Both flushes must report failure through their result without adding to the single log line
    // counted below.
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(log.Count(Level::Error), 1);
    EXPECT_EQ(log.Count(Level::Error, "memory only"), 1);
    // The failed open must not have created the folder on its own.
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

}  // namespace
}  // namespace tt
