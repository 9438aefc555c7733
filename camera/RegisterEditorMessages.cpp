/*
 * Builds the raw editor's payloads as plain hex text: a header of mode byte, fixed byte and area
 * code, then the typed two-digit address, then six value digits. The area table supplies each
 * area's codes, data width and last listed address; PageRows uses it to fill a page, and the Build
 * functions use it to check and pad input. Bad input comes back as an InputError with an empty
 * payload.
 */
#include "camera/RegisterEditorMessages.h"

#include <cstdio>

#include "comm/CameraConnection.h"

namespace sltx::editor {
namespace {

constexpr int kWideDigits = 4;
constexpr int kNarrowDigits = 2;
constexpr int kLastAddress = 0xFF;
constexpr int kLastHalfAddress = 0x7F;
constexpr int kLastCommonAddress = 0x7E;   // the common area's page listing stops before 7F
constexpr int kValueDigits = 6;            // three value bytes

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The length must match exactly, so an address of "7" is rejected rather than padded; either
// letter case passes.
bool IsHexField(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text) {
        if (!IsHexDigit(c)) return false;
    }
    return true;
}

std::string HexByte(int value) {
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02X", value & 0xFF);
    return buffer;
}

// The address is appended as typed, so lower-case hex stays lower case; header plus address is 8
// characters.
std::string Header(Mode mode, uint8_t areaCode, std::string_view address) {
    std::string out = HexByte(mode == Mode::Fpga ? sltx::proto::kModeFpga : sltx::proto::kModeEeprom);
    out += HexByte(sltx::proto::kFixedByte);
    out += HexByte(areaCode);
    out.append(address);
    return out;
}

} // namespace

// Rows must stay in Area order because InfoOf indexes this array by the enum value; each read code
// is its write code plus kReadCodeOffset.
const std::array<AreaInfo, kAreaCount> kAreaTable = {{
    {Area::Common, 0x01, 0x81, kWideDigits, kLastCommonAddress},
    {Area::Dsp, 0x02, 0x82, kNarrowDigits, kLastAddress},
    {Area::Tg, 0x03, 0x83, kNarrowDigits, kLastAddress},
    {Area::Cmos, 0x04, 0x84, kNarrowDigits, kLastHalfAddress},
    {Area::Detect, 0x05, 0x85, kNarrowDigits, kLastAddress},
    {Area::Info, 0x10, 0x90, kWideDigits, kLastHalfAddress},
    {Area::Spot, 0x06, 0x86, kNarrowDigits, kLastAddress},
}};

const AreaInfo& InfoOf(Area area) { return kAreaTable[static_cast<std::size_t>(area)]; }

std::array<RowText, kRowsPerPage> PageRows(Area area, int pageBase) {
    const AreaInfo& info = InfoOf(area);
    const std::string placeholder(static_cast<std::size_t>(info.dataDigits), '0');
    std::array<RowText, kRowsPerPage> rows{};
    for (int k = 0; k < kRowsPerPage; ++k) {
        const int address = pageBase + k;
        // Addresses past lastListed leave the row empty. For Cmos (last 7F), page base 0x60 lists
        // 60 to 7F and later pages list nothing; Common's page 0x60 leaves its last row empty.
        if (address >= 0 && address <= info.lastListed) rows[static_cast<std::size_t>(k)] = {HexByte(address), placeholder};
    }
    return rows;
}

BuildResult BuildWriteMessage(Mode mode, Area area, std::string_view address, std::string_view data) {
    if (!IsHexField(address, kAddressDigits)) return {InputError::Address, {}};
    const AreaInfo& info = InfoOf(area);
    if (!IsHexField(data, static_cast<std::size_t>(info.dataDigits))) return {InputError::Data, {}};
    std::string payload = Header(mode, info.writeCode, address);
    payload.append(data);
    // Pads the data to six value digits: 16-bit areas add "00" and 8-bit areas add "0000", so a
    // payload is always 8 + 6 = 14 characters.
    payload.append(static_cast<std::size_t>(kValueDigits - info.dataDigits), '0');
    return {InputError::None, payload};
}

BuildResult BuildReadMessage(Mode mode, Area area, std::string_view address) {
    if (!IsHexField(address, kAddressDigits)) return {InputError::Address, {}};
    std::string payload = Header(mode, InfoOf(area).readCode, address);
    // A read carries six zero value digits, whatever the area's width.
    payload.append(static_cast<std::size_t>(kValueDigits), '0');
    return {InputError::None, payload};
}

std::string DataFromReply(Area area, std::string_view reply) {
    // substr from position 0 does not throw: a reply shorter than the width gives what it has, and
    // an empty reply gives an empty string.
    return std::string(reply.substr(0, static_cast<std::size_t>(InfoOf(area).dataDigits)));
}

std::string WriteEnableMessage() {
    // This goes through the same checks as typed input. The four-digit key matches Common's width,
    // so the payload ends in the key and then "00"; if the constants failed a check, the result
    // would be empty.
    return BuildWriteMessage(Mode::Fpga, Area::Common, kWriteEnableAddress, kWriteEnableKey).payload;
}

} // namespace sltx::editor
