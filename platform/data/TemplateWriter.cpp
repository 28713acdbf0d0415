/*
 * Turns an object tree into JSON text by walking it depth first: Object writes a game object and
 * calls itself for the children, Component writes a component's fields, and Value writes one
 * field, recursing into structs and lists. References are resolved against the root the Writer was
 * made with. Keys appear in the text in the order they are set here, because ordered_json keeps
 * insertion order.
 */
#include "platform/data/TemplateWriter.h"

#include <fmt/format.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"

namespace tt {
namespace {

using json = nlohmann::ordered_json;

// The shortest text that reads back as the same float, as a double that prints the same way.
double Shortest(float v) { return std::stod(fmt::format("{}", v)); }

// Without Shortest, 0.1f widened to double would print as 0.10000000149011612 instead of 0.1.
json Floats(std::initializer_list<float> values) {
    json a = json::array();
    for (float v : values) a.push_back(Shortest(v));
    return a;
}

class Writer {
public:
    explicit Writer(const GameObject& root) : root_(root) {}

    // Tag, layer, active flag and transform parts are left out at their default values, so a
    // missing key means the default: a plain object without components or children gives just its
    // name.
    json Object(const GameObject& go) {
        json j;
        j["name"] = go.name;
        if (go.tag != "Untagged") j["tag"] = go.tag;
        if (go.layer != 0) {
            std::string layer = ProjectSettings::Get().LayerToName(go.layer);
            j["layer"] = layer.empty() ? json(go.layer) : json(layer);
        }
        if (!go.activeSelf()) j["active"] = false;
        const Vec3& p = go.transform.localPosition();
        const Quat& q = go.transform.localRotation();
        const Vec3& s = go.transform.localScale();
        if (p != Vec3(0.0f)) j["position"] = Floats({p.x, p.y, p.z});
        // The array holds x, y, z, w, so whoever reads it must take w last.
        if (q != Quat(1, 0, 0, 0)) j["rotation"] = Floats({q.x, q.y, q.z, q.w});
        if (s != Vec3(1.0f)) j["scale"] = Floats({s.x, s.y, s.z});
        if (!go.components().empty()) {
            json list = json::array();
            for (const auto& c : go.components()) list.push_back(Component(*c));
            j["components"] = std::move(list);
        }
        if (!go.children().empty()) {
            json list = json::array();
            for (const auto& child : go.children()) list.push_back(Object(*child));
            j["children"] = std::move(list);
        }
        return j;
    }

private:
    // The parameter is spelled tt::Component because this method's name hides the type inside
    // Writer. Fields share one JSON object with "type" and "enabled", so a field with either name
    // would overwrite that entry.
    json Component(tt::Component& c) {
        json j;
        j["type"] = c.TypeName();
        if (!c.enabled()) j["enabled"] = false;
        FieldList fields;
        c.CollectFields(fields);
        for (const Field& f : fields) j[f.name] = Value(f.ptr, *f.type, c);
        return j;
    }

    // Climbs from the target, putting each parent's name in front and stopping before the root:
    // for Tower > Turret > Barrel the result is "Turret/Barrel", and for the root itself "".
    // InTree must hold first, or the path would start at another tree's top object.
    std::string PathInTree(const GameObject& target) {
        std::string path;
        for (const GameObject* at = &target; at && at != &root_; at = at->parent())
            path = path.empty() ? at->name : at->name + "/" + path;
        return path;
    }

    bool InTree(const GameObject& go) {
        for (const GameObject* at = &go; at; at = at->parent())
            if (at == &root_) return true;
        return false;
    }

    json Value(void* v, const FieldType& type, tt::Component& owner) {
        switch (type.kind) {
            case FieldKind::Bool: return *static_cast<bool*>(v);
            case FieldKind::Int32: return *static_cast<int32_t*>(v);
            case FieldKind::Int64: return *static_cast<int64_t*>(v);
            case FieldKind::Float: return Shortest(*static_cast<float*>(v));
            case FieldKind::Double: return *static_cast<double*>(v);
            case FieldKind::String: return *static_cast<std::string*>(v);
            case FieldKind::Float2: { Vec2 a = *static_cast<Vec2*>(v); return Floats({a.x, a.y}); }
            case FieldKind::Float3: { Vec3 a = *static_cast<Vec3*>(v); return Floats({a.x, a.y, a.z}); }
            case FieldKind::Float4: { Vec4 a = *static_cast<Vec4*>(v); return Floats({a.x, a.y, a.z, a.w}); }
            case FieldKind::Quaternion: { Quat q = *static_cast<Quat*>(v); return Floats({q.x, q.y, q.z, q.w}); }
            case FieldKind::Rgba: { Color c = *static_cast<Color*>(v); return Floats({c.r, c.g, c.b, c.a}); }
            // The stored width decides the read. A value inside the name table becomes its name
            // and others stay numbers: with two names, 1 gives the second name and 7 gives 7.
            case FieldKind::Enum: {
                int32_t e = 0;
                if (type.enumSize == 1) e = *static_cast<int8_t*>(v);
                else if (type.enumSize == 2) e = *static_cast<int16_t*>(v);
                else std::memcpy(&e, v, 4);
                if (type.enumNames && e >= 0 && static_cast<size_t>(e) < type.enumNameCount) return type.enumNames[e];
                return e;
            }
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef: {
                tt::Object* target = type.getRef(v);
                if (!target) return nullptr;
                // A target that is not a GameObject is taken to be a Component and is written as
                // the object that carries it.
                const GameObject* go = dynamic_cast<GameObject*>(target);
                if (!go) go = static_cast<tt::Component*>(target)->gameObject();
                // The tree is tried before the templates, so a link inside it stays relative even
                // when the root is itself a loaded template.
                if (InTree(*go)) return json{{"ref", PathInTree(*go)}};
                if (std::string path = Resources::PathOf(go); !path.empty()) return json{{"template", path}};
                log::Error("{} on {}: a reference to {} outside the tree and no template is written as null",
                           owner.TypeName(), owner.gameObject()->name, go->name);
                return nullptr;
            }
            case FieldKind::Asset: {
                const std::string& path = *type.assetPath(v);
                return path.empty() ? json(nullptr) : json{{"asset", path}};
            }
            case FieldKind::Struct: {
                FieldList inner;
                type.collect(v, inner);
                // Starting from an explicit object makes a struct without fields come out as {}
                // rather than null.
                json j = json::object();
                for (const Field& f : inner) j[f.name] = Value(f.ptr, *f.type, owner);
                return j;
            }
            case FieldKind::List: {
                json a = json::array();
                for (size_t i = 0, n = type.size(v); i < n; ++i) a.push_back(Value(type.at(v, i), *type.element, owner));
                return a;
            }
        }
        return nullptr;
    }

    const GameObject& root_;
};

}  // namespace

// Text outside ASCII is written as it is; invalid UTF-8 becomes the replacement character, so such
// a name does not read back the same.
std::string WriteObjectTree(const GameObject& root) {
    // The replace handler keeps a stray byte in a name from throwing.
    return Writer(root).Object(root).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace tt
