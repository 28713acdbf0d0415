#pragma once
// A check box: a tap flips `isOn`, shows or hides the check mark and tells the listeners.
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace tt {

class Toggle : public Selectable {
    TT_COMPONENT(Toggle)
public:
    bool isOn = false;
    /// The check mark, drawn only while on.
    Ref<Graphic> graphic;
    /// Told the new state after each change (not when set without notifying).
    UIEvent<bool> onValueChanged;

    template <class V>
    void Fields(V& v) {
        SelectableFields(v);
        v("isOn", isOn);
        v("graphic", graphic);
    }

    void Awake() override;
    /// Sets the state; listeners hear of a change only when `notify`.
    void SetIsOn(bool on, bool notify = true);
    /// What a tap does: nothing unless interactable, else flips the state.
    void Press();

    bool HandlesPointer(PointerEventKind kind) const override;
    void OnPointerClick(const PointerEventData&) override { Press(); }

private:
    void ShowMark();
};

}  // namespace tt
