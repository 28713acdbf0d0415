// The game as a process: the built-in player over the shipped scenes and stages, started from
// an empty data folder, started again on it, killed at random moments, and started on damaged
// stores. The store is read with the sqlite3 client, as anyone outside the game would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tt::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    bool killed = false;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// A folder per test, removed afterwards.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& tag) {
        path = fs::temp_directory_path() /
               ("tt_autoplay_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + tag);
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string db() const { return (path / "data" / "settings.db").string(); }
    std::string data() const { return (path / "data").string(); }
};

/// Runs the game with `args`; with `killAfter`, sends SIGKILL once that much wall time has
/// passed (if it is still running).
Outcome RunGame(const Folder& folder, const std::vector<std::string>& args,
                std::optional<std::chrono::milliseconds> killAfter = std::nullopt) {
    static int serial = 0;
    const fs::path outFile = folder.path / ("out" + std::to_string(++serial) + ".txt");
    const fs::path errFile = folder.path / ("err" + std::to_string(serial) + ".txt");
    std::vector<std::string> all{TT_GAME_EXE, "--headless", "--data-dir", folder.data()};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome result;
    int status = 0;
    if (killAfter) {
        const auto until = std::chrono::steady_clock::now() + *killAfter;
        while (std::chrono::steady_clock::now() < until && ::waitpid(pid, &status, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (::waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.killed = true;
        }
    } else {
        ::waitpid(pid, &status, 0);
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    result.out = ReadAll(outFile);
    result.err = ReadAll(errFile);
    return result;
}

/// The sqlite3 client's answer to `sql` on `db`, trailing newline dropped.
std::string Sql(const std::string& db, const std::string& sql) {
    const std::string command = "sqlite3 '" + db + "' \"" + sql + "\" 2>&1";
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
        ::pclose(p);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string Stored(const std::string& db, const std::string& key) {
    return Sql(db, "SELECT value FROM entries WHERE key = '" + key + "'");
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

/// The SQL that writes one stored entry as another program might have left it.
std::string Row(const std::string& key, const std::string& type, const std::string& value) {
    return "INSERT OR REPLACE INTO entries VALUES('" + key + "', '" + type + "', " + value + ");";
}

/// A scene entry as the player reports it: what the store must hold once it has saved.
struct Entry {
    std::string scene;
    int position = 0, cycles = 0, coins = 0, fire = 0;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const std::string& err) {
    static const std::regex form(R"(^entry (\w+): position (-?\d+), cycles (-?\d+), coins (-?\d+), fire (-?\d+))");
    std::vector<Entry> entries;
    for (const std::string& line : Lines(err, "entry ")) {
        std::smatch m;
        if (!std::regex_search(line, m, form)) continue;
        entries.push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])});
    }
    return entries;
}

Entry StoredEntry(const std::string& db) {
    auto num = [&](const char* key) {
        const std::string v = Stored(db, key);
        return v.empty() ? 0 : std::stoi(v);
    };
    return {"", num("progressCondition"), num("clearCount"), num("HaveCoin"), num("ChoisedFireType")};
}

std::string Describe(const Entry& e) {
    return e.scene + " position " + std::to_string(e.position) + " cycles " + std::to_string(e.cycles) + " coins " +
           std::to_string(e.coins) + " fire " + std::to_string(e.fire);
}

/// The number after `label` in the first line that has it, or -1.
int NumberAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + at + label.size());
}

