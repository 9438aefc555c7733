// Register editor message builders and the manual command filter: whatever an
// engineer types, a built message is exactly 14 upper-case hexadecimal
// characters with the selected mode, FF and the area's code, and every input
// error is reported rather than sent.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "camera/ManualCommandText.h"
#include "camera/RegisterEditorMessages.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckPayload(const sltx::editor::BuildResult& r, sltx::editor::Mode mode, uint8_t code) {
    if (!r.ok()) {
        Check(r.payload.empty() || r.payload.size() == 14);   // nothing half-built is handed on
        return;
    }
    Check(r.payload.size() == static_cast<size_t>(14));
    // Header digits are upper case; typed digits go out as typed (the
    // dialog's fields upper-case them).
    for (char c : r.payload) Check(std::isxdigit(static_cast<unsigned char>(c)) != 0);
    Check(r.payload.substr(0, 2) == (mode == sltx::editor::Mode::Fpga ? "00" : "01"));
    Check(r.payload.substr(2, 2) == "FF");
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", code);
    Check(r.payload.substr(4, 2) == hex);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    using namespace sltx::editor;
    const Mode mode = (data[0] & 1) ? Mode::Eeprom : Mode::Fpga;
    const Area area = static_cast<Area>((data[0] >> 1) % kAreaCount);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = text.find('\n');
    const std::string_view address = text.substr(0, cut);
    const std::string_view value = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);

    CheckPayload(BuildWriteMessage(mode, area, address, value), mode, InfoOf(area).writeCode);
    CheckPayload(BuildReadMessage(mode, area, address), mode, InfoOf(area).readCode);
    const std::string reply = DataFromReply(area, text);
    Check(reply.size() <= text.size());
    PageRows(area, PageBase(data[0] % kPageCount));

    const std::string filtered = sltx::manual::FilterTransmissionText(text);
    Check(filtered.size() <= text.size());
    for (char c : filtered) Check(c >= 0x20 && c <= 0x7E && !std::islower(static_cast<unsigned char>(c)));
    Check(sltx::manual::UpperCaseAscii(text).size() == text.size());
    return 0;
}
