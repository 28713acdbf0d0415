/*
 * Tests object trees described in JSON: loading them as templates, copying them into a scene,
 * writing them back and reporting bad input. A component class lists its fields once in Fields,
 * and loading, copying, display and writing all work from that list. References are paths in the
 * text and pointers in memory, so the tests check after each step which object a pointer names.
 * Templates are kept under their path in a shared store, which the fixture empties after each
 * test.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/FieldText.h"
#include "platform/data/Resources.h"
#include "platform/data/TemplateWriter.h"

namespace tt {

enum class Mood : int32_t { CALM = 0, ANGRY = 1, NONE_OR_NUM = 2 };
template <>
struct EnumNames<Mood> {
    // The names stand for the values 0 and 1 by position; NONE_OR_NUM has no text here.
    static constexpr const char* names[] = {"CALM", "ANGRY"};
};

namespace test {
namespace {

// A plain struct with its own Fields, which appears in the JSON as a nested object.
struct Tuning {
    float power = 1.0f;
    std::vector<int> quotas;
    template <class V>
    void Fields(V& v) {
        v("power", power);
        v("quotas", quotas);
    }
};

// Holds a field of each kind the templates support, with defaults that are easy to recognise: a
// count of 7 means that nothing was loaded into it.
class Probe : public Component {
    TT_COMPONENT(Probe)
public:
    int count = 7;
    float ratio = 0.5f;
    std::string label = "none";
    Vec3 offset{0.0f};
    Color tint = Color::White();
    Mood mood = Mood::CALM;
    Ref<GameObject> target;
    Ref<Probe> peer;
    std::vector<Ref<GameObject>> list;
    Tuning tuning;
    // Not listed in Fields, so loading and copying do not touch it; it shows only what Awake
    // found.
    bool awakeSawOther = false;

    // An object that belongs to a template has no scene, so the pointer is tested before the
    // search.
    void Awake() override { awakeSawOther = scene() && scene()->Find("Other") != nullptr; }

    // The order here is the order in which DescribeFields prints, so adding or moving a field
    // changes the text the inspector test expects.
    template <class V>
    void Fields(V& v) {
        v("count", count);
        v("ratio", ratio);
        v("label", label);
        v("offset", offset);
        v("tint", tint);
        v("mood", mood);
        v("target", target);
        v("peer", peer);
        v("list", list);
        v("tuning", tuning);
    }
};
// Ties the "type" text in the JSON to this class. Without it the loader would report an unknown
// component type.
TT_REGISTER_COMPONENT(Probe);

struct TemplateTest : ::testing::Test {
    Scene scene;
    // The tests reuse paths such as Test/Tower, so templates left behind could be seen by the next
    // test. This runs before the scene member is destroyed.
    void TearDown() override { Resources::UnloadAll(); }
};

// The root refers to Floor and Window before the text reaches them, so references can be resolved
// only once the whole tree exists. An empty path means the root itself. Ratio is left out on
// purpose, to show that its default stays.
constexpr const char* TOWER = R"({
  "name": "Tower", "tag": "Untagged",
  "components": [{"type": "Probe", "count": 3, "label": "root", "offset": [1, 2, 3], "tint": "#ff000080",
                  "mood": "ANGRY", "target": {"ref": "Floor/Window"}, "peer": {"ref": "Floor"},
                  "list": [{"ref": ""}, {"ref": "Floor"}, null], "tuning": {"power": 2.5, "quotas": [50, 70]}}],
  "children": [
    {"name": "Floor", "position": [0, 1, 0], "rotation": [0, 90, 0],
     "components": [{"type": "Probe", "label": "floor"}],
     "children": [{"name": "Window", "scale": [2, 2, 2]}]}
  ]
})";

TEST_F(TemplateTest, LoadsFieldsOfEveryKind) {
    log::ScopedLogCapture capture;
    GameObject* t = Resources::AddFromText("Test/Tower", TOWER);
    ASSERT_NE(t, nullptr);
    // The streamed part is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
    Probe* p = t->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->ratio, 0.5f) << "absent fields keep their defaults";
    EXPECT_EQ(p->label, "root");
    EXPECT_EQ(p->offset, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
    // The last two hex digits are alpha: 80 is 128 of 255, about 0.502.
    EXPECT_NEAR(p->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(p->mood, Mood::ANGRY);
    EXPECT_EQ(p->target.get(), &t->transform.Find("Floor/Window")->gameObject());
    // The path names an object, but the field holds a component, so the loader looks up the Probe
    // on that object.
    EXPECT_EQ(p->peer.get(), t->transform.Find("Floor")->gameObject().GetComponent<Probe>());
    // The null entry counts too: it stays in the list as an empty reference, so later entries
    // would keep their positions.
    ASSERT_EQ(p->list.size(), 3u);
    EXPECT_EQ(p->list[0].get(), t);
    EXPECT_FALSE(p->list[2]);
    EXPECT_FLOAT_EQ(p->tuning.power, 2.5f);
    EXPECT_EQ(p->tuning.quotas, (std::vector<int>{50, 70}));
    GameObject& floor = t->transform.Find("Floor")->gameObject();
    EXPECT_NEAR(floor.transform.localEulerAngles().y, 90.0f, 1e-3);
}

TEST_F(TemplateTest, InspectorShowsEveryFieldInListOrder) {
    GameObject* t = Resources::AddFromText("Test/Tower", TOWER);
    ASSERT_NE(t, nullptr);
    // Fields that the file leaves out are printed with their defaults. A reference shows the
    // object's name, and one to a component adds the type in brackets.
    EXPECT_EQ(DescribeFields(*t->GetComponent<Probe>()),
              "count = 3\n"
              "ratio = 0.5\n"
              "label = \"root\"\n"
              "offset = [1, 2, 3]\n"
              "tint = [1, 0, 0, 0.5019608]\n"
              "mood = ANGRY\n"
              "target = Window\n"
              "peer = Floor (Probe)\n"
              "list = [Tower, Floor, none]\n"
              "tuning = {power: 2.5, quotas: [50, 70]}\n");
}

TEST_F(TemplateTest, WrittenTemplatesReadBackTheSameAndRewriteByteForByte) {
    // Registered first because the tower will refer to it by path, and the written text has to
    // find it again when it is loaded.
    ASSERT_NE(Resources::AddFromText("Test/Block", R"({"name": "Block", "components": [{"type": "Probe"}]})"), nullptr);
    GameObject* t = Resources::AddFromText("Test/Tower", TOWER);
    ASSERT_NE(t, nullptr);
    Probe* p = t->GetComponent<Probe>();
    p->ratio = 0.1f;  // no short decimal: must come back bit for bit
    // This object lies outside the tower's tree but is the root of a template, so it can be
    // written as a template path instead of a path within the tree.
    p->list.push_back(Resources::Load("Test/Block"));
    t->transform.SetLocalScale({1, 2.5f, 1});

    std::string first = WriteObjectTree(*t);
    GameObject* again = Resources::AddFromText("Test/Again", first);
    ASSERT_NE(again, nullptr);
    // Comparing the text covers the whole tree at once, including parts the single checks below do
    // not look at.
    EXPECT_EQ(WriteObjectTree(*again), first) << "writing what was read changes nothing";
    EXPECT_EQ(DescribeFields(*again->GetComponent<Probe>()), DescribeFields(*p));
    EXPECT_EQ(again->GetComponent<Probe>()->ratio, 0.1f);
    EXPECT_EQ(again->GetComponent<Probe>()->list.back().get(), Resources::Load("Test/Block"));
    EXPECT_EQ(again->transform.localScale(), Vec3(1, 2.5f, 1));
    EXPECT_NE(first.find("\"ratio\": 0.1,"), std::string::npos) << first;
    EXPECT_NE(first.find("\"template\": \"Test/Block\""), std::string::npos) << first;

    log::ScopedLogCapture capture;
    Scene s;
    // An object that is neither in the tree nor a template has no path to write, so it becomes
    // null and one error is logged. The capture starts only now, so the count covers this second
    // write alone.
    p->target = s.CreateObject("Elsewhere");
    std::string out = WriteObjectTree(*t);
    EXPECT_NE(out.find("\"target\": null"), std::string::npos);
    EXPECT_EQ(capture.Count(log::Level::Error, "outside the tree"), 1);
}

TEST_F(TemplateTest, CopyRemapsReferencesInsideTheTreeAndKeepsThoseOutside) {
    GameObject* t = Resources::AddFromText("Test/Tower", TOWER);
    ASSERT_NE(t, nullptr);
    GameObject* outside = scene.CreateObject("Outside");
    Probe* floorProbe = t->transform.Find("Floor")->gameObject().GetComponent<Probe>();
    // Changes the template itself, so the copy has one reference that leads out of the tree beside
    // those that stay inside.
    floorProbe->target = outside;

    // The copy needs two kinds of treatment: a pointer to something in the source tree must lead
    // to its counterpart in the copy, and all others stay as they are. Otherwise the copy's target
    // would still be the template's window.
    GameObject* copy = scene.Instantiate(*t);
    Probe* p = copy->GetComponent<Probe>();
    GameObject& copyFloor = copy->transform.Find("Floor")->gameObject();
    EXPECT_EQ(p->target.get(), &copy->transform.Find("Floor/Window")->gameObject());
    EXPECT_EQ(p->peer.get(), copyFloor.GetComponent<Probe>());
    EXPECT_EQ(p->list[0].get(), copy) << "a list entry naming the root points at the copy's root";
    EXPECT_EQ(copyFloor.GetComponent<Probe>()->target.get(), outside) << "outside refs are kept";
    EXPECT_EQ(p->tuning.quotas, (std::vector<int>{50, 70}));
    EXPECT_EQ(copy->scene(), &scene);
    EXPECT_EQ(t->scene(), nullptr) << "the template stays out of the scene";

    // A copy of a live copy remaps into the newest copy.
    GameObject* second = scene.Instantiate(*copy);
    EXPECT_EQ(second->GetComponent<Probe>()->target.get(), &second->transform.Find("Floor/Window")->gameObject());
}

TEST_F(TemplateTest, NestedTemplateIsCopiedInWithOverrides) {
    // The block must be registered before the street, because the street's text asks for it by
    // path while it is being read.
    ASSERT_NE(Resources::AddFromText("Test/Block", R"({"name": "Block", "components": [{"type": "Probe", "count": 1, "label": "block"}]})"), nullptr);
    // Block2 changes count and target and leaves label alone, so the label comes from the block's
    // own text. Its reference to Block1 is looked up in the street's tree; the block's tree holds
    // no such name.
    GameObject* street = Resources::AddFromText("Test/Street", R"({
      "name": "Street",
      "children": [
        {"template": "Test/Block", "name": "Block1", "position": [1, 0, 0]},
        {"template": "Test/Block", "name": "Block2", "position": [2, 0, 0],
         "components": [{"type": "Probe", "count": 5, "target": {"ref": "Block1"}}]}
      ]})");
    ASSERT_NE(street, nullptr);
    ASSERT_EQ(street->children().size(), 2u);
    const GameObject& b1 = *street->children()[0];
    const GameObject& b2 = *street->children()[1];
    EXPECT_EQ(b1.name, "Block1");
    EXPECT_EQ(b1.GetComponent<Probe>()->count, 1);
    EXPECT_EQ(b2.GetComponents<Probe>().size(), 1u) << "an override edits the copy's component, it adds none";
    EXPECT_EQ(b2.GetComponent<Probe>()->count, 5);
    EXPECT_EQ(b2.GetComponent<Probe>()->label, "block");
    EXPECT_EQ(b2.GetComponent<Probe>()->target.get(), &b1);
    EXPECT_EQ(b2.transform.localPosition(), Vec3(2, 0, 0));
}

struct BadCase {
    const char* name;
    const char* json;
    const char* errorNeedle;  // the error line names this
};

TEST_F(TemplateTest, BadInputIsReportedWithFileAndPathAndLoadingGoesOn) {
    // Each row has one mistake and a Probe that must still be loaded. 1e39 is a valid JSON number
    // and fits a double, but a float ends near 3.4e38, so it would turn into infinity.
    const BadCase cases[] = {
        {"unknown component", R"({"components": [{"type": "NoSuchThing"}, {"type": "Probe", "count": 2}]})",
         "Bad/unknown component: /components/0/type: expected a known component type"},
        {"wrong field type", R"({"components": [{"type": "Probe", "count": "many", "label": "kept"}]})",
         "/components/0/count: expected a whole number"},
        {"unresolved ref", R"({"components": [{"type": "Probe", "target": {"ref": "Nope"}}]})",
         "/components/0/target: expected a path inside the tree"},
        {"ref of the wrong component", R"({"children": [{"name": "Bare"}], "components": [{"type": "Probe", "peer": {"ref": "Bare"}}]})",
         "/components/0/peer: expected an object with a Probe"},
        {"unknown field", R"({"components": [{"type": "Probe", "colour": [1, 0, 0]}]})",
         "/components/0/colour: expected a field of Probe"},
        {"position beyond float range", R"({"position": [1e39, 0, 0], "components": [{"type": "Probe"}]})",
         "/position/0: expected a finite number"},
        {"bad enum name", R"({"components": [{"type": "Probe", "mood": "SLEEPY"}]})",
         "/components/0/mood: expected one of the names"},
        {"missing nested template", R"({"children": [{"template": "Test/Missing"}], "components": [{"type": "Probe"}]})",
         "/children/0/template: expected the path of a template that loads"},
    };
    for (const BadCase& c : cases) {
        log::ScopedLogCapture capture;
        GameObject* t = Resources::AddFromText(std::string("Bad/") + c.name, c.json);
        ASSERT_NE(t, nullptr) << c.name;
        ASSERT_GE(capture.errors().size(), 1u) << c.name;
        // A row may log more than one line, as a missing nested template can be reported by the
        // lookup and then by the loader. The last line is the one that names the place in the
        // file.
        EXPECT_NE(capture.errors().back().find(c.errorNeedle), std::string::npos)
            << c.name << ": " << capture.errors().back();
        Probe* p = t->GetComponent<Probe>();
        ASSERT_NE(p, nullptr) << c.name << ": loading must go on past the bad entry";
        // 7 is the default of a Probe whose count was bad or absent. 2 comes from the first row,
        // where the Probe stands after the unknown component.
        EXPECT_TRUE(p->count == 7 || p->count == 2) << c.name << ": a bad value leaves the default";
        EXPECT_TRUE(math::IsFinite(t->transform.position())) << c.name;
    }
}

TEST_F(TemplateTest, UnusableFilesGiveNullAndOneErrorLine) {
    struct Case { const char* name; const char* json; const char* needle; };
    // The first text breaks off and cannot be parsed; the second is valid JSON of the wrong kind.
    // Neither holds anything to build an object from, so here the result is null rather than a
    // partly filled object.
    for (Case c : {Case{"not json", "{\"name\": ", "not valid JSON"}, Case{"not an object", "[1, 2]", "expected an object entry"}}) {
        log::ScopedLogCapture capture;
        EXPECT_EQ(Resources::AddFromText(c.name, c.json), nullptr) << c.name;
        ASSERT_EQ(capture.errors().size(), 1u) << c.name;
        EXPECT_NE(capture.errors()[0].find(c.needle), std::string::npos) << capture.errors()[0];
    }
    log::ScopedLogCapture capture;
    EXPECT_EQ(Resources::Load("Prefabs/DoesNotExist"), nullptr);
    EXPECT_EQ(capture.Count(log::Level::Error, "template Prefabs/DoesNotExist not found"), 1);
}

TEST_F(TemplateTest, TemplateThatIncludesItselfIsRefused) {
    log::ScopedLogCapture capture;
    // While this text is read, its child asks for the same path, which is not finished yet. The
    // inner request has to be refused, or loading would never end; the outer object is still
    // returned.
    GameObject* t = Resources::AddFromText("Test/Loop", R"({"children": [{"template": "Test/Loop"}]})");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(capture.Count(log::Level::Error, "includes itself"), 1);
}

TEST_F(TemplateTest, SceneRootsMayReferToEachOtherAndAwakeSeesThemAll) {
    log::ScopedLogCapture capture;
    // In a scene file a path starts with the name of a root, so First can reach Child through
    // Other. First is listed before Other, so references wait until all the roots have been made.
    bool ok = LoadSceneFromText(scene, R"({"objects": [
        {"name": "First", "components": [{"type": "Probe", "target": {"ref": "Other/Child"}}]},
        {"name": "Other", "children": [{"name": "Child"}]}
      ]})", "TestScene");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(capture.errors().empty());
    Probe* p = scene.Find("First")->GetComponent<Probe>();
    EXPECT_EQ(p->target.get(), scene.Find("Child"));
    EXPECT_TRUE(p->awakeSawOther) << "every root is in the scene before the first Awake";
}

/// Per-position switches, as the night skies are listed.
class Switches : public Component {
    TT_COMPONENT(Switches)
public:
    // The default has two entries and the test loads five, so an exact comparison shows that
    // loading replaces the list and does not add to it.
    BoolList night{false, true};
    template <class V>
    void Fields(V& v) {
        v("night", night);
    }
};
TT_REGISTER_COMPONENT(Switches);

TEST_F(TemplateTest, BoolListsLoadCopyShowAndWriteLikeOtherLists) {
    log::ScopedLogCapture capture;
    GameObject* t = Resources::AddFromText("Test/Sky", R"({"name": "Sky",
        "components": [{"type": "Switches", "night": [false, false, true, false, true]}]})");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(capture.errors().empty());
    Switches* s = t->GetComponent<Switches>();
    ASSERT_EQ(s->night.size(), 5u);
    // Copied into a standard vector so that the whole list can be compared in one step.
    EXPECT_EQ(std::vector<bool>(s->night.begin(), s->night.end()), (std::vector<bool>{false, false, true, false, true}));
    EXPECT_EQ(DescribeFields(*s), "night = [false, false, true, false, true]\n");

    // Added after loading, so a sixth entry in the copy and in the written text proves that both
    // use the live field and not the JSON it came from.
    s->night.push_back(true);
    GameObject* copy = scene.Instantiate(*t);
    EXPECT_EQ(copy->GetComponent<Switches>()->night.size(), 6u);
    EXPECT_TRUE(copy->GetComponent<Switches>()->night.back());

    std::string written = WriteObjectTree(*t);
    GameObject* again = Resources::AddFromText("Test/SkyAgain", written);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DescribeFields(*again->GetComponent<Switches>()), DescribeFields(*s));
    EXPECT_EQ(WriteObjectTree(*again), written);

    // A number is not a bool: one error naming the entry, the rest of the list still reads.
    GameObject* bad = Resources::AddFromText("Test/SkyBad", R"({"name": "Sky",
        "components": [{"type": "Switches", "night": [true, 1, true]}]})");
    ASSERT_NE(bad, nullptr);
    // The capture has been running since the start of the test, so the search text picks out the
    // line for entry 1.
    EXPECT_EQ(capture.Count(log::Level::Error, "/night/1"), 1);
    Switches* b = bad->GetComponent<Switches>();
    // The bad entry keeps its place, so the list still has three and the last true stays at index
    // 2. Dropping it would move later values to the wrong positions.
    ASSERT_EQ(b->night.size(), 3u);
    EXPECT_TRUE(b->night[0]);
    EXPECT_TRUE(b->night[2]);
}

}  // namespace
}  // namespace test
}  // namespace tt
