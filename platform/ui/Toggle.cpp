#include "platform/ui/Toggle.h"

#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(Toggle);

void Toggle::Awake() {
    Selectable::Awake();
    ShowMark();
}

void Toggle::SetIsOn(bool on, bool notify) {
    const bool changed = on != isOn;
    isOn = on;
    ShowMark();
    if (changed && notify) onValueChanged.Invoke(isOn);
}

void Toggle::Press() {
    if (!IsInteractable()) return;
    SetIsOn(!isOn);
}

bool Toggle::HandlesPointer(PointerEventKind kind) const {
    return kind == PointerEventKind::Click || Selectable::HandlesPointer(kind);
}

void Toggle::ShowMark() {
    // The mark's own enabled flag, so the mark's object (and what sits on it) stays put.
    if (graphic) graphic->SetEnabled(isOn);
}

}  // namespace tt
