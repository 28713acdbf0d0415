#pragma once
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tt {

/// One value of an event's dictionary: an integer, a number, a flag or a text.
class AnalyticsValue {
public:
    using Storage = std::variant<int64_t, double, bool, std::string>;

    template <std::integral T>
    requires(!std::same_as<T, bool>) AnalyticsValue(T value)
        : value_(static_cast<int64_t>(value)) {}
    AnalyticsValue(bool value) : value_(value) {}
    AnalyticsValue(double value) : value_(value) {}
    AnalyticsValue(float value) : value_(static_cast<double>(value)) {}
    AnalyticsValue(std::string value) : value_(std::move(value)) {}
    AnalyticsValue(std::string_view value) : value_(std::string(value)) {}
    // Without it a string literal would pick the bool constructor.
    AnalyticsValue(const char* value) : value_(std::string(value ? value : "")) {}

    const Storage& value() const { return value_; }
    bool operator==(const AnalyticsValue&) const = default;

private:
    Storage value_;
};

}  // namespace tt
