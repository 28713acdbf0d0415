/*
 * Turns a small JSON file into a settings value, falling back to defaults wherever something
 * fails. Load checks that the file exists and is not too large, reads it whole and hands the text
 * to Parse, which lays the recognised keys over the defaults. Neither stores its result: that
 * takes a call to Set, which overwrites the one process-wide value. Get returns a reference to
 * that value, so a later Set shows through references already held.
 */
#include "platform/analytics/ServicesSettings.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/Log.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

/// A settings file is a few lines; anything much larger is not one.
constexpr std::uintmax_t MAX_FILE_BYTES = 64 * 1024;

// Only network depends on the kind of run; the other fields keep their in-class initial values.
ServicesSettings Defaults(bool interactive) {
    ServicesSettings s;
    s.network = interactive;
    return s;
}

ServicesSettings& Current() {
    static ServicesSettings settings = Defaults(true);
    return settings;
}

}  // namespace

ServicesSettings ServicesSettings::Load(const std::string& dataDir, bool interactive) {
    fs::path path = fs::path(dataDir) / FILE_NAME;
    std::error_code ec;
    // A missing file is a normal case, so it gives the defaults without an error line.
    if (!fs::exists(path, ec)) return Defaults(interactive);
    std::string name = path.string();
    auto size = fs::file_size(path, ec);
    if (ec) {
        log::Error("{}: cannot be read ({}): default services settings", name, ec.message());
        return Defaults(interactive);
    }
    // Tested before the read, so an oversized file is never pulled into memory: 65536 bytes pass,
    // 65537 do not.
    if (size > MAX_FILE_BYTES) {
        log::Error("{}: larger than {} bytes: default services settings", name, MAX_FILE_BYTES);
        return Defaults(interactive);
    }
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) {
        log::Error("{}: cannot be read: default services settings", name);
        return Defaults(interactive);
    }
    return Parse(text, name, interactive);
}

ServicesSettings ServicesSettings::Parse(std::string_view text, std::string_view source,
                                         bool interactive) {
    ServicesSettings s = Defaults(interactive);
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check catches.
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        log::Error("{}: not JSON: default services settings", source);
        return s;
    }
    if (!root.is_object()) {
        log::Error("{}: not a JSON object: default services settings", source);
        return s;
    }
    // A value of the wrong type leaves the field at its default, which is also what the error line
    // prints.
    auto readBool = [&](const std::string& key, const Json& value, bool& field) {
        if (value.is_boolean())
            field = value.get<bool>();
        else
            log::Error("{}: \"{}\" is not true or false: default {}", source, key, field);
    };
    // One bad entry does not spoil the rest: {"analytics": 0, "network": false} logs an error and
    // keeps analytics true, yet still turns network off.
    for (const auto& [key, value] : root.items()) {
        if (key == "analytics") {
            readBool(key, value, s.analytics);
        } else if (key == "allowPlainHttpLoopback") {
            readBool(key, value, s.allowPlainHttpLoopback);
        } else if (key == "network") {
            readBool(key, value, s.network);
        } else if (key == "privacyPolicyURL") {
            // An empty text is stored too, and stays distinct from an absent key, which leaves the
            // optional unset.
            if (value.is_string())
                s.privacyPolicyURL = value.get<std::string>();
            else
                log::Error("{}: \"{}\" is not a text: the dialogs' own address", source, key);
        } else {
            log::Error("{}: unknown key \"{}\" ignored", source, key);
        }
    }
    return s;
}

const ServicesSettings& ServicesSettings::Get() {
    return Current();
}

void ServicesSettings::Set(ServicesSettings settings) {
    Current() = std::move(settings);
}

}  // namespace tt
