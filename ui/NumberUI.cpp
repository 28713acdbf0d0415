#include "ui/NumberUI.h"

#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(NumberUI);

void NumberUI::Awake() {
    image = GetComponent<Image>();
    ScreenCheck::ReportMissing(*this, {{"image (an Image on its object)", static_cast<bool>(image)}});
    // An empty list is a digit still to be drawn; a partial one is a broken template.
    if (!numberSprite.empty() && numberSprite.size() != DIGITS)
        log::Error("NumberUI ({}): numberSprite holds {} sprites, not {}; digits without one keep the face",
                   ScreenCheck::PathOf(*gameObject()), numberSprite.size(), DIGITS);
}

void NumberUI::SetNumber(int number) {
    // Through 64 bits: the magnitude of INT_MIN does not fit an int.
    int64_t magnitude = number < 0 ? -int64_t{number} : int64_t{number};
    shownDigit_ = static_cast<int>(magnitude % 10);
    const auto digit = static_cast<size_t>(shownDigit_);
    if (image && digit < numberSprite.size() && numberSprite[digit]) image->SetSprite(numberSprite[digit].ptr);
}

}  // namespace tt