/// The shipped assets with quotas any aimed shot meets (1% broken, one target), so a test
/// of the game's flow does not hang on its balance: links to every folder but the scenes,
/// and a main scene whose quota list is rewritten from its stage sequence.
std::string EasyAssets(const Folder& folder) {
    const fs::path shipped = fs::path(TT_ASSET_DIR);
    const fs::path easy = folder.path / "assets";
    fs::create_directories(easy / "scenes");
    for (const fs::directory_entry& e : fs::directory_iterator(shipped))
        if (e.path().filename() != "scenes") fs::create_directory_symlink(fs::absolute(e.path()), easy / e.path().filename());
    for (const fs::directory_entry& e : fs::directory_iterator(shipped / "scenes"))
        if (e.path().filename() != "MainGame.json") fs::create_symlink(fs::absolute(e.path()), easy / "scenes" / e.path().filename());
    std::string scene = ReadAll(shipped / "scenes" / "MainGame.json");
    std::smatch types;
    if (!std::regex_search(scene, types, std::regex(R"("stageTypes"\s*:\s*\[([^\]]*)\])"))) return {};
    std::string quotas;
    const std::string list = types[1];
    const std::regex name(R"re("(\w+)")re");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), name); it != std::sregex_iterator(); ++it)
        quotas += std::string(quotas.empty() ? "" : ", ") + ((*it)[1] == "BREAKEGE_RATIO_STAGE" ? "99" : "1");
    scene = std::regex_replace(scene, std::regex(R"("clearQuota"\s*:\s*\[[^\]]*\])"), "\"clearQuota\": [" + quotas + "]",
                               std::regex_constants::format_first_only);
    std::ofstream(easy / "scenes" / "MainGame.json") << scene;
    return easy.string();
}

TEST(AutoplayRun, AWholeCycleFromAnEmptyFolderIsKeptForTheNextStart) {
    Folder folder("cycle");
    const std::string assets = EasyAssets(folder);
    ASSERT_FALSE(assets.empty()) << "the main scene lists its stage sequence";
    const Outcome first = RunGame(folder, {"--autoplay", "24", "--seed", "11", "--assets", assets});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err.substr(first.err.size() > 4000 ? first.err.size() - 4000 : 0);
    ASSERT_EQ(Lines(first.out, "stage ").size(), 24u) << first.out;
    const std::string summary = Lines(first.out, "summary: ").at(0);
    EXPECT_TRUE(fs::exists(folder.path / "data" / "analytics.jsonl"));
    const int cycles = std::atoi(Stored(folder.db(), "clearCount").c_str());
    ASSERT_GE(cycles, 1) << "24 stages on reachable quotas complete a cycle\n" << first.out;
    EXPECT_NE(first.out.find("BOSS_STAGE"), std::string::npos);
    const int coins = std::atoi(Stored(folder.db(), "HaveCoin").c_str());
    EXPECT_EQ(coins, NumberAfter(summary, ", coins ")) << "the summary's balance is the stored one";
    EXPECT_EQ(NumberAfter(summary, "cycles "), cycles);
    EXPECT_NE(first.out.find("fire RAPID_FIRE"), std::string::npos) << "the unlocked type was chosen\n" << first.out;
    const int position = std::atoi(Stored(folder.db(), "progressCondition").c_str());
    const int fire = std::atoi(Stored(folder.db(), "ChoisedFireType").c_str());

    // The second start plays on from the kept state: balance, count, position, chosen type.
    const Outcome second = RunGame(folder, {"--autoplay", "1", "--seed", "11", "--assets", assets});
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    const std::vector<Entry> entries = Entries(second.err);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), (Entry{"TITLE", position, cycles, coins, fire}));
    const std::vector<std::string> stage = Lines(second.out, "stage 1: ");
    ASSERT_EQ(stage.size(), 1u) << second.out;
    EXPECT_NE(stage[0].find("position " + std::to_string(position) + ","), std::string::npos) << stage[0];
    EXPECT_NE(stage[0].find("coins " + std::to_string(coins) + " ->"), std::string::npos) << stage[0];
}

