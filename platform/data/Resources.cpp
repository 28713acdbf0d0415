/*
 * Builds object trees and scenes from JSON and caches templates by path. Resources::Load reads a
 * file and passes it through LoadObjectTree to a TreeLoader, which creates objects and components
 * first and fills in their fields once the tree stands. An entry that names a template calls back
 * into Resources::Load and works on a copy of the cached tree. SceneBuilder runs the same loader
 * over a flattened list of entries, so a scene can be built in batches and handed over at the end.
 * The asset root, the template cache and the stack of templates being read are shared by all of
 * this through State().
 */
#include "platform/data/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/Clone.h"
#include "platform/data/JsonValueRead.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ProjectSettings.h"

namespace tt {
namespace {

using json = nlohmann::json;

// The trees are held by unique_ptr, so the raw pointers that Load returns stay valid while other
// templates are added.
struct ResourceState {
    std::string root = "assets";
    std::map<std::string, std::unique_ptr<GameObject>, std::less<>> templates;
    std::vector<std::string> loading;  // templates being read, to catch one that includes itself
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

// Binary mode keeps the bytes as they are on disk. `out` is left alone when the file cannot be
// opened.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

using jsonread::Quote;

// Builds object trees from JSON in two passes: objects and components first, then field
// values, so a reference can name any object of the tree whatever its order in the file.
class TreeLoader {
public:
    // Only a reference to `origin` is kept, so the string must outlive the loader.
    explicit TreeLoader(const std::string& origin) : origin_(origin) {}

    /// One object entry with its children.
    std::unique_ptr<GameObject> Build(const json& entry, const std::string& at);
    /// One object entry without its "children" (incremental builds attach those themselves).
    std::unique_ptr<GameObject> BuildNode(const json& entry, const std::string& at);
    // Second pass: call it once the whole tree is attached under `root`, while the JSON given to
    // the build calls is still alive.
    void ApplyFields(GameObject& root);

private:
    // A component whose fields still wait to be read. `entry` points into the parsed document and
    // `component` into the tree, so neither may go away before ApplyFields has run.
    struct Pending {
        Component* component;
        const json* entry;
        std::string at;
    };

    void Error(const std::string& at, const std::string& expected) {
        log::Error("{}: {}: expected {}", origin_, at.empty() ? "/" : at, expected);
    }
    template <class T>
    bool Number(const json& v, const std::string& at, T& out);
    bool Floats(const json& v, const std::string& at, float* out, size_t n);
    void ReadTransform(const json& entry, const std::string& at, GameObject& go);
    void ReadComponents(const json& list, const std::string& at, GameObject& go, bool fromTemplate);
    void ReadValue(void* field, const FieldType& type, const json& v, const std::string& at);
    // `ok` tells an intended null reference (true) from a failure that was logged (false), since
    // both return null.
    Object* ResolveRef(const FieldType& type, const json& v, const std::string& at, bool& ok);

