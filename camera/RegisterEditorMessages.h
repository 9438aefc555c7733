#pragma once
// Message logic of the raw register editor ("Command Menu"): which addresses a
// page lists, and the 14-character register command payloads built from the
// text an engineer typed into a row. No window needed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sltx::editor {

// Memory side selected by the mode radios; the first byte of every message.
enum class Mode { Fpga, Eeprom };

// The seven register areas, in the order of the area radios.
enum class Area { Common, Dsp, Tg, Cmos, Detect, Info, Spot };

struct AreaInfo {
    Area area;
    uint8_t writeCode;
    uint8_t readCode;
    int dataDigits;       // 4 for 16-bit areas, 2 for 8-bit areas
    int lastListed;       // highest address a page lists for this area
};

inline constexpr int kAreaCount = 7;
inline constexpr int kRowsPerPage = 32;
inline constexpr int kPageCount = 8;
inline constexpr int kAddressDigits = 2;
inline constexpr int kReadCodeOffset = 0x80;

// Rows of the area table, in the order of Area.
extern const std::array<AreaInfo, kAreaCount> kAreaTable;
const AreaInfo& InfoOf(Area area);

// Page base of page p (0 to 7): 00, 20, ..., E0.
constexpr int PageBase(int page) { return page * kRowsPerPage; }

struct RowText {
    std::string address;
    std::string data;
    bool operator==(const RowText&) const = default;
};

// The 32 rows of one page: listed addresses as "%02X" with the data
// placeholder ("0000" or "00"), the other rows empty.
std::array<RowText, kRowsPerPage> PageRows(Area area, int pageBase);

enum class InputError { None, Address, Data };

struct BuildResult {
    InputError error = InputError::None;
    std::string payload;   // 14 characters when error is None
    bool ok() const { return error == InputError::None; }
};

// Write message: mode byte, FF, write code, the typed address, the typed
// data padded with zero bytes. The address is checked before the data.
BuildResult BuildWriteMessage(Mode mode, Area area, std::string_view address, std::string_view data);
// Read message: mode byte, FF, read code, the typed address, 000000.
BuildResult BuildReadMessage(Mode mode, Area area, std::string_view address);
// The register's data in a reply: first four characters for 16-bit areas,
// first two otherwise, unchanged.
std::string DataFromReply(Area area, std::string_view reply);

// Key that unlocks writes to the camera-information area, and the common
// address that takes it.
inline constexpr std::string_view kWriteEnableKey = "5A3C";
inline constexpr std::string_view kWriteEnableAddress = "60";
// Sent when an editor window opens: FPGA, common, address 60, key 5A3C.
std::string WriteEnableMessage();

} // namespace sltx::editor
