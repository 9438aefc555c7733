/*
 * Reads every readable register's true value from a throwaway copy of the simulated camera, so the
 * soak can judge what the program stored. The copy keeps only the original's defect count and
 * otherwise runs on default options. Each row is asked with the same read command the program
 * builds and answered through the copy's ordinary exchange. The reply is then decoded with the
 * program's own hex and byte-order helpers.
 */
#include "bench/soak/CameraTruth.h"

#include "camera/RegisterTable.h"
#include "comm/CameraConnection.h"
#include "sim/CameraSimulator.h"
#include "support/SimulatedCamera.h"

namespace sltx::soak {
namespace {

constexpr int kValueBytes = 3;
constexpr int kHexPerByte = 2;
constexpr int32_t kByteRadix = 256;

// Takes the last kReplyLength bytes and skips their first byte. It parses three two-digit hex
// pairs, lowest byte first: "7B0000" gives 0x7B, and "341200" gives 0x1234 before OrderValueBytes
// reorders it for the row's area and range.
int32_t DecodeReply(const std::vector<uint8_t>& answer, const RegisterEntry& e) {
    if (answer.size() < static_cast<size_t>(proto::kReplyLength)) {
        return -1;   // the clean copy always answers; this marks a broken oracle
    }
    const char* data = reinterpret_cast<const char*>(answer.data() + answer.size() - proto::kReplyLength + 1);
    int32_t w = 0;
    int32_t weight = 1;
    for (int i = 0; i < kValueBytes; ++i) {
        w += CameraConnection::ParseHex(data + i * kHexPerByte, kHexPerByte) * weight;
        weight *= kByteRadix;
    }
    return CameraConnection::OrderValueBytes(e.readArea, e.minimum, e.maximum, w);
}

} // namespace

RegisterSnapshot CameraTruth::Snapshot(test::SimulatedCamera& camera) {
    // The lambda returns the simulator by value, so the copy owns its own state and the camera
    // under test keeps running untouched.
    sim::CameraSimulator copy = camera.WithSimulator([](sim::CameraSimulator& s) { return s; });
    sim::SimOptions clean;
    clean.defects = copy.Options().defects;
    copy.Options() = clean;
    RegisterSnapshot values{};
    const std::vector<uint8_t> enq = {ctl::kEnq};
    const std::vector<uint8_t> ack = {ctl::kAck};
    for (int i = 0; i < reg::kCount; ++i) {
        const RegisterEntry& e = g_registerTable[static_cast<size_t>(i)];
        if ((e.flags & RF_READ) == 0) {
            continue;
        }
        char payload[proto::kCommandBufferSize];
        CameraConnection::BuildCommand(payload, proto::kModeEeprom, proto::kFixedByte, e.readArea, e.address,
                                       e.minimum, e.maximum, 0);
        // ENQ, then the frame, then an ACK, as in a real exchange. Only the frame's answer carries
        // the value; the ACK closes the exchange so the next row starts clean.
        copy.Feed(enq.data(), enq.size());
        const std::vector<uint8_t> frame = sim::CameraSimulator::BuildFrame(payload);
        const std::vector<uint8_t> answer = copy.Feed(frame.data(), frame.size());
        copy.Feed(ack.data(), ack.size());
        values[static_cast<size_t>(i)] = FromCamera(i, DecodeReply(answer, e));
    }
    return values;
}

} // namespace sltx::soak
