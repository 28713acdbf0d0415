/*
 * Gives a component its view of its object and scene, and passes its requests on to them. Enabling
 * goes to the scene, which runs the callbacks; tasks and delayed calls go to the scene's scheduler
 * with this component as owner, so they can be cancelled together. Without a scene, StartTask logs
 * an error while the other task and invoke calls quietly do nothing.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TaskScheduler.h"

namespace tt {

Component::~Component() {
    if (registered_ && gameObject_ && gameObject_->scene_)
        gameObject_->scene_->Unregister(*this);
}

Transform& Component::transform() const { return gameObject_->transform; }

Scene* Component::scene() const { return gameObject_ ? gameObject_->scene_ : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy_;
}

bool Component::isDestroying() const {
    return destroying_ || (gameObject_ && gameObject_->destroying_);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // The flag is set before the callbacks run, so isActiveAndEnabled already gives the new answer
    // inside them. Outside a scene or on an inactive object only the flag changes.
    enabled_ = enabled;
    Scene* s = scene();
    if (!s || !gameObject_->activeInHierarchy_) return;
    if (enabled)
        s->RunComponentEnable(*this);
    else
        s->RunComponentDisable(*this);
}

TaskHandle Component::StartTask(FrameTask task) {
    Scene* s = scene();
    if (!s) {
        log::Error("{} on {}: a task cannot start outside a scene", TypeName(), gameObject_->name);
        // The rejected task is destroyed with its parameter; it starts suspended, so none of its
        // body has run.
        return {};
    }
    return s->tasks().Start(*this, std::move(task));
}

void Component::StopTask(TaskHandle handle) {
    if (Scene* s = scene()) s->tasks().Stop(handle.id);
}

void Component::StopAllTasks() {
    if (Scene* s = scene()) s->tasks().CancelOwnedBy(*this);
}

void Component::Invoke(std::string name, std::function<void()> operation, float delaySeconds) {
    // Takes the same scheduler call as InvokeRepeating, with -1 in place of a repeat interval.
    if (Scene* s = scene()) s->tasks().Invoke(*this, std::move(name), std::move(operation), delaySeconds, -1.0f);
}

void Component::InvokeRepeating(std::string name, std::function<void()> operation,
                                float delaySeconds, float repeatSeconds) {
    if (Scene* s = scene())
        s->tasks().Invoke(*this, std::move(name), std::move(operation), delaySeconds, repeatSeconds);
}

void Component::CancelInvoke() {
    // The final `true` asks for all of this component's calls; the overload taking a name passes
    // `false`.
    if (Scene* s = scene()) s->tasks().CancelInvoke(*this, {}, true);
}

void Component::CancelInvoke(std::string_view name) {
    if (Scene* s = scene()) s->tasks().CancelInvoke(*this, name, false);
}

bool Component::IsInvoking(std::string_view name) const {
    Scene* s = scene();
    return s && s->tasks().IsInvoking(*this, name, false);
}

bool Component::IsInvoking() const {
    Scene* s = scene();
    return s && s->tasks().IsInvoking(*this, {}, true);
}

}  // namespace tt
