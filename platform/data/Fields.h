#pragma once
// Field reflection. A component lists its editor fields once:
//     template <class V> void Fields(V& v) { v("power", power); v("target", target); }
// and that list serves loading from data, copying templates, the inspector and tests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace tt {

class GameObject;
class Component;
struct FieldType;

struct Field {
    const char* name;
    void* ptr;
    const FieldType* type;
};
using FieldList = std::vector<Field>;

enum class FieldKind {
    Bool, Int32, Int64, Float, Double, String, Float2, Float3, Float4, Quaternion, Rgba,
    Enum,          // stored as its underlying integer (4 bytes or less)
    ObjectRef,     // Ref<GameObject>
    ComponentRef,  // Ref<T> for a component type T
    Asset,         // Asset<T>: a shared resource loaded by path
    Struct,        // a plain type with its own Fields(v)
    List,          // std::vector<T> of any of these
};

/// Names of an enumeration's values, in value order from 0, for data files that spell them.
/// Specialise with `static constexpr const char* names[] = {...};`.
template <class E>
struct EnumNames;

struct FieldType {
    FieldKind kind;
    const char* name;
    // Enum
    size_t enumSize = 0;
    const char* const* enumNames = nullptr;
    size_t enumNameCount = 0;
    // ObjectRef, ComponentRef: set from an object (false when it is not of the field's type),
    // read back.
    bool (*setRef)(void* field, Object* target) = nullptr;
    Object* (*getRef)(const void* field) = nullptr;
    Component* (*findOn)(GameObject& go) = nullptr;  // ComponentRef: the component of that type
    // Asset
    bool (*loadAsset)(void* field, const std::string& path) = nullptr;
    const std::string* (*assetPath)(const void* field) = nullptr;
    void (*copyAsset)(void* dst, const void* src) = nullptr;
    // Struct
    void (*collect)(void* value, FieldList& out) = nullptr;
    // List
    const FieldType* element = nullptr;
    size_t (*size)(const void* list) = nullptr;
    void (*resize)(void* list, size_t n) = nullptr;
    void* (*at)(void* list, size_t i) = nullptr;
};

/// A shared resource (clip, sprite, material, font) named by its path under the assets
/// folder. A type T is usable here when it has `static std::shared_ptr<T> LoadAsset(const
/// std::string& path)`, which returns a stand-in and logs when the file is bad.
template <class T>
struct Asset {
    std::string path;
    std::shared_ptr<T> ptr;
    T* get() const { return ptr.get(); }
    T* operator->() const { return ptr.get(); }
    explicit operator bool() const { return ptr != nullptr; }
};

/// A bool that can stand in an editor list: std::vector<bool> packs its bits and hands out
/// no element addresses, which loading, copying and writing need. It reads and writes as a
/// plain bool (the struct and its only member share an address).
struct BoolItem {
    bool value = false;
    BoolItem() = default;
    BoolItem(bool v) : value(v) {}
    operator bool() const { return value; }
};
static_assert(std::is_standard_layout_v<BoolItem> && sizeof(BoolItem) == sizeof(bool));
using BoolList = std::vector<BoolItem>;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
const FieldType* FieldTypeOf();
/// The component of type C on `go`, or null (defined with GameObject).
template <class C>
Component* FindComponentOn(GameObject& go);

/// The visitor that turns a Fields(v) list into a FieldList.
struct FieldCollector {
    FieldList& out;
    template <class T>
    void operator()(const char* name, T& value) {
        out.push_back({name, &value, FieldTypeOf<T>()});
    }
};

template <class T>
concept HasFields = requires(T& t, FieldCollector& c) { t.Fields(c); };
template <class E>
concept HasEnumNames = requires { EnumNames<E>::names; };

