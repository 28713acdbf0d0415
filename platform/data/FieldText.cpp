/*
 * Turns reflected field values into text by switching on the kind held in their FieldType.
 * DescribeFields asks a component for its field list and prints one line per field through
 * FieldValueText. Structs and lists call FieldValueText again for their parts, so nested data
 * comes out as one nested line. Nothing here changes the values it reads.
 */
#include "platform/data/FieldText.h"

#include <fmt/format.h>

#include <cstring>

#include "platform/core/GameObject.h"

namespace tt {

// `value` must point at storage of exactly the type that `type` describes, because each case casts
// the pointer without a check. A kind with no case falls through to "?".
std::string FieldValueText(const void* value, const FieldType& type) {
    switch (type.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(value) ? "true" : "false";
        case FieldKind::Int32: return std::to_string(*static_cast<const int32_t*>(value));
        case FieldKind::Int64: return std::to_string(*static_cast<const int64_t*>(value));
        case FieldKind::Float: return fmt::format("{}", *static_cast<const float*>(value));
        case FieldKind::Double: return fmt::format("{}", *static_cast<const double*>(value));
        case FieldKind::String: return fmt::format("\"{}\"", *static_cast<const std::string*>(value));
        case FieldKind::Float2: {
            const Vec2& v = *static_cast<const Vec2*>(value);
            return fmt::format("[{}, {}]", v.x, v.y);
        }
        case FieldKind::Float3: {
            const Vec3& v = *static_cast<const Vec3*>(value);
            return fmt::format("[{}, {}, {}]", v.x, v.y, v.z);
        }
        case FieldKind::Float4: {
            const Vec4& v = *static_cast<const Vec4*>(value);
            return fmt::format("[{}, {}, {}, {}]", v.x, v.y, v.z, v.w);
        }
        case FieldKind::Quaternion: {
            Vec3 e = math::EulerAngles(*static_cast<const Quat*>(value));
            return fmt::format("euler [{}, {}, {}]", e.x, e.y, e.z);
        }
        case FieldKind::Rgba: {
            const Color& c = *static_cast<const Color*>(value);
            return fmt::format("[{}, {}, {}, {}]", c.r, c.g, c.b, c.a);
        }
        case FieldKind::Enum: {
            // The enum is read at its stored width and widened with its sign, so a one-byte -1
            // prints as "-1". A value from 0 up to the name count prints as its name: with three
            // names, 2 gives the third name and 3 gives "3".
            int32_t v = 0;
            if (type.enumSize == 1) v = *static_cast<const int8_t*>(value);
            else if (type.enumSize == 2) v = *static_cast<const int16_t*>(value);
            else std::memcpy(&v, value, 4);
            if (type.enumNames && v >= 0 && static_cast<size_t>(v) < type.enumNameCount) return type.enumNames[v];
            return std::to_string(v);
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            // The kind does not tell which class the target has, so it is found by dynamic_cast. A
            // component is shown with its object's name first, then its type name in brackets.
            Object* target = type.getRef(value);
            if (!target) return "none";
            if (auto* go = dynamic_cast<GameObject*>(target)) return go->name;
            if (auto* c = dynamic_cast<Component*>(target)) return fmt::format("{} ({})", c->gameObject()->name, c->TypeName());
            return "?";
        }
        case FieldKind::Asset: {
            const std::string& path = *type.assetPath(value);
            return path.empty() ? "none" : path;
        }
        case FieldKind::Struct: {
            // collect takes a writable pointer because it hands out field addresses; the
            // const_cast is only for that, and the fields are just read. Fields x = 1 and y = 2
            // give "{x: 1, y: 2}".
            FieldList inner;
            type.collect(const_cast<void*>(value), inner);
            std::string out = "{";
            for (size_t i = 0; i < inner.size(); ++i)
                out += fmt::format("{}{}: {}", i ? ", " : "", inner[i].name, FieldValueText(inner[i].ptr, *inner[i].type));
            return out + "}";
        }
        case FieldKind::List: {
            // size and at reach the vector through the type's function pointers, as the element
            // type is unknown here. An empty list gives "[]".
            void* list = const_cast<void*>(value);
            size_t n = type.size(list);
            std::string out = "[";
            for (size_t i = 0; i < n; ++i)
                out += (i ? ", " : "") + FieldValueText(type.at(list, i), *type.element);
            return out + "]";
        }
    }
    return "?";
}

std::string DescribeFields(Component& component) {
    FieldList fields;
    component.CollectFields(fields);
    std::string out;
    for (const Field& f : fields) out += fmt::format("{} = {}\n", f.name, FieldValueText(f.ptr, *f.type));
    return out;
}

}  // namespace tt
