// The quiet existence check: callers that report a missing template in their own words ask
// first, so a missing file gives their line only.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace tt::test {
namespace {

TEST(ResourcesExistsTest, AnswersWithoutALogLineForFilesAndRegisteredTemplates) {
    Resources::UnloadAll();
    Resources::SetRoot(std::string(TT_TEST_DATA_DIR) + "/no-such-assets");
    log::ScopedLogCapture log;
    EXPECT_FALSE(Resources::Exists("Prefabs/Buildings/Nowhere"));
    EXPECT_TRUE(log.lines().empty());
    ASSERT_NE(Resources::AddFromText("Prefabs/Buildings/Here", R"({"name": "Here"})"), nullptr);
    EXPECT_TRUE(Resources::Exists("Prefabs/Buildings/Here"));
    // Load still reports what it cannot find.
    EXPECT_EQ(Resources::Load("Prefabs/Buildings/Nowhere"), nullptr);
    EXPECT_EQ(log.Count(log::Level::Error, "Prefabs/Buildings/Nowhere"), 1);
    Resources::UnloadAll();
}

}  // namespace
}  // namespace tt::test