namespace detail {

template <class R>
struct RefTarget;
template <class T>
struct RefTarget<Ref<T>> {
    using type = T;
};
template <class A>
struct AssetTarget;
template <class T>
struct AssetTarget<Asset<T>> {
    using type = T;
};

template <class T>
FieldType MakeFieldType() {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, BoolItem>) return {FieldKind::Bool, "bool"};
    else if constexpr (std::is_same_v<T, std::vector<bool>>) {
        static_assert(sizeof(T) == 0, "a list of bools is a BoolList");
        return {};
    }
    else if constexpr (std::is_same_v<T, int32_t>) return {FieldKind::Int32, "int"};
    else if constexpr (std::is_same_v<T, int64_t>) return {FieldKind::Int64, "int64"};
    else if constexpr (std::is_same_v<T, float>) return {FieldKind::Float, "float"};
    else if constexpr (std::is_same_v<T, double>) return {FieldKind::Double, "double"};
    else if constexpr (std::is_same_v<T, std::string>) return {FieldKind::String, "text"};
    else if constexpr (std::is_same_v<T, Vec2>) return {FieldKind::Float2, "Vec2"};
    else if constexpr (std::is_same_v<T, Vec3>) return {FieldKind::Float3, "Vec3"};
    else if constexpr (std::is_same_v<T, Vec4>) return {FieldKind::Float4, "Vec4"};
    else if constexpr (std::is_same_v<T, Quat>) return {FieldKind::Quaternion, "Quat"};
    else if constexpr (std::is_same_v<T, Color>) return {FieldKind::Rgba, "Color"};
    else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) <= 4, "enum fields are read as 32-bit integers");
        FieldType t{FieldKind::Enum, "enum"};
        t.enumSize = sizeof(T);
        if constexpr (HasEnumNames<T>) {
            t.enumNames = EnumNames<T>::names;
            t.enumNameCount = std::size(EnumNames<T>::names);
        }
        return t;
    } else if constexpr (IsRef<T>::value) {
        using C = typename RefTarget<T>::type;
        FieldType t{FieldKind::ComponentRef, "Ref"};
        if constexpr (std::is_same_v<C, GameObject>) {
            t.kind = FieldKind::ObjectRef;
            t.name = "Ref<GameObject>";
        } else {
            t.name = C::TYPE_NAME;
            t.findOn = &FindComponentOn<C>;
        }
        t.setRef = [](void* f, Object* target) {
            auto* typed = dynamic_cast<C*>(target);
            if (target && !typed) return false;
            *static_cast<Ref<C>*>(f) = Ref<C>(typed);
            return true;
        };
        t.getRef = [](const void* f) -> Object* { return static_cast<const Ref<C>*>(f)->get(); };
        return t;
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        FieldType t{FieldKind::List, "list"};
        t.element = FieldTypeOf<E>();
        t.size = [](const void* l) { return static_cast<const T*>(l)->size(); };
        t.resize = [](void* l, size_t n) { static_cast<T*>(l)->resize(n); };
        t.at = [](void* l, size_t i) -> void* { return &(*static_cast<T*>(l))[i]; };
        return t;
    } else if constexpr (requires { typename AssetTarget<T>::type; }) {
        using A = typename AssetTarget<T>::type;
        FieldType t{FieldKind::Asset, "asset"};
        t.loadAsset = [](void* f, const std::string& path) {
            auto* a = static_cast<T*>(f);
            a->path = path;
            a->ptr = A::LoadAsset(path);
            return a->ptr != nullptr;
        };
        t.assetPath = [](const void* f) { return &static_cast<const T*>(f)->path; };
        t.copyAsset = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
        return t;
    } else if constexpr (HasFields<T>) {
        FieldType t{FieldKind::Struct, "struct"};
        t.collect = [](void* v, FieldList& out) {
            FieldCollector c{out};
            static_cast<T*>(v)->Fields(c);
        };
        return t;
    } else {
        static_assert(sizeof(T) == 0, "this type cannot be an editor field");
    }
}

}  // namespace detail

template <class T>
const FieldType* FieldTypeOf() {
    static const FieldType type = detail::MakeFieldType<T>();
    return &type;
}


}  // namespace tt
