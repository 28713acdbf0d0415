/*
 * Maps the event and network enums to the fixed texts that FormatLine writes under "event" and
 * "network", so changing a string here changes the log's format.
 */
#include "platform/analytics/AnalyticsEvent.h"

namespace tt {

const char* AnalyticsEventName(AnalyticsEventKind kind) {
    switch (kind) {
        case AnalyticsEventKind::GameStart:
            return "game_start";
        case AnalyticsEventKind::LevelStart:
            return "level_start";
        case AnalyticsEventKind::LevelUp:
            return "level_up";
        case AnalyticsEventKind::LevelComplete:
            return "level_complete";
        case AnalyticsEventKind::GameOver:
            return "game_over";
        case AnalyticsEventKind::AdOffer:
            return "ad_offer";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

const char* AdNetworkName(AdNetwork network) {
    switch (network) {
        case AdNetwork::Platform:
            return "platform";
    }
    return "unknown";
}

}  // namespace tt
