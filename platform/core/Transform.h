#pragma once
// Position, rotation and scale of a scene object, local to its parent. World values are
// derived on demand and cached until this object or one of its ancestors moves.
#include <string_view>

#include "platform/math/Math.h"

namespace tt {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    /// Non-finite values are refused with an error line; the transform keeps its old value.
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    /// World scale, ignoring shear (the product of the local scales up the chain).
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * math::FORWARD; }
    Vec3 right() const { return rotation() * math::RIGHT; }
    Vec3 up() const { return rotation() * math::UP; }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vec3 TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
    Vec3 InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
    /// Rotates by Euler angles in degrees about the object's own axes.
    void Rotate(const Vec3& degrees) { SetLocalRotation(localRotation_ * math::Euler(degrees)); }
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = math::UP);

    /// Child by slash-separated path of names ("Body/Gun"), or null.
    Transform* Find(std::string_view path) const;
    int childCount() const;
    Transform* GetChild(int index) const;

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void Recompute() const;

    GameObject& owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};

    mutable bool dirty_ = true;
    mutable Mat4 localToWorld_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1.0f};
};

}  // namespace tt
