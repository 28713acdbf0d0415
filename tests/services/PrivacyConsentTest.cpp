/*
 * Boots the game on prepared saves and checks whether the title asks for privacy consent. Seeding
 * comes before Boot, and DialogAsked then reads the title's hide slot. Later steps go through play
 * and back to the title, so they cover the decision made at a fresh title entry as well as at
 * startup.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../game/GameFixture.h"

namespace tt::test {
namespace {

using S = GameManager::Scene;

// The title's consent slot is where the dialog hooks in: set means a dialog was asked for.
class PrivacyConsentTest : public GameFixture {
public:
    bool DialogAsked() { return static_cast<bool>(title().privacyPolicyHideAction); }
    void BackToTitle() {
        StartGame();
        hud().titleButtonAction();
        ASSERT_EQ(gm->nowScene(), S::TITLE);
    }
};

struct StoredFlagRow {
    const char* name;
    std::function<void(Store&)> seed;
    bool asked;
};

TEST_F(PrivacyConsentTest, OnlyAStoredNonZeroIntegerCountsAsConsent) {
    // Text "1" still asks while -1 does not: what counts is an integer other than zero, not a
    // positive one.
    const StoredFlagRow rows[] = {
        {"fresh store", [](Store&) {}, true},
        {"0", [](Store& s) { s.SetInt("privacyPolicyFlg", 0); }, true},
        {"stored as text", [](Store& s) { s.SetString("privacyPolicyFlg", "1"); }, true},
        {"1", [](Store& s) { s.SetInt("privacyPolicyFlg", 1); }, false},
        {"7", [](Store& s) { s.SetInt("privacyPolicyFlg", 7); }, false},
        {"-1", [](Store& s) { s.SetInt("privacyPolicyFlg", -1); }, false},
    };
    for (const StoredFlagRow& r : rows) {
        SCOPED_TRACE(r.name);
        scene.reset();
        Seed([&](Store& s) {
            // The save outlives each row, so the key goes first and no row inherits the flag of
            // the one before.
            s.DeleteKey("privacyPolicyFlg");
            r.seed(s);
        });
        Boot();
        EXPECT_EQ(DialogAsked(), r.asked);
    }
}

TEST_F(PrivacyConsentTest, TheFlagSettingPicksTheDialogWithTerms) {
    Boot(R"(, "showTermsofService": true)");
    ASSERT_TRUE(DialogAsked());
    EXPECT_TRUE(title().privacyPolicyWithTerms);
    scene.reset();
    Boot();
    EXPECT_FALSE(title().privacyPolicyWithTerms);
}

TEST_F(PrivacyConsentTest, AResetOrDeletedSaveAsksAgainAtTheNextTitleEntry) {
    Seed([](Store& s) { s.SetInt("privacyPolicyFlg", 1); });
    Boot();
    ASSERT_FALSE(DialogAsked());
    // The file still holds 1 after this, yet the next title entry asks: the decision follows the
    // live store, not the disk.
    gm->ResetPrivacyPolicy();
    EXPECT_EQ(OnDisk().GetInt("privacyPolicyFlg", -1), 1) << "written, not flushed";
    BackToTitle();
    EXPECT_TRUE(DialogAsked());

    title().ClosePrivacyPolicyDialog();
    BackToTitle();
    EXPECT_FALSE(DialogAsked()) << "accepted again";
    gm->DeleteSaveData();
    BackToTitle();
    EXPECT_TRUE(DialogAsked());
}

TEST_F(PrivacyConsentTest, ConsentNotYetFlushedIsLostWithTheRun) {
    Boot();
    ASSERT_TRUE(DialogAsked());
    title().ClosePrivacyPolicyDialog();
    // A new run that opens the file now (the game was killed before the next save point).
    Store after;
    // Opened beside the running game, this second store sees only what has been flushed.
    ASSERT_TRUE(after.Open(dir.db()));
    EXPECT_EQ(after.GetInt("privacyPolicyFlg", 0), 0) << "the safe direction: asked again";
}

}  // namespace
}  // namespace tt::test
