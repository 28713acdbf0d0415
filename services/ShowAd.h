#pragma once
// The place an advertising provider would plug in. The game shows no advertisements: the base
// does nothing, nothing in the game sets `instance`, and no game code calls it. A provider
// would derive from it, install itself as `instance` and run the `end` callbacks.
#include <functional>

#include "platform/core/Component.h"

namespace tt {

class ShowAd : public Component {
    TT_COMPONENT(ShowAd)
public:
    /// Slots for an implementation; the base never uses them.
    std::function<void(bool)> onEnd;
    std::function<void(bool)> onLoad;

    /// The active implementation; empty in this game.
    static ShowAd* instance() { return instance_; }

    virtual void Initialize() {}
    virtual void ShowBanner(bool /*show*/) {}
    virtual void PreLoad(std::function<void(bool)> /*end*/) {}
    virtual void Show(std::function<void(bool)> /*end*/) {}
    virtual void ShowReward(std::function<void(bool)> /*end*/) {}

protected:
    static void SetInstance(ShowAd* ad) { instance_ = ad; }

private:
    static inline ShowAd* instance_ = nullptr;
};

}  // namespace tt
