#include "profiles/field_definition.h"

#include "ui/input_limit.h"

namespace lumaro::profiles {

std::string fitToWidth(std::string_view value, int width) {
    // The same rule the input limits of the controls follow, so a typed value always fits.
    return width <= 0 ? std::string() : ui::cutToInputLimit(value, width);
}

}  // namespace lumaro::profiles
