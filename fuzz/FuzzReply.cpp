// Reply path: the protocol receiving arbitrary camera bytes. The first input
// bytes choose the operation (a register read with some area and width, or a
// raw query); the rest is everything the camera sends. Whatever arrives, the
// result is 0 or minus a status code 1..27, a read that fails leaves the value
// 0, and a read that succeeds holds a value of the register's width.
// CheckReply also gets the raw input of any length.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "comm/CameraConnection.h"

extern "C" void FuzzSetCameraBytes(const uint8_t* data, size_t size);

namespace {

struct Width {
    int32_t minimum;
    int32_t maximum;
};
constexpr Width kWidths[] = {{0, 1}, {0, 255}, {0, 65535}, {1, 1088}, {0, 0xFFFFFF}, {-1, 0x10000}};
constexpr uint8_t kReadAreas[] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x90, 0x91};

CameraConnection* g_comm = nullptr;

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_comm = new CameraConnection;
    // The per-byte figures go to the library unmultiplied; the STX wait
    // needs at least a millisecond to read at all.
    sltx::ProtocolTimeouts t;
    t.writeMsPerByte = 0;
    t.ackAfterEnqMs = 0;
    t.ackAfterFrameMs = 0;
    t.replyStxMs = 1;
    t.replyMsPerByte = 0;
    t.messageAttempts = 2;
    g_comm->SetTimeouts(t);
    Check(g_comm->OpenCameraLink(SLTX_FAKE_CLSERIAL) == 0 && CameraConnection::IsCameraLinkOpen());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t checked = g_comm->CheckReply(data, static_cast<int32_t>(size));
    Check(checked == 0 || (checked <= -21 && checked >= -25));

    if (size < 2) return 0;
    const uint8_t selector = data[0];
    const uint8_t address = data[1];
    FuzzSetCameraBytes(data + 2, size - 2);
    g_comm->m_status = 0;
    if ((selector & 0x80) != 0) {
        char reply[sltx::proto::kReplyDataLength + 1] = {};
        const int32_t r = g_comm->SendAndReceive("01FF810A000000", reply);
        Check(r == sltx::proto::kReplyDataLength || (r < 0 && r >= -sltx::status::kHighest));
        if (r > 0) Check(reply[sltx::proto::kReplyDataLength] == '\0');
        return 0;
    }
    const Width w = kWidths[selector % (sizeof kWidths / sizeof kWidths[0])];
    const uint8_t area = kReadAreas[(selector >> 3) % sizeof kReadAreas];
    int32_t value = -1;
    const int32_t r = g_comm->ReadRegister(sltx::proto::kModeEeprom, sltx::proto::kFixedByte, area, address,
                                           w.minimum, w.maximum, &value);
    Check(r == 0 || (r < 0 && r >= -sltx::status::kHighest));
    if (r < 0) {
        Check(value == 0);
        Check(g_comm->m_status == -r);
    } else {
        Check(value >= 0 && value <= 0xFFFFFF);   // three bytes at most
    }
    return 0;
}
