/*
 * Lets a click through to onClick only while the control is interactable, and accepts clicks
 * besides what Selectable handles.
 */
#include "platform/ui/Button.h"

#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(Button);

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

bool Button::HandlesPointer(PointerEventKind kind) const {
    return kind == PointerEventKind::Click || Selectable::HandlesPointer(kind);
}

}  // namespace tt
