#include "core/registry/reg_value_format.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/app/cp1252.h"

namespace ambrelo::registry {

namespace {

const std::string kNul(1, '\0');

// Cuts the data at each NUL; data that does not end in a NUL is malformed.
RegResult splitMultiString(std::string rest) {
    RegList list;
    while (!rest.empty()) {
        const std::size_t nul = rest.find('\0');
        if (nul == std::string::npos) return std::string();
        list.items.emplace_back(rest.substr(0, nul));
        rest.erase(0, nul + 1);
    }
    return list;
}

std::string notDefined(const char* typeName) {
    return std::string("Not defined value_type=") + typeName;
}

std::optional<std::int32_t> toInt32(const RegItem& item) {
    double number = 0;
    if (const auto* value = std::get_if<double>(&item)) {
        number = *value;
    } else {
        const std::string& text = std::get<std::string>(item);
        char* end = nullptr;
        number = std::strtod(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
    }
    number = std::nearbyint(number);  // to the nearest, ties to even
    if (!(number >= std::numeric_limits<std::int32_t>::min() &&
          number <= std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

void appendExtra(std::string& out, const RegItem& item) {
    const std::string text = itemText(item);
    if (!text.empty() && text != kNul) out += text + kNul;
}

}  // namespace

std::string hexText(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
        out += ' ';
    }
    return out;
}

std::string itemText(const RegItem& item) {
    if (const auto* text = std::get_if<std::string>(&item)) return *text;
    const double number = std::get<double>(item);
    char buffer[64];
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", number);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.15g", number);
    }
    return buffer;
}

RegResult shapeValue(const RegData& data, bool returnBinStr) {
    switch (data.type) {
    case kRegNone: return notDefined("REG_NONE");
    case kRegSz:
    case kRegExpandSz:
        if (data.bytes.empty()) return std::string();
        return data.bytes.substr(0, data.bytes.size() - 1);
    case kRegBinary:
    case kRegDword:
        return returnBinStr ? app::cp1252ToUtf8(data.bytes) : hexText(data.bytes);
    case kRegDwordBigEndian: return app::cp1252ToUtf8(data.bytes);
    case kRegLink: return notDefined("REG_LINK");
    case kRegMultiSz: return splitMultiString(data.bytes);
    case kRegResourceList: return notDefined("REG_RESOURCE_LIST");
    case kRegFullResourceDescriptor: return notDefined("REG_FULL_RESOURCE_DESCRIPTOR");
    case kRegResourceRequirementsList: return notDefined("REG_RESOURCE_REQUIREMENTS_LIST");
    default: return "value_type=" + std::to_string(data.type);
    }
}

EncodedValue encodeValue(const RegItem& value, std::uint32_t type,
                         const std::optional<RegResult>& additionalStrings) {
    EncodedValue out;
    out.data.type = type;
    switch (type) {
    case kRegSz:
    case kRegExpandSz:
        out.data.bytes = itemText(value) + kNul;
        return out;
    case kRegDword: {
        const auto number = toInt32(value);
        if (!number) return EncodedValue{EncodeStatus::BadValue, {}};
        const auto bits = static_cast<std::uint32_t>(*number);
        for (int shift = 0; shift < 32; shift += 8) {
            out.data.bytes += static_cast<char>((bits >> shift) & 0xFF);
        }
        return out;
    }
    case kRegMultiSz:
        out.data.bytes = itemText(value) + kNul;
        if (additionalStrings) {
            if (const auto* list = std::get_if<RegList>(&*additionalStrings)) {
                for (const RegItem& item : list->items) appendExtra(out.data.bytes, item);
            } else if (const auto* text = std::get_if<std::string>(&*additionalStrings)) {
                appendExtra(out.data.bytes, *text);
            }
        }
        out.data.bytes += kNul;
        return out;
    default:
        return EncodedValue{EncodeStatus::UnsupportedType, {}};
    }
}

}  // namespace ambrelo::registry