    const std::string& origin_;
    // Where "ref" paths start. BuildNode sets it to the first object it makes, and ApplyFields
    // sets it again to the root it is given.
    GameObject* root_ = nullptr;
    std::vector<Pending> pending_;
};

// Passes this loader's Error to the shared check, so a rejected number is logged with the origin
// and its path, and `out` keeps its value.
template <class T>
bool TreeLoader::Number(const json& v, const std::string& at, T& out) {
    return jsonread::Number(v, at, out, [this](const std::string& a, const std::string& e) { Error(a, e); });
}

bool TreeLoader::Floats(const json& v, const std::string& at, float* out, size_t n) {
    return jsonread::Floats(v, at, out, n, [this](const std::string& a, const std::string& e) { Error(a, e); });
}

// Depth first, with `at` growing into a path such as "/children/0/children/2" for error lines. A
// child that is not an object is logged and left out along with whatever it held. On a template
// copy, these children join the ones that were copied.
std::unique_ptr<GameObject> TreeLoader::Build(const json& entry, const std::string& at) {
    auto go = BuildNode(entry, at);
    if (!go) return nullptr;
    if (auto it = entry.find("children"); it != entry.end() && it->is_array()) {
        for (size_t i = 0; i < it->size(); ++i)
            if (auto child = Build((*it)[i], at + "/children/" + std::to_string(i))) go->AddChild(std::move(child));
    }
    return go;
}

// Makes the object, either as a template copy or empty, and then lays the entry's own keys over
// it. Component fields are only queued for ApplyFields. Null is returned just when the entry is
// not a JSON object; other mistakes are logged and the rest of the entry still applies.
std::unique_ptr<GameObject> TreeLoader::BuildNode(const json& entry, const std::string& at) {
    if (!entry.is_object()) {
        Error(at, "an object entry, not " + Quote(entry));
        return nullptr;
    }
    std::unique_ptr<GameObject> go;
    bool fromTemplate = false;
    if (auto it = entry.find("template"); it != entry.end()) {
        GameObject* t = it->is_string() ? Resources::Load(it->get<std::string>()) : nullptr;
        if (t) {
            // The loaded tree belongs to the cache and serves later entries too, so the entry gets
            // its own copy to change.
            go = CloneTree(*t);
            fromTemplate = true;
        } else {
            Error(at + "/template", "the path of a template that loads, not " + Quote(*it));
        }
    }
    // Also reached when the template failed to load: the entry becomes a plain object, so its
    // name, components and children are still there.
    if (!go) go = std::make_unique<GameObject>();
    if (!root_) root_ = go.get();

    for (const auto& [key, value] : entry.items()) {
        std::string here = at + "/" + key;
        // These keys are handled outside this loop; skipping them keeps them from being reported
        // as unknown.
        if (key == "template" || key == "position" || key == "rotation" || key == "scale") continue;
        if (key == "name") {
            if (value.is_string()) go->name = value.get<std::string>(); else Error(here, "a text");
        } else if (key == "tag") {
            if (!value.is_string()) { Error(here, "a text"); continue; }
            go->tag = value.get<std::string>();
            // An undeclared tag is logged but stays set on the object.
            if (!ProjectSettings::Get().HasTag(go->tag)) Error(here, "a tag declared in the project settings, not " + Quote(value));
        } else if (key == "layer") {
            // A value that is neither text nor a whole number becomes -1, as an unknown layer name
            // does, so one range check covers these cases.
            int layer = value.is_string() ? ProjectSettings::Get().NameToLayer(value.get<std::string>())
                        : value.is_number_integer() ? value.get<int>() : -1;
            if (layer < 0 || layer >= ProjectSettings::LAYER_COUNT) Error(here, "a layer name or index 0-31, not " + Quote(value));
            else go->layer = layer;
        } else if (key == "active") {
            if (value.is_boolean()) go->SetActive(value.get<bool>()); else Error(here, "true or false");
        } else if (key == "components") {
            if (value.is_array()) ReadComponents(value, here, *go, fromTemplate); else Error(here, "an array of components");
        } else if (key == "children") {
            // Checks the shape only. Build or SceneBuilder attaches the children.
            if (!value.is_array()) Error(here, "an array of object entries");
        } else {
            Error(here, "no such key in an object entry (name, tag, layer, active, position, rotation, scale, components, children, template)");
        }
    }
    ReadTransform(entry, at, *go);
    return go;
}

// A key that is absent or malformed leaves that part of the transform as it was, so a template
// copy keeps its own position, rotation or scale unless the entry overrides it.
void TreeLoader::ReadTransform(const json& entry, const std::string& at, GameObject& go) {
    float v[4];
    if (auto it = entry.find("position"); it != entry.end() && Floats(*it, at + "/position", v, 3))
        go.transform.SetLocalPosition({v[0], v[1], v[2]});
    if (auto it = entry.find("rotation"); it != entry.end()) {
        if (it->is_array() && it->size() == 4) {
            // The file lists x, y, z, w while the constructor takes w first: [0, 0, 0, 1] becomes
            // Quat(1, 0, 0, 0), the identity. Three numbers are taken as Euler angles instead.
            if (Floats(*it, at + "/rotation", v, 4)) go.transform.SetLocalRotation(Quat(v[3], v[0], v[1], v[2]));
        } else if (Floats(*it, at + "/rotation", v, 3)) {
            go.transform.SetLocalRotation(math::Euler(v[0], v[1], v[2]));
        }
    }
    if (auto it = entry.find("scale"); it != entry.end() && Floats(*it, at + "/scale", v, 3))
        go.transform.SetLocalScale({v[0], v[1], v[2]});
}

// Finds or creates the component for each entry and queues its fields. If a template copy has two
// components of one type and the entry lists that type three times, the first two entries override
// them in order and the third adds a new one.
void TreeLoader::ReadComponents(const json& list, const std::string& at, GameObject& go, bool fromTemplate) {
    std::vector<Component*> matched;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string here = at + "/" + std::to_string(i);
        const json& c = list[i];
        auto type = c.is_object() ? c.find("type") : c.end();
        if (!c.is_object() || type == c.end() || !type->is_string()) {
            Error(here, "a component entry with a \"type\"");
            continue;
        }
        std::string typeName = type->get<std::string>();
        Component* component = nullptr;
        if (fromTemplate) {
            // Entries on a template copy override its components of that type, in order.
            for (const auto& existing : go.components()) {
                if (existing->TypeName() == typeName &&
                    std::find(matched.begin(), matched.end(), existing.get()) == matched.end()) {
                    component = existing.get();
                    break;
                }
            }
        }
        if (!component) {
            auto made = ComponentRegistry::Create(typeName);
            if (!made) {
                Error(here + "/type", "a known component type, not " + Quote(*type));
                continue;
            }
            component = go.AttachComponent(std::move(made));
        }
        // New components are recorded too; otherwise a later entry of the same type on a template
        // copy would match the one just added instead of adding another.
        matched.push_back(component);
        pending_.push_back({component, &c, here});
    }
}

// Runs after the objects and components exist, so references can resolve forwards as well as
// backwards. Fields that the entry does not mention keep the value from the component's
// constructor or from the template.
void TreeLoader::ApplyFields(GameObject& root) {
    root_ = &root;
    for (const Pending& p : pending_) {
        FieldList fields;
        p.component->CollectFields(fields);
        for (const auto& [key, value] : p.entry->items()) {
            std::string here = p.at + "/" + key;
            // "type" and "enabled" are taken before the field lookup, so a reflected field with
            // either name could not be set from data.
            if (key == "type") continue;
            if (key == "enabled") {
                if (value.is_boolean()) p.component->SetEnabled(value.get<bool>()); else Error(here, "true or false");
                continue;
            }
            auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return key == f.name; });
            if (field == fields.end()) {
                Error(here, std::string("a field of ") + p.component->TypeName());
                continue;
            }
            ReadValue(field->ptr, *field->type, value, here);
        }
    }
    pending_.clear();
}

