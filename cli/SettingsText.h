#pragma once
// The two text forms of a register set, shared by read-all, show and convert:
// one line per register ("index  name  value") and the JSON document
// {"registers": [{"index": ..., "name": ..., "value": ...}, ...]}. Both list
// every readable register (0 to 70); the reserved row has no place in them.

#include <string>

#include "camera/SlDataFile.h"

namespace sltx::cli {

using Settings = SlDataFile::Values;

// True for the rows the text forms carry.
bool IsListedRow(int index);
// Number of rows the text forms carry.
int ListedRowCount();

std::string SettingsAsText(const Settings& values);
std::string SettingsAsJson(const Settings& values);

} // namespace sltx::cli
