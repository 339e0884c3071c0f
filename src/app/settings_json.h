// The show settings record as JSON, for the show builder and the dump tool, and the
// builder's defaults for a new show. Property names are those of TSSExeSettings.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app/settings_record.h"

namespace qv {

// {property: value} for the 33 properties in declaration order: Booleans as true/false,
// integers and colours as integers, the font style as a list of member names
// (["fsBold", "fsItalic"]), texts as strings. The component Name is not included.
nlohmann::ordered_json SettingsToJson(const TSSExeSettings& record);

// Assigns the members of a JSON object to the record. Accepts what SettingsToJson
// produces, and colours also as a colour identifier ("clRed", any letter case) or as
// "#RRGGBB" (stored as 0x00BBGGRR). Property names and identifiers ignore letter case.
// Throws ESettingsError naming the property for an unknown name, a value of the wrong
// type or out of range, an unknown identifier or style name, or text that is not UTF-8;
// the record is left unchanged then.
void ApplySettingsJson(TSSExeSettings& record, const nlohmann::json& object);
void ApplySettingsJson(TSSExeSettings& record, const nlohmann::ordered_json& object);

// Applies one "NAME=VALUE" (the builder's --set). The value is read by the property's
// type: true/false/1/0 for Booleans, a decimal integer, a colour as a decimal integer,
// identifier or "#RRGGBB", font styles as comma-separated member names (empty: none),
// texts as given. Failures as for ApplySettingsJson.
void ApplySettingsAssignment(TSSExeSettings& record, const std::string& nameEqualsValue);

// The settings of a new show made by the builder (see doc/show-settings.md).
TSSExeSettings DefaultShowSettings();

}  // namespace qv