// Accepts null, {"ref": path} searched from the tree's root, or {"template": path}. The size test
// refuses objects with extra keys. A template reference points at the cached template itself, not
// at a copy.
Object* TreeLoader::ResolveRef(const FieldType& type, const json& v, const std::string& at, bool& ok) {
    ok = false;
    if (v.is_null()) { ok = true; return nullptr; }
    GameObject* target = nullptr;
    if (auto r = v.is_object() ? v.find("ref") : v.end(); r != v.end() && r->is_string() && v.size() == 1) {
        Transform* t = root_->transform.Find(r->get<std::string>());
        if (!t) { Error(at, "a path inside the tree, not " + Quote(*r)); return nullptr; }
        target = &t->gameObject();
    } else if (auto p = v.is_object() ? v.find("template") : v.end(); p != v.end() && p->is_string() && v.size() == 1) {
        target = Resources::Load(p->get<std::string>());
        if (!target) { Error(at, "the path of a template that loads, not " + Quote(*p)); return nullptr; }
    } else {
        Error(at, "null, {\"ref\": \"Child/Path\"} or {\"template\": \"Path\"}, not " + Quote(v));
        return nullptr;
    }
    // findOn is set only for component references, so an object reference has to return before it
    // is called.
    if (type.kind == FieldKind::ObjectRef) { ok = true; return target; }
    Component* c = type.findOn(*target);
    if (!c) { Error(at, std::string("an object with a ") + type.name + ", not " + Quote(v)); return nullptr; }
    ok = true;
    return c;
}

