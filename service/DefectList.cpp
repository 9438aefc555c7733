/*
 * Reads the camera's white-spot defect coordinates one entry at a time and formats them as a
 * numbered list. Each entry costs one request for its X and, unless X is the end mark, one more
 * for its Y. The table keeps every point read before the end mark, the entry limit or the first
 * failure, together with the failing result. The formatter adds a note naming the entry where an
 * incomplete list stopped.
 */
#include "service/DefectList.h"

#include <cstdio>

#include "camera/RunProgress.h"
#include "comm/CameraConnection.h"
#include "res/StringTable.h"
#include "service/ServiceStringIds.h"

namespace sltx::defects {
namespace {

constexpr int kCoordinateDigits = 4;   // a coordinate is the first 16 bits of the reply data
// Consecutive entries are two addresses apart. With Coordinate value n, entry 3 reads address n +
// 6.
constexpr int kEntryStride = 2;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

std::string CoordinatePayload(Coordinate which, int entry) {
    // Only the low byte of the address goes into the payload: an address of 0x105 is sent as 05.
    const int address = static_cast<int>(which) + kEntryStride * entry;
    char buffer[proto::kCommandBufferSize];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X000000", proto::kModeFpga, proto::kFixedByte,
                  kDefectReadCode, address & 0xFF);
    return buffer;
}

int32_t ReadDefectCoordinate(CameraConnection& camera, Coordinate which, int entry) {
    char reply[proto::kReplyDataLength + 1] = {};
    const int32_t result = camera.SendAndReceive(CoordinatePayload(which, entry).c_str(), reply);
    if (result < 0) return result;
    // The reply buffer is zero-filled, so a reply shorter than four characters meets a '\0' here
    // and fails the check instead of being parsed.
    for (int i = 0; i < kCoordinateDigits; ++i) {
        if (!IsHexDigit(reply[i])) return camera.SetStatus(status::kNotHex);
    }
    return CameraConnection::ParseHex(reply, kCoordinateDigits);
}

DefectTable ReadDefectTable(CameraConnection& camera, RunProgress* progress) {
    DefectTable table;
    for (int i = 0; i < kMaxEntries; ++i) {
        // Progress is 1-based and is shown before the entry's reads, so the first entry shows 1.
        if (progress) progress->Show(i + 1);
        const int32_t x = ReadDefectCoordinate(camera, Coordinate::X, i);
        if (x < 0) {
            table.result = x;
            break;
        }
        // Only X is compared with the end mark, so no Y is read for the closing entry.
        if (x == kEndMark) break;
        const int32_t y = ReadDefectCoordinate(camera, Coordinate::Y, i);
        if (y < 0) {
            table.result = y;
            break;
        }
        table.points.push_back({x, y});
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
    // After the loop, number is one past the last listed point, which is the entry that was not
    // read. With four points and a failure, the note names entry 5.
    if (!table.complete()) {
        text += FormatString(str::service::kDefectListIncomplete, std::to_string(number));
        text += kLineEnd;
    }
    return text;
}

} // namespace sltx::defects
