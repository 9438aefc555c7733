#pragma once
// The camera's defect (white-spot) coordinate table: reading it entry by
// entry with register command payloads of read code 91, and the text the
// defects dialog and sltxctl show for it.

#include <cstdint>
#include <string>
#include <vector>

#include <functional>

#include "comm/CommStatus.h"

class CameraConnection;

namespace sltx::defects {

inline constexpr int kMaxEntries = 128;
inline constexpr int32_t kEndMark = 0xFFFF;   // an x of FFFF ends the table
inline constexpr uint8_t kDefectReadCode = 0x91;
inline constexpr const char* kLineEnd = "\r\n";

// Entry i keeps x at address 2i and y at address 2i + 1.
enum class Coordinate { X = 0, Y = 1 };

// "00FF91%02X000000" with the address of the coordinate.
std::string CoordinatePayload(Coordinate which, int entry);

// One coordinate (0 to 65535). Reply data that are not hexadecimal digits
// fail with status code 24. Shows nothing.
Result<int32_t> ReadDefectCoordinate(CameraConnection& camera, Coordinate which, int entry);

struct DefectPoint {
    int32_t x;
    int32_t y;
    bool operator==(const DefectPoint&) const = default;
};

struct DefectTable {
    std::vector<DefectPoint> points;
    // Ok when the table was read to its end mark or to its 128th entry;
    // otherwise the status of the read that failed for entry points.size().
    Status result;
    bool stopped = false;   // its owner asked it to stop between two entries
    bool complete() const { return result.Ok() && !stopped; }
};

// Reads entries 0, 1, ... until the end mark, the 128th entry or the first
// failed read; progress, when given, is told each entry as n of 128 before it
// is read. stop, when given, is asked before every entry after the first.
using EntryProgress = std::function<void(int n, int total)>;
using EntryStop = std::function<bool()>;
DefectTable ReadDefectTable(CameraConnection& camera, const EntryProgress& progress = {},
                            const EntryStop& stop = {});

// "No.%2d: x = %4d,  y = %4d" and CR LF.
std::string FormatDefectLine(int number, int32_t x, int32_t y);
// All lines; a table cut short by a failed read ends with a line that says so.
std::string FormatDefectList(const DefectTable& table);

} // namespace sltx::defects
