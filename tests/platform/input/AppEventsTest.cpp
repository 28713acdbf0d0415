/*
 * Checks that AppEvents tells listeners about changes of state, not about calls, and in the order
 * they registered. AppEvents is static, and the listeners capture locals by reference, so the
 * fixture clears them around each test before a later one could call into a dead stack frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/AppEvents.h"

namespace tt::test {
namespace {

class AppEventsTest : public ::testing::Test {
protected:
    void SetUp() override { AppEvents::RemoveAll(); }
    void TearDown() override { AppEvents::RemoveAll(); }
};

TEST_F(AppEventsTest, ListenersHearEachPauseAndResumeOnce) {
    std::vector<std::string> heard;
    AppEvents::OnPause([&] { heard.push_back("save"); });
    AppEvents::OnPause([&] { heard.push_back("mute"); });
    AppEvents::OnResume([&] { heard.push_back("unmute"); });
    // The background arrives as several events (will enter, did enter, focus lost).
    AppEvents::Pause();
    AppEvents::Pause();
    EXPECT_TRUE(AppEvents::paused());
    AppEvents::Resume();
    AppEvents::Resume();
    EXPECT_FALSE(AppEvents::paused());
    EXPECT_EQ(heard, (std::vector<std::string>{"save", "mute", "unmute"}));
}

TEST_F(AppEventsTest, ResumeWithoutPauseSaysNothing) {
    int resumed = 0;
    AppEvents::OnResume([&] { ++resumed; });
    AppEvents::Resume();
    EXPECT_EQ(resumed, 0);
}

TEST_F(AppEventsTest, AListenerMayRemoveItselfWhileBeingCalled) {
    int first = 0, second = 0;
    // Captured by reference because the id is known only once OnPause returns; the listener reads
    // it later, during Pause.
    int id = 0;
    id = AppEvents::OnPause([&] {
        ++first;
        AppEvents::Remove(id);
    });
    AppEvents::OnPause([&] { ++second; });
    AppEvents::Pause();
    // Without this Resume the next Pause would be a repeat and reach no listener.
    AppEvents::Resume();
    AppEvents::Pause();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

}  // namespace
}  // namespace tt::test
