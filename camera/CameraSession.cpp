#include "camera/CameraSession.h"

#include <cstddef>

#include "camera/RegisterIndex.h"

using sltx::Result;
using sltx::Status;

namespace {

const RegisterEntry& Entry(int index) { return g_registerTable[static_cast<size_t>(index)]; }

// Value that the write-all sequence sends for a row. "Factory Set" always goes
// out as 0: a stored 1 (from a file, or from a factory reset that never
// finished) would reset the camera in the middle of the sequence and wipe the
// registers written just before it.
int32_t WriteAllValue(int index, int32_t stored) { return index == sltx::reg::kFactorySet ? 0 : stored; }

int RowsWith(uint32_t flag) {
    int rows = 0;
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        if ((Entry(i).flags & flag) != 0) ++rows;
    }
    return rows;
}

} // namespace

CameraSession::CameraSession() = default;

CameraSession::~CameraSession() = default;

int CameraSession::WriteAllRows() { return RowsWith(RF_WRITE_ALL); }

int CameraSession::ReadAllRows() { return RowsWith(RF_READ); }

Result<bool> CameraSession::WriteRegister(int index, int32_t value) {
    const RegisterEntry& e = Entry(index);
    const int32_t cameraValue = ToCamera(index, value);
    const Status written = m_connection.WriteRegister(sltx::proto::kModeEeprom, sltx::proto::kFixedByte, e.writeArea,
                                                      e.address, e.minimum, e.maximum, cameraValue);
    if (written.Failed()) return written;
    return {Status(), m_values.SetValue(index, value) != 0};
}

Result<bool> CameraSession::ReadRegister(int index) {
    const RegisterEntry& e = Entry(index);
    if ((e.flags & RF_READ) == 0) return {Status(), false};
    // "White Spot Detect" reports a running detection and is read in FPGA mode.
    const uint8_t mode = index == sltx::reg::kWhiteSpotDetect ? sltx::proto::kModeFpga : sltx::proto::kModeEeprom;
    const Result<int32_t> read =
        m_connection.ReadRegister(mode, sltx::proto::kFixedByte, e.readArea, e.address, e.minimum, e.maximum);
    if (read.Failed()) return read.status;
    return {Status(), m_values.SetValue(index, read.value, true) != 0};
}

RegisterRunResult CameraSession::RunRows(uint32_t flag, const RowProgress& progress, const StopRequested& stop,
                                         const std::function<Result<bool>(int index)>& step) {
    RegisterRunResult run;
    run.total = RowsWith(flag);
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        if ((Entry(i).flags & flag) == 0) continue;
        if (run.completed > 0 && stop && stop()) {
            run.stopped = true;
            return run;
        }
        if (progress) progress(i, run.completed + 1, run.total);
        const Result<bool> done = step(i);
        if (done.Failed()) {
            run.status = done.status;
            run.failedIndex = i;
            return run;
        }
        ++run.completed;
    }
    return run;
}

RegisterRunResult CameraSession::WriteAll(const RowProgress& progress, const StopRequested& stop) {
    return RunRows(RF_WRITE_ALL, progress, stop,
                   [this](int index) { return WriteRegister(index, WriteAllValue(index, m_values.GetValue(index))); });
}

RegisterRunResult CameraSession::ReadAll(const RowProgress& progress, const StopRequested& stop) {
    return RunRows(RF_READ, progress, stop, [this](int index) { return ReadRegister(index); });
}
