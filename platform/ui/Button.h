#pragma once
// A control that runs its click handlers when tapped.
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace tt {

class Button : public Selectable {
    TT_COMPONENT(Button)
public:
    /// Handlers of a click. Screens replace them (SetListener) rather than add to them.
    UIEvent<> onClick;

    template <class V>
    void Fields(V& v) {
        SelectableFields(v);
    }

    /// What a click does: nothing unless the button is active and interactable, else onClick.
    void Press();

    bool HandlesPointer(PointerEventKind kind) const override;
    void OnPointerClick(const PointerEventData&) override { Press(); }
};

}  // namespace tt
