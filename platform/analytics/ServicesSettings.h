#pragma once
// The optional services.json in the data folder, read once at start:
//     {"analytics": true, "privacyPolicyURL": "https://...", "allowPlainHttpLoopback": false,
//      "network": true}
// Every key is optional; a broken file or value gives one error line naming the file and the
// key, and the default for it.
#include <optional>
#include <string>
#include <string_view>

namespace tt {

struct ServicesSettings {
    static constexpr const char* FILE_NAME = "services.json";

    /// False: the null analytics sink, no file made or touched.
    bool analytics = true;
    /// Overrides both privacy dialogs' address when present (empty: the bundled page only).
    std::optional<std::string> privacyPolicyURL;
    /// Plain http to this machine; for tests against a local server.
    bool allowPlainHttpLoopback = false;
    /// The real HTTP client (true) or the null one. Default: real in interactive play, null in
    /// headless and screenshot runs.
    bool network = true;

    /// Reads `dataDir`/services.json; the defaults when it is missing.
    static ServicesSettings Load(const std::string& dataDir, bool interactive);
    /// Reads settings from `text`; `source` names it in error lines.
    static ServicesSettings Parse(std::string_view text, std::string_view source, bool interactive);

    /// The run's settings; the defaults of an interactive run until the app sets them.
    static const ServicesSettings& Get();
    static void Set(ServicesSettings settings);
};

}  // namespace tt
