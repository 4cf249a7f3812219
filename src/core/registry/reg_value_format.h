#pragma once

#include <optional>
#include <string>

#include "core/registry/reg_result.h"
#include "core/registry/registry_backend.h"

namespace ambrelo::registry {

// A value's data turned into what `GetValue` returns, by its type.
RegResult shapeValue(const RegData& data, bool returnBinStr);

// Each byte as two upper-case hex digits and a space: 0A FF -> "0A FF ".
std::string hexText(const std::string& bytes);

// A list element as text: integral numbers without a decimal point.
std::string itemText(const RegItem& item);

enum class EncodeStatus { Ok, UnsupportedType, BadValue };

struct EncodedValue {
    EncodeStatus status = EncodeStatus::Ok;
    RegData data;
};

// The bytes `CreateValue` writes for a value of `type`.
EncodedValue encodeValue(const RegItem& value, std::uint32_t type,
                         const std::optional<RegResult>& additionalStrings);

}  // namespace ambrelo::registry