// `field` must be storage of the type that `type` describes. A value of the wrong shape is logged
// and, for plain values, leaves the field as it was. Structs and lists recurse with a longer `at`,
// so an error line names the exact element.
void TreeLoader::ReadValue(void* field, const FieldType& type, const json& v, const std::string& at) {
    float f[4];
    switch (type.kind) {
        case FieldKind::Bool:
            if (v.is_boolean()) *static_cast<bool*>(field) = v.get<bool>(); else Error(at, "true or false, not " + Quote(v));
            break;
        case FieldKind::Int32: Number(v, at, *static_cast<int32_t*>(field)); break;
        case FieldKind::Int64: Number(v, at, *static_cast<int64_t*>(field)); break;
        case FieldKind::Float: Number(v, at, *static_cast<float*>(field)); break;
        case FieldKind::Double: Number(v, at, *static_cast<double*>(field)); break;
        case FieldKind::String:
            if (v.is_string()) *static_cast<std::string*>(field) = v.get<std::string>(); else Error(at, "a text, not " + Quote(v));
            break;
        case FieldKind::Float2: if (Floats(v, at, f, 2)) *static_cast<Vec2*>(field) = {f[0], f[1]}; break;
        case FieldKind::Float3: if (Floats(v, at, f, 3)) *static_cast<Vec3*>(field) = {f[0], f[1], f[2]}; break;
        case FieldKind::Float4: if (Floats(v, at, f, 4)) *static_cast<Vec4*>(field) = {f[0], f[1], f[2], f[3]}; break;
        case FieldKind::Quaternion:
            if (v.is_array() && v.size() == 4) {
                // Reordered to w first as in ReadTransform, and normalised so that rounded numbers
                // in the file still give a unit rotation: [0, 0, 0, 2] is stored with w = 1.
                if (Floats(v, at, f, 4)) *static_cast<Quat*>(field) = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
            } else if (Floats(v, at, f, 3)) {
                *static_cast<Quat*>(field) = math::Euler(f[0], f[1], f[2]);
            }
            break;
        case FieldKind::Rgba: {
            Color* c = static_cast<Color*>(field);
            if (v.is_string()) {
                std::string s = v.get<std::string>();
                unsigned int rgba = 0;
                // The digits are checked by hand because stoul would accept a sign, blanks or
                // trailing text. At most eight hex digits get through, which fit in 32 bits.
                bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                           s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
                if (!hex) { Error(at, "a colour \"#rrggbb\" or \"#rrggbbaa\", not " + Quote(v)); break; }
                rgba = static_cast<unsigned int>(std::stoul(s.substr(1), nullptr, 16));
                // Six digits get an opaque alpha: "#ff8000" becomes 0xff8000ff, which gives red 1,
                // green 128/255 (about 0.502), blue 0 and alpha 1.
                if (s.size() == 7) rgba = (rgba << 8) | 0xFFu;
                *c = {static_cast<float>((rgba >> 24) & 0xFF) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f};
            } else if (v.is_array() && v.size() == 3) {
                if (Floats(v, at, f, 3)) *c = {f[0], f[1], f[2], 1.0f};
            } else if (Floats(v, at, f, 4)) {
                *c = {f[0], f[1], f[2], f[3]};
            }
            break;
        }
        case FieldKind::Enum: {
            int32_t value = 0;
            bool ok = false;
            // A name stands for its position in the list, so the third name stores 2; this relies
            // on names being in value order from 0. An enum without names goes to the number
            // branch, where a text is reported.
            if (v.is_string() && type.enumNames) {
                for (size_t i = 0; i < type.enumNameCount; ++i)
                    if (v.get<std::string>() == type.enumNames[i]) { value = static_cast<int32_t>(i); ok = true; }
                if (!ok) Error(at, "one of the names of this enumeration, not " + Quote(v));
            } else {
                ok = Number(v, at, value);
            }
            if (!ok) break;
            // Only the enum's own width is written; copying four bytes into a smaller one would
            // overwrite what lies next to it.
            if (type.enumSize == 1) { int8_t b = static_cast<int8_t>(value); std::memcpy(field, &b, 1); }
            else if (type.enumSize == 2) { int16_t s = static_cast<int16_t>(value); std::memcpy(field, &s, 2); }
            else std::memcpy(field, &value, 4);
            break;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            bool ok = false;
            Object* target = ResolveRef(type, v, at, ok);
            // A null target with ok set clears the reference. After a failed lookup the field
            // keeps what it had.
            if (ok) type.setRef(field, target);
            break;
        }
        case FieldKind::Asset: {
            auto a = v.is_object() ? v.find("asset") : v.end();
            if (v.is_null()) break;
            if (a == v.end() || !a->is_string() || v.size() != 1) {
                Error(at, "null or {\"asset\": \"path\"}, not " + Quote(v));
                break;
            }
            type.loadAsset(field, a->get<std::string>());
            break;
        }
        case FieldKind::Struct: {
            if (!v.is_object()) { Error(at, "an object of fields, not " + Quote(v)); break; }
            FieldList inner;
            // The field list is collected from this very struct, so the pointers in it write
            // straight into the owner. Keys left out keep their values.
            type.collect(field, inner);
            for (const auto& [key, value] : v.items()) {
                auto it = std::find_if(inner.begin(), inner.end(), [&](const Field& fl) { return key == fl.name; });
                if (it == inner.end()) Error(at + "/" + key, "a field of this entry");
                else ReadValue(it->ptr, *it->type, value, at + "/" + key);
            }
            break;
        }
        case FieldKind::List: {
            if (!v.is_array()) { Error(at, "an array, not " + Quote(v)); break; }
            // Resizing comes first because it may move the elements, and at() must return their
            // final addresses. The list ends up as long as the array, even if some elements are
            // rejected.
            type.resize(field, v.size());
            for (size_t i = 0; i < v.size(); ++i)
                ReadValue(type.at(field, i), *type.element, v[i], at + "/" + std::to_string(i));
            break;
        }
    }
}

