/*
 * Drives the camera register by register for the program's one global Camera. WriteOne and ReadOne
 * exchange a single register and update the stored value only on success. WriteAll and ReadAll run
 * them over the register table, telling the row observer and the progress display about each row.
 * The Send, Receive and Open wrappers add status-bar text and show the shared status message in a
 * stop-icon box whenever a call fails.
 */
#include "camera/Camera.h"

#include <cstddef>

#include "camera/CameraStringIds.h"
#include "camera/RunProgress.h"
#include "platform/HostUi.h"
#include "res/StringTable.h"

Camera g_camera;

namespace {

// Indexes the global register table with no range check; the loops here pass only 0 to kCount-1.
const RegisterEntry& Entry(int index) { return g_registerTable[static_cast<size_t>(index)]; }

// Value that the write-all sequence sends for a row. "Factory Set" always goes
// out as 0: a stored 1 (from a file, or from a factory reset that never
// finished) would reset the camera in the middle of the sequence and wipe the
// registers written just before it.
int32_t WriteAllValue(int index, int32_t stored) { return index == sltx::reg::kFactorySet ? 0 : stored; }

// Counts the table rows that carry the flag, which gives the N of the "n of N" progress display.
int RowsWith(uint32_t flag) {
    int rows = 0;
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        if ((Entry(i).flags & flag) != 0) ++rows;
    }
    return rows;
}

} // namespace

Camera::Camera() = default;

Camera::~Camera() = default;

int32_t Camera::WriteOne(int index, int32_t value) {
    const RegisterEntry& e = Entry(index);
    const int32_t cameraValue = ToCamera(index, value);
    if (WriteRegister(sltx::proto::kModeEeprom, sltx::proto::kFixedByte, e.writeArea, e.address, e.minimum,
                      e.maximum, cameraValue) < 0) {
        return SetStatus(sltx::status::kKeepInner);
    }
    // The stored value changes only after the camera accepted the write, so a failed write leaves
    // the model as it was.
    return SetValue(index, value);
}

int32_t Camera::ReadOne(int index) {
    const RegisterEntry& e = Entry(index);
    if ((e.flags & RF_READ) == 0) return 0;
    // "White Spot Detect" reports a running detection and is read in FPGA mode.
    const uint8_t mode = index == sltx::reg::kWhiteSpotDetect ? sltx::proto::kModeFpga : sltx::proto::kModeEeprom;
    int32_t cameraValue = 0;
    if (ReadRegister(mode, sltx::proto::kFixedByte, e.readArea, e.address, e.minimum, e.maximum, &cameraValue) < 0) {
        return SetStatus(sltx::status::kKeepInner);
    }
    // The reply is in the camera's form; convert=true turns it back before storing, and the result
    // is SetValue's 1 or 0.
    return SetValue(index, cameraValue, true);
}

void Camera::NextRow(int index, int n) {
    if (m_rowObserver) m_rowObserver(index);
    if (m_progress) m_progress->Show(n);
}

int32_t Camera::WriteAll() {
    int n = 0;
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        if ((Entry(i).flags & RF_WRITE_ALL) == 0) continue;
        NextRow(i, ++n);
        // The first failing row ends the run; rows before it have already been written to the
        // camera.
        if (WriteOne(i, WriteAllValue(i, GetValue(i))) < 0) return SetStatus(sltx::status::kKeepInner);
    }
    return 0;
}

int32_t Camera::ReadAll() {
    int n = 0;
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        // Every row reaches ReadOne, which returns 0 at once for rows without RF_READ. Only
        // readable rows advance the progress count.
        if ((Entry(i).flags & RF_READ) != 0) NextRow(i, ++n);
        if (ReadOne(i) < 0) return SetStatus(sltx::status::kKeepInner);
    }
    return 1;
}

int32_t Camera::SendRegister(int index, int32_t value) {
    ShowProgress(index, sltx::str::kSendingToCamera);
    const int32_t r = WriteOne(index, value);
    if (r < 0) ShowStatusError();
    return r;
}

int32_t Camera::ReceiveRegister(int index) {
    ShowProgress(index, sltx::str::kUploadingFromCamera);
    const int32_t r = ReadOne(index);
    if (r < 0) ShowStatusError();
    return r;
}

int32_t Camera::SendAll() {
    sltx::RunProgress progress(sltx::str::kSendingAll, RowsWith(RF_WRITE_ALL));
    // m_progress points at this stack object only while WriteAll runs. It is cleared before
    // progress goes out of scope.
    m_progress = &progress;
    const int32_t r = WriteAll();
    m_progress = nullptr;
    if (r < 0) ShowStatusError();
    return r;
}

int32_t Camera::ReceiveAll() {
    sltx::RunProgress progress(sltx::str::kUploadingAll, RowsWith(RF_READ));
    m_progress = &progress;
    const int32_t r = ReadAll();
    m_progress = nullptr;
    if (r < 0) ShowStatusError();
    return r;
}

int32_t Camera::OpenPortAndReport(int32_t port, int32_t baud) {
    const int32_t r = OpenPort(port, baud);
    if (r < 0) ShowStatusError();
    return r;
}

int32_t Camera::OpenCameraLinkAndReport(const std::string& library) {
    const int32_t r = OpenCameraLink(library);
    if (r < 0) ShowStatusError();
    return r;
}

void Camera::ShowStatusError() {
    sltx::GetHostUi().MessageBox(GetStatusMessage(), std::string(), sltx::MsgIcon::Stop, sltx::MsgButtons::Ok);
}

void Camera::ShowProgress(int index, int stringId) {
    sltx::HostUi& ui = sltx::GetHostUi();
    if (!ui.HasMainWindow()) return;
    ui.SetStatusText(sltx::FormatString(stringId, GetRegisterName(index)));
}
