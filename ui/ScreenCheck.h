#pragma once
// Checks a screen makes of its editor data once, as it is created: references left empty and
// parallel lists of unequal length, each reported with one error line that names the
// component, its object and the field.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tt {

class ScreenCheck {
public:
    struct Reference {
        const char* field;
        bool set;
    };
    struct List {
        const char* field;
        size_t size;
    };

    /// Whether `screen` sits in the 2D layer (its object has a RectTransform). Screens outside
    /// it host the logic alone (the controller's tests) and have no widgets to check.
    static bool IsLaidOut(const Component& screen);
    /// Logs the references left empty; true when none is.
    static bool ReportMissing(const Component& screen, std::initializer_list<Reference> refs);
    /// The length the parallel lists share: the shortest, with an error line when they differ.
    static size_t CommonLength(const Component& owner, std::initializer_list<List> lists);
    /// "UI/MainGame/Footer": the object's names from its root down.
    static std::string PathOf(const GameObject& go);
};

}  // namespace tt
