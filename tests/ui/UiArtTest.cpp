// The screens' art as it ships: every sprite a template names is a decodable picture with
// something drawn in it, and no visible image of a screen is a bare rectangle.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/ui/UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/render/Texture.h"

namespace tt::test {
namespace {

using log::ScopedLogCapture;

const std::string ASSETS = std::string(TT_TEST_DATA_DIR) + "/../../assets";

/// Images that only dim or block what lies below: a colour is all they need.
const std::set<std::string> COLOUR_ONLY = {"Dim", "TouchSuppress", "TouchAria", "CheckDialog", "RestartCheck",
                                           "ChoisedFireUI", "NewFireTypeUI", "Panel", "Information", "Cover",
                                           "Bullet", "Camera"};

// Points the resource loader and the project settings, both reached through statics, at the
// shipped assets. The destructor unloads the templates and resets the settings so that later tests
// don't inherit them.
struct UiArtTest : ::testing::Test {
    UiArtTest() {
        Resources::SetRoot(ASSETS);
        ProjectSettings::Get().Load(ASSETS + "/ProjectSettings.json");
    }
    ~UiArtTest() override {
        Resources::UnloadAll();
        ProjectSettings::Get().Reset();
    }
    /// Every "asset" value ending in .png in the screens' own templates, in any field.
    static std::set<std::string> SpritePaths() {
        // A set, because several templates may use the same picture and it needs to be decoded
        // just once.
        std::set<std::string> paths;
        for (const std::string& path : OwnTemplates()) {
            std::ifstream in(ASSETS + "/Resources/" + path + ".json");
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            const std::string key = "\"asset\":";
            // The templates are searched as plain text and not through a parser, so a sprite is
            // found in whatever field of whatever component it is named.
            for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + 1)) {
                // The value is what stands between the next two quotes, so spaces after the colon
                // make no difference.
                const size_t open = s.find('"', at + key.size());
                const size_t close = s.find('"', open + 1);
                const std::string value = s.substr(open + 1, close - open - 1);
                // The length test comes first because it keeps size() - 4 from wrapping below zero
                // on a short value. Assets of other kinds are passed over.
                if (value.size() > 4 && value.compare(value.size() - 4, 4, ".png") == 0) paths.insert(value);
            }
        }
        return paths;
    }
    static std::vector<std::string> OwnTemplates() {
        std::vector<std::string> out;
        for (const char* name : {"UIRoot", "MainGameUI", "PowerUpButton", "BreakegeRatioGauge", "BreakTargetNum",
                                 "ProgressCondtionUI", "ResultUI", "NewFireTypeUI", "TitleUI", "RewardUI",
                                 "ChoisedFireUI", "CheckDialog", "SoundButton", "DebugTools"})
            out.push_back(std::string("Prefabs/UI/") + name);
        return out;
    }
};

TEST_F(UiArtTest, EverySpriteDecodesAndHasVisiblePixelsInMoreThanOneColour) {
    const std::set<std::string> paths = SpritePaths();
    // Without a lower bound, a search that found nothing would leave the loop below empty and the
    // test would pass.
    ASSERT_GE(paths.size(), 30u) << "the templates name their art";
    for (const std::string& path : paths) {
        ScopedLogCapture capture;
        std::shared_ptr<Texture> tex = Texture::LoadAsset(path);
        ASSERT_TRUE(tex) << path;
        EXPECT_TRUE(capture.errors().empty()) << path << ": " << capture.errors().front();
        std::set<uint32_t> colours;
        int visible = 0;
        // Pixels are four bytes each, with alpha last. Testing i + 3 keeps the reads within the
        // buffer.
        for (size_t i = 0; i + 3 < tex->pixels.size(); i += 4) {
            // An alpha below 16 of 255 is taken as invisible, so faint edges count neither as
            // drawn area nor as a colour.
            if (tex->pixels[i + 3] < 16) continue;
            ++visible;
            // Red, green and blue are packed into one number, 255, 128, 0 becoming 0xFF8000. Alpha
            // is left out, so one colour at several opacities still counts as one.
            colours.insert(uint32_t{tex->pixels[i]} << 16 | uint32_t{tex->pixels[i + 1]} << 8 | tex->pixels[i + 2]);
        }
        // More than a twentieth of the area must be drawn: a picture of 200 × 100 needs over 1000
        // visible pixels.
        EXPECT_GT(visible, tex->width * tex->height / 20) << path << ": mostly empty";
        EXPECT_GE(colours.size(), 2u) << path << ": one flat colour";
    }
}

TEST_F(UiArtTest, NoVisibleImageOfAScreenIsABareRectangle) {
    for (const std::string& path : OwnTemplates()) {
        const GameObject* root = Resources::Load(path);
        ASSERT_NE(root, nullptr) << path;
        // The tree walk hands out mutable objects, so the const of the loaded template is cast
        // away. The callback only reads, which matters because the template is shared.
        const_cast<GameObject*>(root)->ForEachInTree([&](GameObject& go) {
            const Image* image = go.GetComponent<Image>();
            if (!image || !image->enabled() || image->color.a <= 0.0f || COLOUR_ONLY.count(go.name)) return;
            // The fire-type face on the HUD's left bar arrives from the HUD's list.
            if (go.name == "Icon" && go.transform.parent() && go.transform.parent()->gameObject().name == "LeftBar")
                return;
            // Either form will do: a texture already attached, or a path from which one is to be
            // loaded.
            EXPECT_TRUE(image->sprite.ptr || !image->sprite.path.empty()) << path << ": " << go.name;
        });
    }
}

}  // namespace
}  // namespace tt::test
