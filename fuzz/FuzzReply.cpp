// Reply path: the protocol receiving arbitrary camera bytes. The first input
// bytes choose the operation (a register read with some area and width, or a
// raw query); the rest is everything the camera sends. Whatever arrives, the
// result is Ok or a failure with a status code 1..27, a read that fails leaves
// the value 0, and a read that succeeds holds a value of the register's width.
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
    Check(g_comm->OpenCameraLink(SLTX_FAKE_CLSERIAL).status.Ok() && g_comm->IsCameraLinkOpen());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t checked = CameraConnection::CheckReply(data, static_cast<int32_t>(size)).code;
    Check(checked == 0 || (checked >= 21 && checked <= 25));

    if (size < 2) return 0;
    const uint8_t selector = data[0];
    const uint8_t address = data[1];
    FuzzSetCameraBytes(data + 2, size - 2);
    if ((selector & 0x80) != 0) {
        const sltx::Result<std::string> reply = g_comm->SendAndReceive("01FF810A000000");
        Check(reply.Code() >= 0 && reply.Code() <= sltx::status::kHighest);
        if (reply.Ok()) {
            Check(reply.value.size() == static_cast<size_t>(sltx::proto::kReplyDataLength));
        } else {
            Check(reply.value.empty());
        }
        return 0;
    }
    const Width w = kWidths[selector % (sizeof kWidths / sizeof kWidths[0])];
    const uint8_t area = kReadAreas[(selector >> 3) % sizeof kReadAreas];
    const sltx::Result<int32_t> read = g_comm->ReadRegister(sltx::proto::kModeEeprom, sltx::proto::kFixedByte,
                                                            area, address, w.minimum, w.maximum);
    Check(read.Code() >= 0 && read.Code() <= sltx::status::kHighest);
    if (read.Failed()) {
        Check(read.value == 0);
    } else {
        Check(read.value >= 0 && read.value <= 0xFFFFFF);   // three bytes at most
    }
    return 0;
}
