#pragma once
// One stage played headless the way the game loads it: a bare controller in the main game,
// the stage template copied and expanded (day or night), its buildings started and the city
// prepared for play without the rise-up. Used by `simulate` and `preview`.
#include <memory>
#include <string>

#include "city/City.h"

namespace tt {

class GameManager;
class GameObject;
class Scene;

class StageRun {
public:
    StageRun();
    ~StageRun();

    /// Loads "Prefabs/Stages/<name>" as a stage of `type`; false (with `error` set) when it
    /// does not load.
    bool Load(const std::string& name, City::StageType type, bool night, std::string& error);
    /// One frame, then the city's InitMainGame, then the frame that links the supports.
    void Start();

    Scene& scene() { return *scene_; }
    City& city() { return *city_; }
    GameManager& controller() { return *gm_; }

    static constexpr float FRAME = 1.0f / 60.0f;

private:
    std::unique_ptr<Scene> scene_;
    GameManager* gm_ = nullptr;
    City* city_ = nullptr;
};

}  // namespace tt
