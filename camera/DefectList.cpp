/*
 * Reads the defect coordinate table through the connection's send-and-receive, one request per
 * coordinate: x first, then y unless x is the end mark. The points gather in a DefectTable
 * together with the status of any failed read and a stopped flag. FormatDefectList turns that
 * table into numbered CR LF lines, adding a closing note only when a read failed.
 */
#include "camera/DefectList.h"

#include <cstdio>

#include "comm/CameraConnection.h"
#include "res/StringTable.h"
#include "camera/ServiceStringIds.h"

namespace sltx::defects {
namespace {

constexpr int kCoordinateDigits = 4;   // a coordinate is the first 16 bits of the reply data
constexpr int kEntryStride = 2;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

std::string CoordinatePayload(Coordinate which, int entry) {
    // Entry e keeps x at 2e and y at 2e + 1; for example, y of entry 5 is 1 + 10 = 11 (0x0B).
    // Since the table holds at most 128 entries, the highest address is 1 + 254 = 255, which still
    // fits the byte sent.
    const int address = static_cast<int>(which) + kEntryStride * entry;
    char buffer[proto::kCommandBufferSize];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X000000", proto::kModeFpga, proto::kFixedByte,
                  kDefectReadCode, address & 0xFF);
    return buffer;
}

Result<int32_t> ReadDefectCoordinate(CameraConnection& camera, Coordinate which, int entry) {
    const Result<std::string> reply = camera.SendAndReceive(CoordinatePayload(which, entry));
    if (reply.Failed()) return reply.status;
    // Only the first four characters must be hexadecimal; anything after them in the reply is
    // ignored.
    for (int i = 0; i < kCoordinateDigits; ++i) {
        if (!IsHexDigit(reply.value[static_cast<size_t>(i)])) return Status(status::kNotHex);
    }
    return {Status(), CameraConnection::ParseHex(reply.value.data(), kCoordinateDigits)};
}

DefectTable ReadDefectTable(CameraConnection& camera, const EntryProgress& progress, const EntryStop& stop) {
    DefectTable table;
    for (int i = 0; i < kMaxEntries; ++i) {
        // stop is not asked before entry 0, so a run always tries at least one entry.
        if (i > 0 && stop && stop()) {
            table.stopped = true;
            break;
        }
        if (progress) progress(i + 1, kMaxEntries);
        const Result<int32_t> x = ReadDefectCoordinate(camera, Coordinate::X, i);
        if (x.Failed()) {
            table.result = x.status;
            break;
        }
        // The end mark ends the read with an Ok result; no y is requested and no point is stored
        // for it.
        if (x.value == kEndMark) break;
        const Result<int32_t> y = ReadDefectCoordinate(camera, Coordinate::Y, i);
        if (y.Failed()) {
            table.result = y.status;
            break;
        }
        // A point is stored only after both of its reads succeed, so a failure at entry n leaves
        // exactly n points.
        table.points.push_back({x.value, y.value});
    }
    return table;
}

std::string FormatDefectLine(int number, int32_t x, int32_t y) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "No.%2d: x = %4d,  y = %4d%s", number, static_cast<int>(x),
                  static_cast<int>(y), kLineEnd);
    return buffer;
}

std::string FormatDefectList(const DefectTable& table) {
    std::string text;
    int number = 1;
    for (const DefectPoint& p : table.points) text += FormatDefectLine(number++, p.x, p.y);
    // A stopped read is not a failed one: its entries stand without the note.
    if (table.result.Failed()) {
        // number is now points.size() + 1, the entry whose read failed; after three stored lines,
        // for example, the note names 4.
        text += FormatString(str::service::kDefectListIncomplete, std::to_string(number));
        text += kLineEnd;
    }
    return text;
}

} // namespace sltx::defects
