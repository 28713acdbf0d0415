/*
 * Keeps one process-wide picture size and visibility flag, starting at the visible reference size,
 * which the setters overwrite and the getters read.
 */
#include "platform/render/Screen.h"

#include <algorithm>

namespace tt {
namespace {

struct State {
    int width = Screen::REFERENCE_WIDTH;
    int height = Screen::REFERENCE_HEIGHT;
    bool visible = true;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
// A zero width or height, which SetSize also makes of negative values, hides the picture whatever
// the flag says.
bool Screen::visible() { return S().visible && S().width > 0 && S().height > 0; }

void Screen::SetSize(int width, int height) {
    S().width = std::max(width, 0);
    S().height = std::max(height, 0);
}

void Screen::SetVisible(bool visible) { S().visible = visible; }
void Screen::Reset() { S() = State{}; }

}  // namespace tt
