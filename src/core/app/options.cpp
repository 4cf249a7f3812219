/*
 * Loads and saves three on/off options in the "Options" section of the settings file. They are
 * written as "True" or "False" and read back through boolFromText.
 */
#include "core/app/options.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

#include "core/app/data_dirs.h"
#include "core/app/misc_ini.h"
#include "core/app/paths.h"

namespace ambrelo::app {

namespace {

constexpr const char* kSection = "Options";

std::optional<double> numberOf(const std::string& text) {
    // The filter refuses text strtod would otherwise take, such as blanks, "inf", "nan" or hex
    // "0x1p3". The end check refuses "1-2", and isfinite refuses "1e999".
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool readFlag(const std::string& iniPath, const char* key) {
    return boolFromText(ReadIni(iniPath, kSection, key));
}

}  // namespace

bool boolFromText(std::string_view text) {
    const std::string lowered = lowerAscii(text);
    if (lowered == "true") return true;
    if (lowered == "false") return false;
    // So "TRUE" and "2" read as true, while "0.0", "yes" and "" read as false.
    const auto number = numberOf(lowered);
    return number && *number != 0;
}

const char* textFromBool(bool value) { return value ? "True" : "False"; }

void LoadOptions(AppState& state) {
    const std::string iniPath = settingsFilePath(state);
    // A missing or empty IsNotMyMail marks first use and clears all three flags.
    if (ReadIni(iniPath, kSection, "IsNotMyMail").empty()) {
        state.IsFirstUse = true;
        state.IsNotMyMail = state.IsLimited = state.IsErase = false;
        return;
    }
    state.IsNotMyMail = readFlag(iniPath, "IsNotMyMail");
    state.IsLimited = readFlag(iniPath, "IsLimited");
    state.IsErase = readFlag(iniPath, "IsErase");
}

void SaveOptions(const AppState& state) {
    const std::string iniPath = settingsFilePath(state);
    // A flag that cannot be written lasts for this run only; there is nothing
    // better to do with the failure.
    std::ignore = WriteIni(iniPath, kSection, "IsNotMyMail", textFromBool(state.IsNotMyMail));
    // Each call rereads and replaces the whole file, so the three keys are written in three
    // separate replacements.
    std::ignore = WriteIni(iniPath, kSection, "IsLimited", textFromBool(state.IsLimited));
    std::ignore = WriteIni(iniPath, kSection, "IsErase", textFromBool(state.IsErase));
}

}  // namespace ambrelo::app
