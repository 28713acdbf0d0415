#pragma once
// `preview STAGE [--night] [--gizmos] --screenshot FILE`: draws a stage, prepared for play
// with its targets marked, from its fixed point under its day or night sky, and writes the
// picture. Needs a display (run it under xvfb-run -a) or SDL_VIDEODRIVER=offscreen.
#include <string>
#include <vector>

namespace tt {

class StagePreview {
public:
    static int Main(const std::vector<std::string>& args);

    /// Portrait, at half the reference resolution.
    static constexpr int WIDTH = 540;
    static constexpr int HEIGHT = 960;
    /// Frames drawn before the picture, so the target pulse and sparks are under way.
    static constexpr int FRAMES = 20;
};

}  // namespace tt
