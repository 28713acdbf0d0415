/*
 * Copies an object tree in two passes. CloneStructure first builds the objects, components and
 * transforms, recording in a remap table which copy stands for which original, and in a list which
 * component pairs need their fields. CloneTree then copies those fields through CopyFields and
 * CopyValue, which call each other for nested structs. The table must be complete before the
 * second pass, since a reference can point to any place in the tree.
 */
#include "platform/data/Clone.h"

#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace tt {
namespace {

std::unique_ptr<GameObject> CloneStructure(const GameObject& src, RemapTable& remap,
                                           std::vector<std::pair<Component*, Component*>>& pairs) {
    auto copy = std::make_unique<GameObject>(src.name);
    copy->tag = src.tag;
    copy->layer = src.layer;
    copy->SetActive(src.activeSelf());
    copy->transform.SetLocalPosition(src.transform.localPosition());
    copy->transform.SetLocalRotation(src.transform.localRotation());
    copy->transform.SetLocalScale(src.transform.localScale());
    remap[&src] = copy.get();
    for (const auto& c : src.components()) {
        // The new component gets its type and enabled flag here; its fields are left for the
        // second pass. Ownership moves to the copy, so a raw pointer is kept for the table and the
        // pair list.
        std::unique_ptr<Component> made = c->NewSameType();
        made->SetEnabled(c->enabled());
        Component* raw = copy->AttachComponent(std::move(made));
        remap[c.get()] = raw;
        pairs.emplace_back(raw, c.get());
    }
    for (const auto& child : src.children()) copy->AddChild(CloneStructure(*child, remap, pairs));
    return copy;
}



void CopyValue(void* dst, const void* src, const FieldType& type, const RemapTable& remap) {
    switch (type.kind) {
        case FieldKind::Bool: *static_cast<bool*>(dst) = *static_cast<const bool*>(src); break;
        case FieldKind::Int32: *static_cast<int32_t*>(dst) = *static_cast<const int32_t*>(src); break;
        case FieldKind::Int64: *static_cast<int64_t*>(dst) = *static_cast<const int64_t*>(src); break;
        case FieldKind::Float: *static_cast<float*>(dst) = *static_cast<const float*>(src); break;
        case FieldKind::Double: *static_cast<double*>(dst) = *static_cast<const double*>(src); break;
        case FieldKind::String:
            *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src);
            break;
        case FieldKind::Float2: *static_cast<Vec2*>(dst) = *static_cast<const Vec2*>(src); break;
        case FieldKind::Float3: *static_cast<Vec3*>(dst) = *static_cast<const Vec3*>(src); break;
        case FieldKind::Float4: *static_cast<Vec4*>(dst) = *static_cast<const Vec4*>(src); break;
        case FieldKind::Quaternion: *static_cast<Quat*>(dst) = *static_cast<const Quat*>(src); break;
        case FieldKind::Rgba: *static_cast<Color*>(dst) = *static_cast<const Color*>(src); break;
        // Enums can differ in underlying size, so the bytes are copied by the recorded size.
        case FieldKind::Enum: std::memcpy(dst, src, type.enumSize); break;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            Object* target = type.getRef(src);
            // A target inside the copied tree is swapped for its copy. One outside is not in the
            // table and stays shared with the original, and null stays null.
            if (target) {
                auto it = remap.find(target);
                if (it != remap.end()) target = it->second;
            }
            type.setRef(dst, target);
            break;
        }
        case FieldKind::Asset: type.copyAsset(dst, src); break;
        case FieldKind::Struct: {
            FieldList d, s;
            type.collect(dst, d);
            type.collect(const_cast<void*>(src), s);
            CopyFields(d, s, remap);
            break;
        }
        case FieldKind::List: {
            size_t n = type.size(src);
            // Resized first so that each destination slot exists before it is written. Elements go
            // back through CopyValue, so references within lists are remapped too.
            type.resize(dst, n);
            void* mutableSrc = const_cast<void*>(src);
            for (size_t i = 0; i < n; ++i)
                CopyValue(type.at(dst, i), type.at(mutableSrc, i), *type.element, remap);
            break;
        }
    }
}

}  // namespace

void CopyFields(const FieldList& dst, const FieldList& src, const RemapTable& remap) {
    // Fields are paired by position, not by name, so lists of unequal length are refused whole,
    // before anything is written.
    if (dst.size() != src.size()) {
        log::Error("field lists of different shape cannot be copied ({} vs {})", dst.size(), src.size());
        return;
    }
    for (size_t i = 0; i < dst.size(); ++i) CopyValue(dst[i].ptr, src[i].ptr, *dst[i].type, remap);
}

std::unique_ptr<GameObject> CloneTree(const GameObject& original) {
    RemapTable remap;
    std::vector<std::pair<Component*, Component*>> pairs;
    auto copy = CloneStructure(original, remap, pairs);
    // If a component on the root refers to a child, that child had no copy yet when the component
    // was made; by now the table holds it.
    for (auto& [made, src] : pairs) {
        FieldList d, s;
        made->CollectFields(d);
        src->CollectFields(s);
        CopyFields(d, s, remap);
    }
    return copy;
}

}  // namespace tt