// Both passes for a tree on its own. `entry` outlives the loader here, as the queued field entries
// require.
std::unique_ptr<GameObject> BuildTree(const json& entry, const std::string& origin) {
    TreeLoader loader(origin);
    auto tree = loader.Build(entry, "");
    if (tree) loader.ApplyFields(*tree);
    return tree;
}

}  // namespace

void Resources::SetRoot(std::string folder) { State().root = std::move(folder); }
const std::string& Resources::root() { return State().root; }

std::string Resources::AssetPath(std::string_view relative) {
    return (std::filesystem::path(State().root) / std::string(relative)).string();
}

// shared_ptr<void> lets assets of different types share one map and still destroys each through
// the deleter it was created with.
std::map<Resources::AssetKey, std::shared_ptr<void>>& Resources::AssetCache() {
    static std::map<AssetKey, std::shared_ptr<void>> cache;
    return cache;
}

// Returns the cached tree, which Resources keeps owning, or reads and caches it. Failures are not
// cached, so a later call tries the file again.
GameObject* Resources::Load(std::string_view path) {
    ResourceState& s = State();
    if (auto it = s.templates.find(path); it != s.templates.end()) return it->second.get();
    std::string key(path);
    // Stops endless recursion. If A includes B and B includes A, the inner request for A finds it
    // on the stack and returns null; B then gets a plain object in that place and both still load.
    if (std::find(s.loading.begin(), s.loading.end(), key) != s.loading.end()) {
        log::Error("template {} includes itself", key);
        return nullptr;
    }
    std::string file = AssetPath("Resources/" + key + ".json");
    std::string text;
    if (!ReadFile(file, text)) {
        log::Error("template {} not found ({})", key, file);
        return nullptr;
    }
    // On the stack just while its text is being built, since nested templates call Load from
    // inside LoadObjectTree.
    s.loading.push_back(key);
    std::unique_ptr<GameObject> tree = LoadObjectTree(text, file);
    s.loading.pop_back();
    if (!tree) return nullptr;
    GameObject* raw = tree.get();
    s.templates[key] = std::move(tree);
    return raw;
}

// Checks for a cached template or a file without parsing it, so Load may still fail after this
// returns true. The error_code overload reports a bad path as false instead of throwing.
bool Resources::Exists(std::string_view path) {
    if (State().templates.count(path)) return true;
    std::error_code ec;
    return std::filesystem::is_regular_file(AssetPath("Resources/" + std::string(path) + ".json"), ec);
}

