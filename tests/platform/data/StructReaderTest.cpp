// Plain data files read through a Fields list: values land in their fields, and every problem
// is one line naming the file and the JSON path while the rest of the file still loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/StructReader.h"

namespace tt::test {
enum class Kind { Small, Large };
}  // namespace tt::test

template <>
struct tt::EnumNames<tt::test::Kind> {
    // The position in this list is the enumerator's value: "Large" is entry 1. Reordering one
    // without the other would load wrong values without an error.
    static constexpr const char* names[] = {"Small", "Large"};
};

namespace tt::test {
namespace {

struct Inner {
    // The default differs from zero, so a part written as {} can be told from one whose weight was
    // cleared.
    float weight = 1.0f;
    template <class V>
    void Fields(V& v) {
        v("weight", weight);
    }
};

// Has a field for each kind of value the reader handles: text, whole number, vector, colour, enum,
// a list of structs and a list of numbers.
struct Outer {
    std::string name;
    int32_t count = 0;
    Vec3 size{0.0f};
    // Alpha starts at 0 so that the first test can show that a colour given as three numbers
    // becomes opaque.
    Color tint{0, 0, 0, 0};
    Kind kind = Kind::Small;
    std::vector<Inner> parts;
    std::vector<int32_t> cells;
    // The reader passes a visitor that gets each key with a reference to its field. These keys are
    // the whole set a file may use; a misspelt "cont" is reported because it is not among them.
    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("count", count);
        v("size", size);
        v("tint", tint);
        v("kind", kind);
        v("parts", parts);
        v("cells", cells);
    }
};

TEST(StructReaderTest, ReadsEveryKindOfValueIntoItsField) {
    Outer o;
    std::vector<std::string> errors;
    EXPECT_TRUE(ReadStructFromText(R"({"name": "A", "count": 3, "size": [1, 2, 3.5], "tint": [1, 0.5, 0],
        "kind": "Large", "parts": [{"weight": 2}, {}], "cells": [4, 5, 6]})", "a.json", o, errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(o.name, "A");
    EXPECT_EQ(o.count, 3);
    EXPECT_EQ(o.size, Vec3(1, 2, 3.5f));
    EXPECT_EQ(o.tint.a, 1.0f);
    EXPECT_EQ(o.kind, Kind::Large);
    ASSERT_EQ(o.parts.size(), 2u);
    EXPECT_EQ(o.parts[0].weight, 2.0f);
    EXPECT_EQ(o.parts[1].weight, 1.0f);
    EXPECT_EQ(o.cells, (std::vector<int32_t>{4, 5, 6}));
}

TEST(StructReaderTest, EachProblemNamesTheFileAndPathAndLeavesTheFieldAlone) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Paths use slashes and list positions, so the weight of the first part is /parts/0/weight and
    // the file's outermost value is /. 3000000000 is a whole number but above the int32_t limit of
    // 2147483647, so it is refused rather than wrapped.
    const Case cases[] = {
        {R"({"cont": 3})", "a.json: /cont: "},
        {R"({"count": 2.5})", "a.json: /count: expected a whole number"},
        {R"({"count": 3000000000})", "a.json: /count: expected a whole number in range"},
        {R"({"size": [1, 2]})", "a.json: /size: expected 3 numbers"},
        {R"({"kind": "Huge"})", "a.json: /kind: expected one of Small, Large"},
        {R"({"parts": [{"weight": "heavy"}]})", "a.json: /parts/0/weight: expected a number"},
        {R"({"parts": {"weight": 1}})", "a.json: /parts: expected an array"},
        {R"({"name": 7})", "a.json: /name: expected a text"},
        {R"([1, 2])", "a.json: /: expected an object"},
        {R"({"name": )", "a.json: /: expected a JSON text"},
    };
    for (const Case& c : cases) {
        Outer o;
        // A value that is neither the default nor in any row, so a field that was reset or half
        // written would show.
        o.count = 9;
        std::vector<std::string> errors;
        EXPECT_FALSE(ReadStructFromText(c.text, "a.json", o, errors)) << c.text;
        ASSERT_EQ(errors.size(), 1u) << c.text;
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The wording after it is free to change.
        EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << c.text << " gave " << errors[0];
        EXPECT_EQ(o.count, 9) << c.text;
    }
}

TEST(StructReaderTest, OneBadValueDoesNotStopTheOthers) {
    Outer o;
    std::vector<std::string> errors;
    // The good value stands between two bad ones, so reading has to go on after the first error
    // and still report the second.
    EXPECT_FALSE(ReadStructFromText(R"({"count": "x", "name": "kept", "size": "big"})", "a.json", o, errors));
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(o.name, "kept");
}

}  // namespace
}  // namespace tt::test
