#pragma once
// The pictures of the fire types and the aim sign, drawn from shapes so they can be
// regenerated at any size.
#include <string>
#include <vector>

#include "tools/icongen/IconCanvas.h"

namespace tt::icongen {

/// One picture: the file it is saved as and how it is drawn.
struct IconPlan {
    std::string fileName;
    IconCanvas (*draw)(int size);
    int size;
};

IconCanvas DrawStandard(int size);   ///< a ball
IconCanvas DrawRapidFire(int size);  ///< a row of balls
IconCanvas DrawRadialFire(int size); ///< a fan of balls from one point
IconCanvas DrawPierce(int size);     ///< an arrow through a block
/// A white ring with four ticks and a centre dot; the sign's material tints it.
IconCanvas DrawAimSign(int size);

/// Every picture the game ships, with its file name.
const std::vector<IconPlan>& AllIcons();

}  // namespace tt::icongen