// Caches a template from text, under a path that needs no file. If the path is already cached, the
// old tree is destroyed and pointers to it from earlier calls become invalid.
GameObject* Resources::AddFromText(std::string_view path, std::string_view text) {
    std::string key(path);
    ResourceState& s = State();
    s.loading.push_back(key);
    std::unique_ptr<GameObject> tree = LoadObjectTree(text, key);
    s.loading.pop_back();
    if (!tree) return nullptr;
    GameObject* raw = tree.get();
    s.templates[key] = std::move(tree);
    return raw;
}

// Compares addresses, so it recognises a cached root only; a copy of a template or an object
// inside one gives an empty text.
std::string Resources::PathOf(const GameObject* root) {
    for (const auto& [path, tree] : State().templates)
        if (tree.get() == root) return path;
    return {};
}

// Lists one folder without its subfolders, as names that Load accepts: Bat.json in "Enemies" gives
// "Enemies/Bat". A folder that cannot be opened gives an empty list.
std::vector<std::string> Resources::List(std::string_view folder) {
    std::vector<std::string> out;
    std::filesystem::path dir = std::filesystem::path(State().root) / "Resources" / std::string(folder);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::string name = e.path().stem().string();
        out.push_back(folder.empty() ? name : std::string(folder) + "/" + name);
    }
    // Directory order is unspecified, so sorting makes the result the same on every system.
    std::sort(out.begin(), out.end());
    return out;
}

// Pointers returned by Load or AddFromText are invalid after this. An asset that is still held by
// a shared_ptr elsewhere lives on.
void Resources::UnloadAll() {
    State().templates.clear();
    AssetCache().clear();
}

std::unique_ptr<GameObject> LoadObjectTree(std::string_view text, const std::string& origin) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        log::Error("{}: not valid JSON", origin);
        return nullptr;
    }
    if (!j.is_object()) {
        log::Error("{}: /: expected an object entry", origin);
        return nullptr;
    }
    return BuildTree(j, origin);
}

// The scene is not touched until Finish, so text that fails to parse leaves it as it was.
// `progress` may be empty.
bool LoadSceneFromText(Scene& scene, std::string_view text, const std::string& origin,
                       const std::function<void(float)>& progress) {
    SceneBuilder builder(origin);
    if (!builder.Parse(text)) return false;
    // Loading the templates up front means the build below finds them in the cache.
    for (const std::string& path : builder.referencedTemplates()) Resources::Load(path);
    // The build takes up the first 0.9 of the progress and Finish the rest. With 200 entries the
    // calls report 0.288, 0.576 and 0.864, and then 1 at the end.
    while (!builder.BuildSome(64))
        if (progress) progress(0.9f * builder.fractionBuilt());
    builder.Finish(scene);
    if (progress) progress(1.0f);
    return true;
}

bool LoadScene(Scene& scene, std::string_view name, const std::function<void(float)>& progress) {
    std::string file = Resources::AssetPath("scenes/" + std::string(name) + ".json");
    std::string text;
    if (!ReadFile(file, text)) {
        log::Error("scene {} not found ({})", name, file);
        return false;
    }
    return LoadSceneFromText(scene, text, file, progress);
}

// What a build keeps between calls: the parsed document, its entries as a flat list, and the
// objects made so far.
struct SceneBuilder::Impl {
    explicit Impl(const std::string& name) : origin(name), loader(origin) {}
    struct Entry {
        const json* entry;
        std::string at;
        int parent;  // index into entries, -1 for a root
    };
    // The loader holds a reference to this string.
    std::string origin;
    TreeLoader loader;
    // Entries and the loader's queued components point into this value, so it must stay unchanged
    // from Parse until Finish.
    json document;
    std::vector<Entry> entries;
    std::vector<GameObject*> built;  // parallel to entries; null when an entry was unusable
    std::unique_ptr<GameObject> holder;
    std::vector<std::string> templates;

