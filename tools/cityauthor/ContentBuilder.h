#pragma once
// Builds every city template from the descriptions by running the game's own authoring
// operations on live objects in a headless world, and writes each with the template writer.
// Templates are registered with Resources as soon as they are written, so later templates
// (stages, which instantiate buildings) use exactly the text on disk.
#include <memory>
#include <string>
#include <vector>

#include "tools/cityauthor/AuthorDescriptions.h"

namespace tt {

class GameObject;
class Scene;

class ContentBuilder {
public:
    /// Files go under `outDir`, at the paths they have under the assets folder.
    ContentBuilder(const AuthorDescriptions& descriptions, std::string outDir);
    ~ContentBuilder();

    /// Builds the placeholder, effects, explosions, UFO, sky set, buildings and stages. False
    /// (with lines in `errors`) when a file cannot be written or an operation fails.
    bool Build(std::vector<std::string>& errors);
    /// Every file written, relative to the output folder, in writing order.
    const std::vector<std::string>& files() const { return files_; }

    /// `build`: reads "<assetsDir>/authoring", builds into a folder beside the assets and renames
    /// every file into place, removing generated templates no description makes any more. On
    /// any error nothing under the assets changes. Returns the number of files written, or -1.
    static int BuildInPlace(const std::string& assetsDir, std::vector<std::string>& errors);

    static std::string BuildingTemplate(const std::string& name, bool night);
    static std::string StageTemplate(const std::string& name);

    /// Folders that hold generated templates only.
    static constexpr const char* GENERATED_FOLDERS[] = {"Resources/Prefabs/Buildings",
                                                        "Resources/Prefabs/Buildings/NightBuildings",
                                                        "Resources/Prefabs/Stages"};
    static constexpr const char* BOSS_EXPLOSION = "Prefabs/Explosions/BossExplosion";
    static constexpr const char* EXPLOSION = "Prefabs/Explosions/Explosion";
    static constexpr const char* DEBRIS_EXPLOSION = "Prefabs/Explosions/DebrisExplosion";
    static constexpr const char* UFO_TEMPLATE = "Prefabs/UFO/UFO";

private:
    struct Materials;

    bool WriteFile(const std::string& relative, const std::string& bytes, std::vector<std::string>& errors);
    /// Writes the tree as the template at `path` ("Prefabs/...") and registers it.
    bool WriteTemplate(const std::string& path, GameObject& root, std::vector<std::string>& errors);
    bool WriteMaterial(const std::string& relative, const std::string& json, std::vector<std::string>& errors);
    bool WritePng(const std::string& relative, int width, int height,
                  const std::vector<Color>& pixelsTopDown, std::vector<std::string>& errors);

    bool BuildLooks(std::vector<std::string>& errors);
    bool BuildSky(std::vector<std::string>& errors);
    bool BuildPlaceholder(std::vector<std::string>& errors);
    bool BuildExplosions(std::vector<std::string>& errors);
    bool BuildEffects(std::vector<std::string>& errors);
    bool BuildUfo(std::vector<std::string>& errors);
    bool BuildBuilding(const BuildingDescription& b, std::vector<std::string>& errors);
    bool BuildStage(const StageDescription& s, std::vector<std::string>& errors);

    const AuthorDescriptions& descriptions_;
    std::string outDir_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Materials> materials_;
    std::vector<std::string> files_;
};

}  // namespace tt
