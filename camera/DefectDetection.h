#pragma once
// The camera's own white-spot detection: register 38 is written 1 to start it
// and then reads back 1 while it runs. What each status means, and a blocking
// run for callers without an event loop (sltxctl).

#include <cstdint>

#include "comm/CommStatus.h"

class CameraSession;

namespace sltx::defects {

inline constexpr int32_t kDetectStart = 1;
inline constexpr int32_t kStatusFinished = 0;
inline constexpr int32_t kStatusRunning = 1;
inline constexpr int32_t kStatusOverflow = 2;
inline constexpr int kPollTimerId = 300;
inline constexpr int kPollIntervalMs = 200;

enum class DetectOutcome { Finished, Running, Overflow, Failed };

DetectOutcome ClassifyDetectStatus(int32_t status);
// String id of the message that ends a detection; 0 while it runs.
int DetectMessageId(DetectOutcome outcome);

struct DetectPolling {
    int intervalMs = kPollIntervalMs;
    int maxPolls = 300;   // 60 s at the default interval
};

struct DetectRun {
    Status result;             // Ok, or the status of a failed write or status read
    DetectOutcome outcome = DetectOutcome::Running;   // Running: still running after maxPolls reads
    int32_t status = kStatusRunning;                  // last status read
};

// Starts a detection and reads its status every intervalMs (sleeping in
// between) until it leaves "running", a read fails or maxPolls reads were
// made. Reports nothing; the stored register values follow the camera.
DetectRun RunDetection(CameraSession& camera, const DetectPolling& polling = {});

} // namespace sltx::defects
