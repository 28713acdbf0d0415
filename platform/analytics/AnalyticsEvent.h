#pragma once
// The analytics events as every sink sees them: stamped by the front with the run's sequence
// number and the frame, so the file and a test's recorder agree.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/analytics/AnalyticsParams.h"

namespace tt {

/// The advertising networks an ad offer can name: only the platform's own.
enum class AdNetwork { Platform };

enum class AnalyticsEventKind { GameStart, LevelStart, LevelUp, LevelComplete, GameOver, AdOffer };

/// "game_start", "level_start", "level_up", "level_complete", "game_over", "ad_offer".
const char* AnalyticsEventName(AnalyticsEventKind kind);
/// "platform".
const char* AdNetworkName(AdNetwork network);

struct AnalyticsEvent {
    int64_t seq = 0;    ///< per run, from 1
    int64_t frame = 0;  ///< the active scene's completed frames, 0 without one
    AnalyticsEventKind kind = AnalyticsEventKind::GameStart;
    /// The level or level-up name; none for a game over without one. Unused by game start and
    /// ad offer.
    std::optional<std::string> name;
    // Ad offer only.
    bool rewarded = false;
    AdNetwork network = AdNetwork::Platform;
    std::optional<std::string> placement;
    AnalyticsParams params;
};

}  // namespace tt
