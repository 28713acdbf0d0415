/*
 * Keeps local position, rotation and scale as the stored truth and derives world values from them
 * through the parent chain. Setters validate, store and mark the subtree dirty; world getters
 * recompute when dirty and cache the result. World setters convert into the parent's space and go
 * through the local setters, so the same checks apply to them.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace tt {

Transform* Transform::parent() const {
    return owner_.parent() ? &owner_.parent()->transform : nullptr;
}

void Transform::MarkDirty() {
    // A dirty transform's descendants are all dirty already, so the walk can stop here.
    if (dirty_) return;
    dirty_ = true;
    for (const auto& child : owner_.children()) child->transform.MarkDirty();
}

void Transform::Recompute() const {
    Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    if (const Transform* p = parent()) {
        // This call must come first: it refreshes a dirty parent, and the next two lines read the
        // parent's cached rotation and scale directly. It also keeps the rule that a clean
        // transform has clean ancestors, on which the early return in MarkDirty depends.
        localToWorld_ = p->localToWorld() * local;
        worldRotation_ = glm::normalize(p->worldRotation_ * localRotation_);
        worldScale_ = p->worldScale_ * localScale_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

const Mat4& Transform::localToWorld() const {
    if (dirty_) Recompute();
    return localToWorld_;
}

static bool Refuse(const GameObject& go, const char* what) {
    log::Error("{}: non-finite {} refused", go.name, what);
    return false;
}

void Transform::SetLocalPosition(const Vec3& p) {
    if (!math::IsFinite(p)) { Refuse(owner_, "position"); return; }
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    // Normalizing divides by the length, so a quaternion shorter than about 1e-6 (squared, 1e-12)
    // is refused as well.
    if (!math::IsFinite(q) || glm::dot(q, q) < 1e-12f) { Refuse(owner_, "rotation"); return; }
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    if (!math::IsFinite(s)) { Refuse(owner_, "scale"); return; }
    localScale_ = s;
    MarkDirty();
}

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
    if (dirty_) Recompute();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if (dirty_) Recompute();
    return worldScale_;
}

void Transform::SetPosition(const Vec3& p) {
    if (const Transform* par = parent())
        SetLocalPosition(Vec3(glm::inverse(par->localToWorld()) * Vec4(p, 1)));
    else
        SetLocalPosition(p);
}

void Transform::SetRotation(const Quat& q) {
    // World rotation is parent times local, so the local part is the parent's inverse times q, in
    // that order.
    if (const Transform* par = parent())
        SetLocalRotation(glm::inverse(par->rotation()) * q);
    else
        SetLocalRotation(q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    Vec3 dir = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}

// Empty parts and "." are skipped, so "./Body//Gun" equals "Body/Gun" and an empty path returns
// this transform. The first child with a matching name is taken without backtracking: if two
// children are named "Body", the second is not searched.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* at = &owner_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const GameObject* next = nullptr;
        for (const auto& child : at->children())
            if (child->name == part) { next = child.get(); break; }
        if (!next) return nullptr;
        at = next;
    }
    return &const_cast<GameObject*>(at)->transform;
}

int Transform::childCount() const { return static_cast<int>(owner_.children().size()); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &owner_.children()[static_cast<size_t>(index)]->transform;
}

}  // namespace tt
