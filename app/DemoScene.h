#pragma once
// The picture the app shows until the game exists: a few stacked blocks on the ground under
// a sky, a blast going off on the tallest tower, and a second camera's view in a corner.
#include "platform/core/Scene.h"

namespace tt::app {

/// World points of the demo whose colours a screenshot check can look at (the sky is the
/// top middle of the picture).
struct DemoLandmarks {
    Vec3 redBlock{0.0f};    // the front face of a brick-red block
    Vec3 blueBlock{0.0f};   // the front face of a slate-blue block
    Vec3 ground{0.0f};      // grass between the road and the plaza
};

/// Builds the demo in `scene` (its main camera, light, sky, ground, towers and effects).
DemoLandmarks BuildDemoScene(Scene& scene);

}  // namespace tt::app
