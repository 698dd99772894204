// The names a site definition's markers go by in what the program says of
// them (why the fast walk refuses a definition, which marker a page lacks):
// "region start", "entry end", "name start", "detail end", ... English, as the
// definition files name them; the windows and the command line translate.
#pragma once

#include <string>
#include <string_view>

#include "core/site/site_definition.h"

namespace lumvar::site {

inline constexpr std::string_view kRegionStartName = "region start";
inline constexpr std::string_view kRegionEndName = "region end";
inline constexpr std::string_view kEntryEndName = "entry end";

enum class MarkerSide { Start, End };

// "name", "type", "resource", "time", "detail".
[[nodiscard]] inline std::string_view fieldName(Field field) {
    switch (field) {
        case Field::Name: return "name";
        case Field::Type: return "type";
        case Field::Resource: return "resource";
        case Field::Time: return "time";
        case Field::Detail: return "detail";
    }
    return "name";
}

// "name start", "detail end", ...
[[nodiscard]] inline std::string fieldMarkerName(Field field, MarkerSide side) {
    std::string name(fieldName(field));
    name += side == MarkerSide::Start ? " start" : " end";
    return name;
}

}  // namespace lumvar::site
