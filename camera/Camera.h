#pragma once
// The program's one model of the camera: the 72 stored register values, the
// channel to the camera and the one status code they share.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "camera/RegisterValues.h"
#include "comm/CameraConnection.h"

namespace sltx {
class RunProgress;
}

class Camera : public RegisterValues, public CameraConnection {
public:
    Camera();
    ~Camera() override;

    // Camera traffic, no reports: 1 changed / 0 unchanged / negative failed.
    int32_t WriteOne(int index, int32_t value);
    int32_t ReadOne(int index);
    int32_t WriteAll();   // 0 or negative
    int32_t ReadAll();    // 1 or negative

    // The same with the user-facing reports through the host UI; the
    // all-register runs show "n of N" in the status bar as they go.
    int32_t SendRegister(int index, int32_t value);
    int32_t ReceiveRegister(int index);
    int32_t SendAll();
    int32_t ReceiveAll();
    int32_t OpenPortAndReport(int32_t port, int32_t baud);
    int32_t OpenCameraLinkAndReport(const std::string& library);
    void ShowStatusError();
    void ShowProgress(int index, int stringId);

    // Told the index of each row that WriteAll or ReadAll is about to send
    // (command-line progress); empty by default.
    using RowObserver = std::function<void(int index)>;
    void SetRowObserver(RowObserver observer) { m_rowObserver = std::move(observer); }

private:
    // Tells the observer and the progress display that a row is next.
    void NextRow(int index, int n);

    RowObserver m_rowObserver;
    sltx::RunProgress* m_progress = nullptr;   // set while ReceiveAll or SendAll runs
};

extern Camera g_camera;