TEST(AutoplayRun, TwelveStagesOfTheShippedGameWithSeed11CompleteACycle) {
    Folder folder("shipped");
    const Outcome run = RunGame(folder, {"--autoplay", "12", "--seed", "11"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_GE(std::atoi(Stored(folder.db(), "clearCount").c_str()), 1)
        << "the first cycle is winnable by a player who aims\n" << run.out;
}

TEST(AutoplayRun, ACarelessPlayerOfTheShippedGameFailsStagesAndFinishesNoCycle) {
    // Taps anywhere on the play field instead of aiming: the tuning must not let that win.
    Folder folder("careless");
    ::setenv("TT_AUTOPLAY", "careless", 1);
    const Outcome run = RunGame(folder, {"--autoplay", "6", "--seed", "11"});
    ::unsetenv("TT_AUTOPLAY");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(Lines(run.out, "stage ").size(), 6u) << run.out;
    EXPECT_NE(run.out.find(", failed, "), std::string::npos) << "random taps fail some stages\n" << run.out;
    EXPECT_EQ(std::atoi(Stored(folder.db(), "clearCount").c_str()), 0) << run.out;
}

TEST(AutoplayRun, TheSameSeedAndStorePrintTheSameLinesAndOtherSeedsChooseOtherStages) {
    Folder a("a"), b("b");
    const Outcome one = RunGame(a, {"--autoplay", "3", "--seed", "5"});
    const Outcome two = RunGame(b, {"--autoplay", "3", "--seed", "5"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(two.exitCode, 0) << two.err;
    EXPECT_EQ(one.out, two.out);
    EXPECT_EQ(one.out.find(" ms"), std::string::npos) << "no wall-clock figure on stdout";
    bool differs = false;
    for (const char* seed : {"6", "7", "8"}) {
        Folder c(seed);
        const Outcome other = RunGame(c, {"--autoplay", "3", "--seed", seed});
        ASSERT_EQ(other.exitCode, 0) << other.err;
        differs = differs || other.out != one.out;
    }
    EXPECT_TRUE(differs) << "a different seed changes a stage choice somewhere\n" << one.out;
}

TEST(AutoplayRun, ALongAbsenceIsCollectedOnTheTitleAndTheRunStillRepeats) {
    // The player's date stands at a fixed start; a login a day before it earns the reward.
    std::vector<std::string> outs;
    for (const char* tag : {"first", "again"}) {
        Folder folder(tag);
        ASSERT_EQ(RunGame(folder, {"--frames", "5"}).exitCode, 0);
        ASSERT_EQ(Sql(folder.db(), Row("LoginTime", "text", "'12/31/2025 09:00:00'") + Row("HaveCoin", "int", "0")), "");
        const Outcome run = RunGame(folder, {"--autoplay", "1", "--seed", "4"});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_GT(NumberAfter(run.out, ", coins "), 0) << "the reward was collected before the stage\n" << run.out;
        outs.push_back(run.out);
    }
    EXPECT_EQ(outs[0], outs[1]);
}

TEST(AutoplayRun, KilledAtRandomMomentsTheStoreIsWholeAndHoldsTheLastSceneEntry) {
    // An uninterrupted run gives every scene entry the killed runs can reach, in order.
    Folder whole("whole");
    const auto started = std::chrono::steady_clock::now();
    const Outcome reference = RunGame(whole, {"--autoplay", "3", "--seed", "2"});
    const auto length = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    const std::vector<Entry> all = Entries(reference.err);
    ASSERT_GE(all.size(), 4u) << reference.err;

    std::mt19937 rng(20261223);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(length).count();
    for (int round = 0; round < 4; ++round) {
        Folder folder("kill" + std::to_string(round));
        const auto at = std::chrono::milliseconds(std::uniform_int_distribution<long>(ms / 10, ms * 9 / 10)(rng));
        // A run that ends before its kill (a quicker machine than the reference run's) is
        // checked the same way: its store must hold its last entry.
        const Outcome killed = RunGame(folder, {"--autoplay", "3", "--seed", "2"}, at);
        if (!fs::exists(folder.db())) continue;  // killed before the store was first written
        EXPECT_EQ(Sql(folder.db(), "PRAGMA integrity_check"), "ok");

        // The store holds the last entry the killed run reported, or the one it was saving.
        const std::vector<Entry> seen = Entries(killed.err);
        const Entry stored = StoredEntry(folder.db());
        std::vector<Entry> allowed;
        for (size_t i = seen.empty() ? 0 : seen.size() - 1; i <= seen.size() && i < all.size(); ++i) {
            Entry e = all[i];
            e.scene.clear();
            allowed.push_back(e);
        }
        if (seen.empty()) allowed.push_back(Entry{});  // nothing saved yet beyond the defaults
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), stored), allowed.end())
            << "killed at " << at.count() << " ms after " << seen.size() << " entries; stored "
            << Describe(stored) << ", last reported " << (seen.empty() ? "none" : Describe(seen.back()));

        // The next start shows that state and plays on.
        const Outcome restart = RunGame(folder, {"--autoplay", "1", "--seed", "2"});
        ASSERT_EQ(restart.exitCode, 0) << restart.err;
        const std::vector<Entry> again = Entries(restart.err);
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again.front().coins, stored.coins);
        EXPECT_EQ(again.front().cycles, stored.cycles);
    }
}

