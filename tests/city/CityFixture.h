#pragma once
// The game's main scene with the controller in stage-test mode playing a city built in the
// test: a ground box whose top is at y = 0 and a city root with its scenery nodes, to which
// buildings of grid blocks are added before the first frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "city/Building.h"
#include "city/BuildingBlock.h"
#include "city/City.h"
#include "city/SurvivableSpace.h"
#include "platform/data/ProjectSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "tests/game/GameFixture.h"

namespace tt::test {

inline std::string AssetDir() {
    return std::string(TT_TEST_DATA_DIR) + "/../../assets";
}

/// Blocks along each axis.
struct Grid {
    int x = 1, y = 1, z = 1;
};

class CityFixture : public GameFixture {
public:
    City* city = nullptr;

    CityFixture() {
        ProjectSettings::Get().Reset();
        EXPECT_TRUE(ProjectSettings::Get().Load(AssetDir() + "/ProjectSettings.json"));
    }
    ~CityFixture() override {
        scene.reset();
        ProjectSettings::Get().Reset();
    }

    /// Loads the main scene with the test city; nothing has started yet. `cityFields` adds
    /// fields to the City entry, `survivableRadius` sizes its sphere (0: no sphere at all).
    void LoadCity(City::StageType type = City::StageType::BREAKEGE_RATIO_STAGE, int quota = 0,
                  const std::string& cityFields = {}, float survivableRadius = 60.0f) {
        const std::string controller =
            R"(, "isStageTest": true, "city": {"ref": "City"}, "testStageType": ")" +
            std::string(EnumNames<City::StageType>::names[static_cast<int>(type)]) +
            R"(", "testClearQuota": )" + std::to_string(quota);
        std::string json = MainSceneJson(controller);
        const std::string space =
            survivableRadius > 0.0f ? R"("survivableSpace": {"ref": "City/SurvivableSpace"},)" : "";
        const std::string objects = R"(,
  {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
  {"name": "City", "components": [{"type": "City", "buildingsParent": {"ref": "City/Buildings"}, )" +
                                    space + R"(
     "fixedPoint": {"ref": "City/FixedPoint"}, "lookdownPoint": {"ref": "City/LookdownPoint"},
     "ufo_Space": {"ref": "City/UFO_Space"})" +
                                    cityFields + R"(}],
   "children": [{"name": "Buildings"}, {"name": "FixedPoint"}, {"name": "LookdownPoint"}, {"name": "UFO_Space"},
     {"name": "SurvivableSpace", "components": [{"type": "SurvivableSpace", "radius": )" +
                                    std::to_string(survivableRadius) + R"(}]}]}
)";
        json.insert(json.rfind(']'), objects);
        scene = std::make_unique<Scene>("MainGame");
        ASSERT_TRUE(LoadSceneFromText(*scene, json, "CityTest.json"));
        gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        city = gm->city.get();
        ASSERT_NE(city, nullptr);
        for (AudioSource* source : scene->FindObjectsOfType<AudioSource>(true))
            source->SetClip(Tone());
    }

    /// A building of `grid` blocks of `cell` size whose root sits at its base at `origin`,
    /// blocks numbered as Alignment lays them out (z innermost), under the city's buildings
    /// unless a `parent` is given. Not started yet.
    Building* AddBuilding(const std::string& name, const Vec3& origin, Grid grid,
                          const Vec3& cell = Vec3(1.0f),
                          const std::function<void(Building&)>& tune = {},
                          GameObject* parent = nullptr) {
        GameObject* root = scene->CreateObject(name, parent ? parent : city->buildingsParent.get());
        root->transform.SetPosition(origin);
        Building* building = root->AddComponent<Building>();
        building->buildingHeight = cell.y * static_cast<float>(grid.y);
        if (tune) tune(*building);
        const Vec3 size = cell * Vec3(static_cast<float>(grid.x), static_cast<float>(grid.y),
                                      static_cast<float>(grid.z));
        int n = 0;
        for (int i = 0; i < grid.x; ++i)
            for (int j = 0; j < grid.y; ++j)
                for (int k = 0; k < grid.z; ++k) {
                    const Vec3 at =
                        (Vec3(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)) +
                         0.5f) *
                            cell -
                        Vec3(size.x * 0.5f, 0.0f, size.z * 0.5f);
                    AddBlock(*root, "Block" + std::to_string(n++), at, cell);
                }
        return building;
    }

    /// A frozen block under `parent` at local `position`.
    BuildingBlock* AddBlock(GameObject& parent, const std::string& name, const Vec3& position,
                            const Vec3& scale = Vec3(1.0f)) {
        GameObject* go = scene->CreateObject(name, &parent);
        go->transform.SetLocalPosition(position);
        go->transform.SetLocalScale(scale);
        go->AddComponent<BoxCollider>();
        RigidBody* body = go->AddComponent<RigidBody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        body->SetDrag(0.01f);
        return go->AddComponent<BuildingBlock>();
    }

    /// The first frame (every Start), then the main game entered from the title (no rise-up),
    /// then the frame that links the supports.
    void StartCity() {
        Frames(1);
        gm->SceneChange(GameManager::Scene::MAIN_GAME, false);
        Frames(1);
    }

    BuildingBlock& BlockOf(Building& building, int n) {
        return *building.blocks()[static_cast<size_t>(n)];
    }
    static BuildingBlock* BlockNamed(GameObject& building, const std::string& name) {
        Transform* t = building.transform.Find(name);
        return t ? t->gameObject().GetComponent<BuildingBlock>() : nullptr;
    }
};

}  // namespace tt::test