    // Puts a parent before its children, so it is built first. Root A with child B, followed by
    // root C, gives the parents -1, 0, -1. Entries that are not objects are listed too, and
    // BuildNode reports them later.
    void Flatten(const json& entry, std::string at, int parent) {
        int index = static_cast<int>(entries.size());
        entries.push_back({&entry, at, parent});
        if (!entry.is_object()) return;
        if (auto it = entry.find("children"); it != entry.end() && it->is_array())
            for (size_t i = 0; i < it->size(); ++i) Flatten((*it)[i], at + "/children/" + std::to_string(i), index);
    }

    // Searches at every depth, so it also finds templates named by component fields. Each path is
    // kept once, in the order first met.
    void CollectTemplates(const json& v) {
        if (v.is_object()) {
            if (auto t = v.find("template"); t != v.end() && t->is_string()) {
                std::string path = t->get<std::string>();
                if (std::find(templates.begin(), templates.end(), path) == templates.end()) templates.push_back(path);
            }
            for (const auto& [key, value] : v.items()) CollectTemplates(value);
        } else if (v.is_array()) {
            for (const auto& value : v) CollectTemplates(value);
        }
    }
};

SceneBuilder::SceneBuilder(std::string origin) : impl_(std::make_unique<Impl>(origin)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
SceneBuilder::~SceneBuilder() = default;

// Comes before BuildSome and Finish. Without a successful parse there is no holder, and then
// BuildSome reports that it is done and Finish does nothing.
bool SceneBuilder::Parse(std::string_view text) {
    Impl& m = *impl_;
    m.document = json::parse(text, nullptr, false);
    if (m.document.is_discarded() || !m.document.is_object()) {
        log::Error("{}: not a JSON object", m.origin);
        return false;
    }
    auto objects = m.document.find("objects");
    if (objects == m.document.end() || !objects->is_array()) {
        log::Error("{}: /objects: expected an array of object entries", m.origin);
        return false;
    }
    // The roots are built under one holder so references may cross from one root to another
    // ("Cannon/Barrel").
    json empty = json::object();
    // The holder is the first node made, so it also becomes the loader's root. Its entry is empty
    // and queues no components, so the local JSON value may go out of scope.
    m.holder = m.loader.BuildNode(empty, "");
    for (size_t i = 0; i < objects->size(); ++i) m.Flatten((*objects)[i], "/objects/" + std::to_string(i), -1);
    m.CollectTemplates(*objects);
    return true;
}

const std::vector<std::string>& SceneBuilder::referencedTemplates() const { return impl_->templates; }
size_t SceneBuilder::entryCount() const { return impl_->entries.size(); }
size_t SceneBuilder::builtCount() const { return impl_->built.size(); }

// A scene without entries counts as fully built, which avoids dividing zero by zero.
float SceneBuilder::fractionBuilt() const {
    return impl_->entries.empty() ? 1.0f
                                  : static_cast<float>(impl_->built.size()) / static_cast<float>(impl_->entries.size());
}

// Handles up to `count` more entries and returns true once none are left. The size of `built` is
// the position in the list, and a parent's index is lower than its child's, so the parent has
// already been handled.
bool SceneBuilder::BuildSome(int count) {
    Impl& m = *impl_;
    if (!m.holder) return true;
    for (int n = 0; n < count && m.built.size() < m.entries.size(); ++n) {
        const Impl::Entry& e = m.entries[m.built.size()];
        GameObject* parent = e.parent < 0 ? m.holder.get() : m.built[static_cast<size_t>(e.parent)];
        GameObject* made = nullptr;
        if (parent) {
            if (auto node = m.loader.BuildNode(*e.entry, e.at)) {
                made = node.get();
                parent->AddChild(std::move(node));
            }
        }
        m.built.push_back(made);  // children of an unusable entry are skipped with it
    }
    return m.built.size() == m.entries.size();
}

// Builds what is left, then fills in fields while the roots still hang under the holder, because
// reference paths start there. Only then do the roots move to the scene. Dropping the holder makes
// a second call do nothing.
void SceneBuilder::Finish(Scene& scene) {
    Impl& m = *impl_;
    if (!m.holder) return;
    BuildSome(static_cast<int>(m.entries.size()));
    m.loader.ApplyFields(*m.holder);
    scene.AdoptAll(m.holder->ReleaseChildren());
    m.holder.reset();
}

}  // namespace tt
