/*
 * Builds the register editor's controls at compile time. The left-hand mode, area and page radios
 * and the all-data buttons are copied from a table. Then column headings and 32 rows of address,
 * data, W and R controls are generated from a grid. The result is one constant array exported as
 * kRegisterEditorLayout.
 */
#include "res/RegisterEditorLayout.h"

namespace sltx {
namespace {

using enum ControlKind;
using namespace ctlflag;
namespace id = idc::editor;

// Mode, area, page and the all-data buttons each start their group with kGroupStart. The area
// radios run in kAreaRadios order (common, DSP, TG and so on), not in the order of their ids. Page
// radio kFirstPage + p covers the 32 addresses from p times 0x20.
constexpr ControlLayout kLeftControls[] = {
    {kNoId, GroupBox, "ﾓｰﾄﾞ", 7, 5, 58, 42, kNone},
    {id::kModeFpga, RadioButton, "FPGA", 14, 17, 48, 10, kGroupStart},
    {id::kModeEeprom, RadioButton, "EEPROM", 14, 30, 48, 10, kNone},
    {kNoId, GroupBox, "ｴﾘｱ", 7, 51, 58, 100, kNone},
    {id::kAreaCommon, RadioButton, "ｺﾓﾝ", 14, 63, 48, 10, kGroupStart},
    {id::kAreaDsp, RadioButton, "DSP", 14, 75, 48, 10, kNone},
    {id::kAreaTg, RadioButton, "TG", 14, 87, 48, 10, kNone},
    {id::kAreaCmos, RadioButton, "CMOS", 14, 99, 48, 10, kNone},
    {id::kAreaDetect, RadioButton, "DETECT", 14, 111, 48, 10, kNone},
    {id::kAreaInfo, RadioButton, "INFO", 14, 123, 48, 10, kNone},
    {id::kAreaSpot, RadioButton, "SPOT", 14, 135, 48, 10, kNone},
    {kNoId, GroupBox, "ｱﾄﾞﾚｽ", 7, 155, 58, 110, kNone},
    {id::kFirstPage + 0, RadioButton, "00-1F", 14, 167, 48, 10, kGroupStart},
    {id::kFirstPage + 1, RadioButton, "20-3F", 14, 179, 48, 10, kNone},
    {id::kFirstPage + 2, RadioButton, "40-5F", 14, 191, 48, 10, kNone},
    {id::kFirstPage + 3, RadioButton, "60-7F", 14, 203, 48, 10, kNone},
    {id::kFirstPage + 4, RadioButton, "80-9F", 14, 215, 48, 10, kNone},
    {id::kFirstPage + 5, RadioButton, "A0-BF", 14, 227, 48, 10, kNone},
    {id::kFirstPage + 6, RadioButton, "C0-DF", 14, 239, 48, 10, kNone},
    {id::kFirstPage + 7, RadioButton, "E0-FF", 14, 251, 48, 10, kNone},
    {kNoId, GroupBox, "全ﾃﾞｰﾀ", 7, 269, 58, 50, kNone},
    {id::kReadAll, PushButton, "読み出し", 14, 281, 44, 14, kGroupStart},
    {id::kWriteAll, PushButton, "書き込み", 14, 299, 44, 14, kNone},
};

// The row grid: two columns of 16 rows, each row address, data, W, R.
constexpr int kColumnX[] = {72, 180};
constexpr int kRowsPerColumn = 16;
constexpr int kHeadingY = 7;
constexpr int kFirstRowY = 18;
// Rows step 19 units, leaving 5 between rows that are 14 high. Sixteen rows end at 18 + 15 * 19 +
// 14 = 317, inside the height of 326.
constexpr int kRowPitch = 19;
constexpr int kRowHeight = 14;
constexpr int kAddressDx = 0, kAddressWidth = 22;
constexpr int kDataDx = 24, kDataWidth = 30;
// Offsets within a column: address 0 to 22, data 24 to 54, W 56 to 76, R 78 to 98. The column at
// 180 therefore ends at 278, inside the width of 286.
constexpr int kWriteDx = 56, kReadDx = 78, kButtonWidth = 20;

constexpr std::size_t kLeftCount = std::size(kLeftControls);
constexpr std::size_t kHeadingCount = 4;
// 23 left controls + 4 headings + 4 per row * 32 rows = 155 entries.
constexpr std::size_t kControlCount = kLeftCount + kHeadingCount + 4 * id::kRowCount;

// Fills the array in order: the left table, then two headings per column, then the four controls
// of each row. n ends exactly at kControlCount.
constexpr std::array<ControlLayout, kControlCount> MakeControls() {
    std::array<ControlLayout, kControlCount> out{};
    std::size_t n = 0;
    for (const ControlLayout& c : kLeftControls) out[n++] = c;
    for (int x : kColumnX) {
        // The address heading is 2 units wider than the address fields below it.
        out[n++] = {kNoId, Label, "ｱﾄﾞﾚｽ", x + kAddressDx, kHeadingY, kAddressWidth + 2, 9, kNone};
        out[n++] = {kNoId, Label, "ﾃﾞｰﾀ", x + kDataDx, kHeadingY, kDataWidth, 9, kNone};
    }
    for (int k = 0; k < id::kRowCount; ++k) {
        // Row 17 goes to column 17 / 16 = 1, at x 180, with y 18 + 1 * 19 = 37.
        const int x = kColumnX[k / kRowsPerColumn];
        const int y = kFirstRowY + (k % kRowsPerColumn) * kRowPitch;
        const uint32_t field = kAlignRight | kUpperCase | kAutoHScroll;
        out[n++] = {id::kFirstAddress + k, Edit, "", x + kAddressDx, y, kAddressWidth, kRowHeight, field};
        out[n++] = {id::kFirstData + k, Edit, "", x + kDataDx, y, kDataWidth, kRowHeight, field};
        out[n++] = {id::kFirstWrite + k, PushButton, "W", x + kWriteDx, y, kButtonWidth, kRowHeight, kNone};
        out[n++] = {id::kFirstRead + k, PushButton, "R", x + kReadDx, y, kButtonWidth, kRowHeight, kNone};
    }
    return out;
}

// Being constexpr, the whole table is computed during compilation.
constexpr std::array<ControlLayout, kControlCount> kControls = MakeControls();

} // namespace

const DialogLayout kRegisterEditorLayout = {idd::kCommandMenu, "Command Menu", 286, 326, kControls.data(),
                                         kControls.size()};

} // namespace sltx