/// One damaged store: rows written over a store the game made, then one stage played.
struct DamagedRow {
    const char* name;
    std::string sql;
    /// A key the error log must name.
    const char* loggedKey;
};

TEST(AutoplayRun, EachDamagedStoreStartsLogsItsProblemAndPlaysOneStage) {
    std::string everyKeyText;
    for (const char* key : {"HaveCoin", "progressCondition", "clearCount", "LoginTime", "ChoisedFireType",
                            "LastPlayStage", "UnusedFireType", "FirstUFO", "ExplosionPowerLevel",
                            "ExplosionRadiusLevel", "GetCoinLevel", "AdditionalShellsNum", "RapidFireNum",
                            "ShotgunShellsNum", "PierecePower"})
        everyKeyText += Row(key, "text", "'garbage'");
    const DamagedRow rows[] = {
        {"every key holds text of the wrong type", everyKeyText, "HaveCoin"},
        {"negative coins", Row("HaveCoin", "int", "-500"), "HaveCoin"},
        {"levels beyond their range", Row("ExplosionPowerLevel", "int", "999") + Row("ExplosionRadiusLevel", "int", "-4"),
         "ExplosionPowerLevel"},
        {"a progress position beyond the sequence", Row("progressCondition", "int", "99"), "progressCondition"},
        {"a login time that does not parse", Row("LoginTime", "text", "'the day after tomorrow'"), "LoginTime"},
        {"an unknown fire type", Row("ChoisedFireType", "int", "9") + Row("UnusedFireType", "int", "9875"),
         "ChoisedFireType"},
        {"a float where an int belongs", Row("clearCount", "float", "2.5"), "clearCount"},
    };
    for (const DamagedRow& row : rows) {
        SCOPED_TRACE(row.name);
        Folder folder("damaged");
        ASSERT_EQ(RunGame(folder, {"--frames", "5"}).exitCode, 0) << "the game makes its store";
        // A valid row beside the damage, which the player never changes: sound off.
        ASSERT_EQ(Sql(folder.db(), row.sql + Row("ChoisedSeOn", "int", "0")), "");
        const Outcome played = RunGame(folder, {"--autoplay", "1", "--seed", "3"});
        EXPECT_EQ(played.exitCode, 0) << played.out << played.err;
        EXPECT_EQ(Lines(played.out, "stage 1: ").size(), 1u) << played.out;
        bool logged = false;
        for (const std::string& line : Lines(played.err, ""))
            logged = logged || (line.find("[error]") != std::string::npos && line.find(row.loggedKey) != std::string::npos);
        EXPECT_TRUE(logged) << "an error line names " << row.loggedKey;
        EXPECT_EQ(Sql(folder.db(), "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Stored(folder.db(), "ChoisedSeOn"), "0") << "a valid row is not lost";
    }
}

}  // namespace
}  // namespace tt::test
