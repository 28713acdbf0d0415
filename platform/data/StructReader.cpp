/*
 * Fills a C++ value in place from JSON text, guided by a FieldType that describes its layout.
 * ReadStructFromText parses the text and hands the root to a Reader, whose Value switches on the
 * kind; Struct and List call back into Value with a longer path. A problem becomes a line in the
 * caller's error list and reading goes on, so one pass can report several.
 */
#include "platform/data/StructReader.h"

#include <cstring>

#include "platform/data/JsonValueRead.h"

namespace tt {
namespace {

using json = nlohmann::json;

class Reader {
public:
    Reader(const std::string& origin, std::vector<std::string>& errors) : origin_(origin), errors_(errors) {}

    // `field` is cast on the word of type.kind, so it must really point to that kind of object.
    // `at` is the JSON path so far: the third entry of a list under "waves" arrives as "/waves/2".
    void Value(void* field, const FieldType& type, const json& v, const std::string& at) {
        // Numbers land here first, so a vector or colour is assigned whole or, when Floats returns
        // false, not at all.
        float f[4];
        switch (type.kind) {
            case FieldKind::Bool:
                if (v.is_boolean()) *static_cast<bool*>(field) = v.get<bool>();
                else Error(at, "true or false, not " + Quote(v));
                break;
            case FieldKind::Int32: Number(v, at, *static_cast<int32_t*>(field)); break;
            case FieldKind::Int64: Number(v, at, *static_cast<int64_t*>(field)); break;
            case FieldKind::Float: Number(v, at, *static_cast<float*>(field)); break;
            case FieldKind::Double: Number(v, at, *static_cast<double*>(field)); break;
            case FieldKind::String:
                if (v.is_string()) *static_cast<std::string*>(field) = v.get<std::string>();
                else Error(at, "a text, not " + Quote(v));
                break;
            case FieldKind::Float2: if (Floats(v, at, f, 2)) *static_cast<Vec2*>(field) = {f[0], f[1]}; break;
            case FieldKind::Float3: if (Floats(v, at, f, 3)) *static_cast<Vec3*>(field) = {f[0], f[1], f[2]}; break;
            case FieldKind::Float4:
                if (Floats(v, at, f, 4)) *static_cast<Vec4*>(field) = {f[0], f[1], f[2], f[3]};
                break;
            // A rotation is given as three numbers for math::Euler, not as four quaternion
            // components.
            case FieldKind::Quaternion:
                if (Floats(v, at, f, 3)) *static_cast<Quat*>(field) = math::Euler(f[0], f[1], f[2]);
                break;
            case FieldKind::Rgba:
                // Alpha may be left out: [1, 0.5, 0] becomes {1, 0.5, 0, 1}. Any other shape goes
                // to the four-number read.
                if (v.is_array() && v.size() == 3) {
                    if (Floats(v, at, f, 3)) *static_cast<Color*>(field) = {f[0], f[1], f[2], 1.0f};
                } else if (Floats(v, at, f, 4)) {
                    *static_cast<Color*>(field) = {f[0], f[1], f[2], f[3]};
                }
                break;
            case FieldKind::Enum: Enum(field, type, v, at); break;
            case FieldKind::Struct: Struct(field, type, v, at); break;
            case FieldKind::List:
                if (!v.is_array()) {
                    Error(at, "an array, not " + Quote(v));
                    break;
                }
                // The resize must come before type.at, since growing a list can move its elements.
                // An element that fails to read still keeps its place.
                type.resize(field, v.size());
                for (size_t i = 0; i < v.size(); ++i)
                    Value(type.at(field, i), *type.element, v[i], at + "/" + std::to_string(i));
                break;
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
            case FieldKind::Asset: Error(at, "a plain value: references and assets are not read here"); break;
        }
    }

    void Error(const std::string& at, const std::string& expected) {
        errors_.push_back(origin_ + ": " + (at.empty() ? "/" : at) + ": expected " + expected);
    }

private:
    static std::string Quote(const json& v) { return jsonread::Quote(v); }

    template <class T>
    bool Number(const json& v, const std::string& at, T& out) {
        return jsonread::Number(v, at, out, [this](const std::string& a, const std::string& e) { Error(a, e); });
    }

    bool Floats(const json& v, const std::string& at, float* out, size_t n) {
        return jsonread::Floats(v, at, out, n, [this](const std::string& a, const std::string& e) { Error(a, e); });
    }

    // A name stands for its position in enumNames: with {"Idle", "Run"}, "Run" stores 1. A value
    // that is not text, or an enum without names, is read as a number.
    void Enum(void* field, const FieldType& type, const json& v, const std::string& at) {
        int32_t value = 0;
        bool ok = false;
        if (v.is_string() && type.enumNames) {
            for (size_t i = 0; i < type.enumNameCount; ++i)
                if (v.get<std::string>() == type.enumNames[i]) {
                    value = static_cast<int32_t>(i);
                    ok = true;
                }
            if (!ok) {
                std::string names;
                for (size_t i = 0; i < type.enumNameCount; ++i)
                    names += (i ? ", " : "") + std::string(type.enumNames[i]);
                Error(at, "one of " + names + ", not " + Quote(v));
            }
        } else {
            ok = Number(v, at, value);
        }
        if (!ok) return;
        // Copying just the enum's own width keeps neighbouring fields intact; a size other than 1
        // or 2 is taken as four bytes.
        if (type.enumSize == 1) {
            const int8_t b = static_cast<int8_t>(value);
            std::memcpy(field, &b, 1);
        } else if (type.enumSize == 2) {
            const int16_t s = static_cast<int16_t>(value);
            std::memcpy(field, &s, 2);
        } else {
            std::memcpy(field, &value, 4);
        }
    }

    void Struct(void* field, const FieldType& type, const json& v, const std::string& at) {
        if (!v.is_object()) {
            Error(at, "an object of fields, not " + Quote(v));
            return;
        }
        FieldList inner;
        type.collect(field, inner);
        // The loop runs over the keys in the JSON, not over the fields, so a field the text leaves
        // out keeps its current value without an error.
        for (const auto& [key, value] : v.items()) {
            auto it = std::find_if(inner.begin(), inner.end(), [&](const Field& f) { return key == f.name; });
            if (it == inner.end()) Error(at + "/" + key, "one of the keys of this entry (unknown key)");
            else Value(it->ptr, *it->type, value, at + "/" + key);
        }
    }

    const std::string& origin_;
    std::vector<std::string>& errors_;
};

}  // namespace

bool ReadStructFromText(std::string_view text, const std::string& origin, void* value,
                        const FieldType& type, std::vector<std::string>& errors) {
    // The caller's list may already hold lines, so success is judged by growth: 3 before and 4
    // after gives false.
    const size_t before = errors.size();
    Reader reader(origin, errors);
    // With exceptions turned off, a syntax error comes back as a discarded value, which is
    // reported against the root and leaves `value` untouched.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) reader.Error("", "a JSON text (it does not parse)");
    else reader.Value(value, type, j, "");
    return errors.size() == before;
}

}  // namespace tt
