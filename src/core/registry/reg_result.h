#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace ambrelo::registry {

// What the accessor's reading operations return: nothing at all (empty), the
// failure marker of the enumerations (null), a text, or a list.
struct RegNull {
    bool operator==(const RegNull&) const = default;
};

// A list element: a number or a text.
using RegItem = std::variant<double, std::string>;

// A list with its lowest index; the accessor's own lists start at 0. A list
// without items stands for a list that was never filled.
struct RegList {
    long lowerBound = 0;
    std::vector<RegItem> items;

    bool operator==(const RegList&) const = default;
};

using RegResult = std::variant<std::monostate, RegNull, std::string, RegList>;

inline bool isEmptyResult(const RegResult& result) {
    return std::holds_alternative<std::monostate>(result);
}

// The result as a field's text: the text itself, "" for anything else.
inline std::string resultText(const RegResult& result) {
    const auto* text = std::get_if<std::string>(&result);
    return text ? *text : std::string();
}

// Shows a modal message with an OK button and the application's title.
using MessageBoxFn = std::function<void(const std::string& text)>;

}  // namespace ambrelo::registry
