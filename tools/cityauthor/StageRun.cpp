/*
 * Owns a scene and brings one stage in it to a playable state. The constructor makes the scene
 * active, Load builds the controller and the city, and Start runs the frames around the city's
 * preparation. Load must succeed before Start, city() or controller() is used, because the
 * pointers behind them are null until then.
 */
#include "tools/cityauthor/StageRun.h"

#include "city/City.h"
#include "game/GameManager.h"
#include "game/StageData.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "tools/cityauthor/ContentBuilder.h"

namespace tt {

StageRun::StageRun() {
    // The tool plays no sound.
    AudioSystem::SetBackendFactory(NullAudioBackend::Make);
    scene_ = std::make_unique<Scene>("MainGame");
    Scene::SetActive(scene_.get());
}

StageRun::~StageRun() {
    // Destroyed while still the active scene, so objects being torn down can still look it up.
    scene_.reset();
    Scene::SetActive(nullptr);
}

bool StageRun::Load(const std::string& name, City::StageType type, bool night, std::string& error) {
    // The StageData component is required because the city is created from the copy's StageData
    // below.
    const GameObject* stage = Resources::Load(ContentBuilder::StageTemplate(name));
    if (!stage || !stage->GetComponent<StageData>()) {
        error = ContentBuilder::StageTemplate(name) + ": no stage template of that name";
        return false;
    }
    // The controller only pays coins and lends its templates: disabled, it never starts the
    // game's own flow (store, screens, stage loading).
    GameObject* controller = scene_->CreateObject("GameManager");
    gm_ = controller->AddComponent<GameManager>();
    gm_->SetEnabled(false);
    gm_->scene = GameManager::Scene::MAIN_GAME;
    gm_->defaultExplosion = Resources::Load(ContentBuilder::EXPLOSION);
    gm_->coreEffect = Resources::Load("Prefabs/Effects/CoreEffect");
    gm_->bossCoreEffect = Resources::Load("Prefabs/Effects/BossCoreEffect");
    gm_->defaultTargetBlock = Resources::Load("Prefabs/Effects/DefaultTargetBlock");

    GameObject* copy = scene_->Instantiate(*stage, controller);
    const City* authored = stage->GetComponent<City>();
    city_ = copy->GetComponent<StageData>()->CreateCity(night);
    city_->clearType = type;
    gm_->city = city_;
    // Counted from the template's own city: three target IDs give 3, while a breakage ratio stage
    // or a template without a City gives 0.
    gm_->stageClearTargetNum =
        city_->clearType == City::StageType::BREAKEGE_RATIO_STAGE
            ? 0
            : static_cast<int32_t>(authored ? authored->targetBlockIDList.size() : 0);
    return true;
}

void StageRun::Start() {
    // Lets the new objects run a frame before the city is prepared.
    scene_->RunFrames(1, FRAME);
    city_->InitMainGame(0.0f);
    scene_->RunFrames(1, FRAME);
}

}  // namespace tt
