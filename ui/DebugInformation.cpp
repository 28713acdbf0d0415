#include "ui/DebugInformation.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(DebugInformation);

void DebugInformation::Awake() { ScreenCheck::ReportMissing(*this, {{"FPS", static_cast<bool>(FPS)}}); }

void DebugInformation::Start() { totalTime = 0.0f; }

void DebugInformation::Update() {
    const float frame = scene()->time().deltaTime;
    totalTime += frame;
    // A frame of no time (a paused game) or a span of none has no rate to show.
    if (totalTime < fpsUpdateSpanS || !(frame > 0.0f) || !(fpsUpdateSpanS > 0.0f)) return;
    if (FPS) FPS->text = fmt::format("FPS:{:.0f}", 1.0f / frame);
    totalTime = 0.0f;
}

}  // namespace tt
