#pragma once
// The two text forms of a register set, shared by read-all, show and convert:
// one line per register ("index  name  value") and the JSON document
// {"format_version": 1, "registers": [{"index": ..., "name": ..., "value": ...}, ...]}. Both list
// every readable register (0 to 70); the reserved row has no place in them.

#include <string>
#include <string_view>

#include "camera/SlDataFile.h"

namespace sltx::cli {

using Settings = SlDataFile::Values;

// The "format_version" of the JSON documents sltxctl writes; raised when a
// change would mislead an older reader.
inline constexpr int kSettingsFormatVersion = 1;
inline constexpr std::string_view kFormatVersionKey = "format_version";

// True for the rows the text forms carry.
bool IsListedRow(int index);
// Number of rows the text forms carry.
int ListedRowCount();

std::string SettingsAsText(const Settings& values);
// The same with "  <- outside MIN to MAX" after each value outside its range.
std::string SettingsAsMarkedText(const Settings& values);
std::string SettingsAsJson(const Settings& values);

} // namespace sltx::cli
