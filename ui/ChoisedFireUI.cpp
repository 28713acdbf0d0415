#include "ui/ChoisedFireUI.h"

#include "game/GameManager.h"
#include "platform/data/ComponentRegistry.h"
#include "weapons/FireTypeManager.h"

namespace tt {

TT_REGISTER_COMPONENT(ChoisedFireUI);

FireType ChoisedFireUI::choisedFireType() const {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->nowFireType : FireType::STANDARD;
}

void ChoisedFireUI::Show(std::function<void(FireType)> newChoicedAction) {
    gameObject()->SetActive(true);
    choicedAction = std::move(newChoicedAction);
    GameManager* gm = GameManager::Instance();
    haveFireList.clear();
    if (gm && gm->fireTypeManager) haveFireList = gm->fireTypeManager->GetHaveFireTypeList(gm->clearCount);
    if (showAction) showAction();
}

void ChoisedFireUI::Hide() {
    gameObject()->SetActive(false);
    if (hideAction) hideAction();
}

void ChoisedFireUI::SelectFireType(FireType type) {
    if (GameManager* gm = GameManager::Instance()) gm->ChoiseFireType(type);
    if (choicedAction) choicedAction(choisedFireType());
}

void ChoisedFireUI::OnGameStartButton() {
    if (GameManager* gm = GameManager::Instance()) {
        GameManager::Scene before = gm->scene;
        gm->scene = GameManager::Scene::MAIN_GAME;
        gm->InitializeScene(false, before);
    }
    Hide();
}

}  // namespace tt
