/*
 * Checks how service settings are read from JSON text and from services.json in a data folder.
 * Parse gets the text, a file name to use in messages and a flag for interactive runs; the flag
 * decides the default for network, and a key in the text overrides it. Load finds the file in a
 * folder and is tried on a real temporary one. ScopedLogCapture counts the messages: none for
 * defaults or a missing file, one error for each bad input.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/analytics/ServicesSettings.h"
#include "platform/core/Log.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using log::Level;
using log::ScopedLogCapture;

TEST(ServicesSettingsTest, DefaultsDependOnTheRunKind) {
    ScopedLogCapture logs;
    ServicesSettings interactive = ServicesSettings::Parse("{}", "services.json", true);
    // Both calls get the same text, so the difference in network can only come from the last
    // argument.
    ServicesSettings headless = ServicesSettings::Parse("{}", "services.json", false);
    EXPECT_TRUE(interactive.analytics);
    EXPECT_FALSE(interactive.privacyPolicyURL.has_value());
    EXPECT_FALSE(interactive.allowPlainHttpLoopback);
    EXPECT_TRUE(interactive.network);
    EXPECT_FALSE(headless.network) << "headless and screenshot runs get the null client";
    EXPECT_TRUE(logs.lines().empty());
}

TEST(ServicesSettingsTest, EveryKeyIsRead) {
    ServicesSettings s = ServicesSettings::Parse(
        R"({"analytics": false, "privacyPolicyURL": "https://example.com/p",
            "allowPlainHttpLoopback": true, "network": true})",
        "services.json", false);
    EXPECT_FALSE(s.analytics);
    // privacyPolicyURL is an optional; comparing it with a string is false when it holds nothing,
    // so this checks presence and value together.
    EXPECT_EQ(s.privacyPolicyURL, "https://example.com/p");
    EXPECT_TRUE(s.allowPlainHttpLoopback);
    EXPECT_TRUE(s.network) << "an explicit value wins over the run's default";

    ServicesSettings empty = ServicesSettings::Parse(R"({"privacyPolicyURL": ""})", "s", true);
    ASSERT_TRUE(empty.privacyPolicyURL.has_value()) << "an empty address still overrides";
    EXPECT_EQ(*empty.privacyPolicyURL, "");
}

TEST(ServicesSettingsTest, BadInputIsOneLineNamingFileAndKeyWithDefaultsForTheRest) {
    // One bad input with the values expected afterwards. analytics, network and loopback show what
    // is left once the bad part has been ignored.
    struct Case {
        const char* name;
        const char* text;
        const char* key;  // the line names it; "" for a whole-file problem
        bool analytics, network, loopback;
    };
    // A broken document gives defaults throughout, while a bad key costs only itself: in "wrong
    // type" analytics stays true, yet network false from the same object is taken. The number 1 is
    // not accepted as true.
    const Case cases[] = {
        {"not JSON", "{\"analytics\": false", "", true, true, false},
        {"binary", "\x89PNG\r\n\x1a\n", "", true, true, false},
        {"not an object", "[false]", "", true, true, false},
        {"wrong type", R"({"analytics": "no", "network": false})", "analytics", true, false, false},
        {"number for a flag", R"({"allowPlainHttpLoopback": 1})", "allowPlainHttpLoopback", true,
         true, false},
        {"unknown key", R"({"analytic": false, "network": false})", "analytic", true, false, false},
        {"url not text", R"({"privacyPolicyURL": 5, "analytics": false})", "privacyPolicyURL",
         false, true, false},
    };
    for (const Case& c : cases) {
        // A new capture for each case starts the counts at zero.
        ScopedLogCapture logs;
        ServicesSettings s = ServicesSettings::Parse(c.text, "/data/services.json", true);
        // This must stop the test on failure, because a message below reads lines()[0].
        ASSERT_EQ(logs.lines().size(), 1u) << c.name;
        EXPECT_EQ(logs.Count(Level::Error, "/data/services.json"), 1) << c.name;
        EXPECT_EQ(logs.Count(Level::Error, c.key), 1) << c.name << ": " << logs.lines()[0].text;
        EXPECT_EQ(s.analytics, c.analytics) << c.name;
        EXPECT_EQ(s.network, c.network) << c.name;
        EXPECT_EQ(s.allowPlainHttpLoopback, c.loopback) << c.name;
        EXPECT_FALSE(s.privacyPolicyURL.has_value()) << c.name;
    }
}

TEST(ServicesSettingsTest, LoadReadsTheDataFolderAndSurvivesOddFiles) {
    std::string pattern = (fs::temp_directory_path() / "tt-services-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path dir = pattern;
    {
        ScopedLogCapture logs;
        // With no file the run's default applies, here false for a headless run.
        EXPECT_FALSE(ServicesSettings::Load(dir.string(), false).network);
        EXPECT_TRUE(logs.lines().empty()) << "a missing file is the normal case";
    }
    std::ofstream(dir / "services.json") << R"({"analytics": false})";
    EXPECT_FALSE(ServicesSettings::Load(dir.string(), true).analytics);

    fs::remove(dir / "services.json");
    // A directory now has the file's name: the path exists but cannot be read as text. Unlike a
    // missing file this is an error, and the defaults still apply.
    fs::create_directory(dir / "services.json");
    {
        ScopedLogCapture logs;
        ServicesSettings s = ServicesSettings::Load(dir.string(), true);
        EXPECT_TRUE(s.analytics);
        EXPECT_EQ(logs.Count(Level::Error, "services.json"), 1);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
