#pragma once
// The field definitions of a record file: a name, a type and a width in GB18030 bytes.
#include <string>
#include <string_view>

namespace lumaro::profiles {

// Text is the only field type there is.
enum class FieldType { Text = 1 };

struct FieldDefinition {
    std::string name;  // GB18030
    FieldType type = FieldType::Text;
    int width = 0;  // the most bytes the field stores
    bool operator==(const FieldDefinition&) const = default;
};

// `value` as a field of `width` bytes stores it: whole when it fits, otherwise cut after the
// last whole character that fits, so a double-byte (or four-byte) character is never split.
std::string fitToWidth(std::string_view value, int width);

}  // namespace lumaro::profiles
