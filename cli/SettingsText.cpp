/*
 * Produces the line listing and the JSON document for a register set, and decides which rows both
 * forms carry. A row is carried when its entry in the register table has the RF_READ flag.
 * ListingOf builds the plain listing and the marked listing. SettingsAsJson writes the document
 * that the JSON reader parses.
 */
#include "cli/SettingsText.h"

#include <cstdio>

#include "camera/RegisterTable.h"
#include "cli/JsonText.h"
#include "cli/SettingRange.h"

namespace sltx::cli {
namespace {

constexpr size_t kNameColumn = 30;
constexpr int kTwoDigits = 10;


} // namespace

// Indices outside 0 to reg::kCount - 1 give false, so callers may pass any int.
bool IsListedRow(int index) {
    return index >= 0 && index < reg::kCount && (g_registerTable[static_cast<size_t>(index)].flags & RF_READ) != 0;
}

int ListedRowCount() {
    int n = 0;
    for (int i = 0; i < reg::kCount; ++i) n += IsListedRow(i) ? 1 : 0;
    return n;
}

namespace {

// Each line is the index, padded to two characters for indices below 10, then two spaces, the name
// padded with spaces to 30 characters, a space and the value. For example, index 5 with value 42
// gives " 5  " followed by the padded name and "42". Names of 30 characters or more are left
// whole. With marked set, a value outside AcceptedRange gets the bounds appended.
std::string ListingOf(const Settings& values, bool marked) {
    std::string out;
    for (int i = 0; i < reg::kCount; ++i) {
        if (!IsListedRow(i)) continue;
        // "%2d  %-30s %d": index right-aligned, name padded to its column.
        std::string name = GetRegisterName(i);
        if (name.size() < kNameColumn) name.append(kNameColumn - name.size(), ' ');
        out += (i < kTwoDigits ? " " : "") + std::to_string(i) + "  " + name + " " +
               std::to_string(values[static_cast<size_t>(i)]);
        const ValueRange range = AcceptedRange(i);
        if (marked && (values[static_cast<size_t>(i)] < range.minimum || values[static_cast<size_t>(i)] > range.maximum)) {
            out += "  <- outside " + std::to_string(range.minimum) + " to " + std::to_string(range.maximum);
        }
        out += "\n";
    }
    return out;
}

} // namespace

std::string SettingsAsText(const Settings& values) { return ListingOf(values, false); }

std::string SettingsAsMarkedText(const Settings& values) { return ListingOf(values, true); }

// The separator starts as a plain newline and becomes ",\n" after the first row, so there is no
// comma before the first entry or after the last.
std::string SettingsAsJson(const Settings& values) {
    std::string out = "{\"" + std::string(kFormatVersionKey) + "\": " + std::to_string(kSettingsFormatVersion) +
                      ", \"registers\": [";
    const char* separator = "\n";
    for (int i = 0; i < reg::kCount; ++i) {
        if (!IsListedRow(i)) continue;
        out += separator;
        out += "  {\"index\": " + std::to_string(i) + ", \"name\": " + JsonString(GetRegisterName(i)) +
               ", \"value\": " + std::to_string(values[static_cast<size_t>(i)]) + "}";
        separator = ",\n";
    }
    return out + "\n]}\n";
}

} // namespace sltx::cli
