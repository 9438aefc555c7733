/*
 * Maps raw detection statuses to outcomes and closing message ids, and runs one detection without
 * an event loop: a single write of the start value through the session, then a sleep-and-read loop
 * on the same register. Each read lands in the session's stored values, so the loop takes the
 * status from there; the read's own value only says whether the stored value changed.
 */
#include "camera/DefectDetection.h"

#include <chrono>
#include <thread>

#include "camera/CameraSession.h"
#include "camera/RegisterIndex.h"
#include "camera/ServiceStringIds.h"

namespace sltx::defects {

// Anything but 0, 1 or 2 counts as Failed; a read of 3, for example, ends the run as an error.
DetectOutcome ClassifyDetectStatus(int32_t status) {
    switch (status) {
    case kStatusFinished: return DetectOutcome::Finished;
    case kStatusRunning: return DetectOutcome::Running;
    case kStatusOverflow: return DetectOutcome::Overflow;
    default: return DetectOutcome::Failed;
    }
}

int DetectMessageId(DetectOutcome outcome) {
    switch (outcome) {
    case DetectOutcome::Finished: return str::service::kDetectFinished;
    case DetectOutcome::Overflow: return str::service::kDetectOver;
    case DetectOutcome::Failed: return str::service::kDetectError;
    // A running detection has no closing message, so it falls through to 0.
    case DetectOutcome::Running: break;
    }
    return 0;
}

DetectRun RunDetection(CameraSession& camera, const DetectPolling& polling) {
    DetectRun run;
    const Result<bool> written = camera.WriteRegister(reg::kWhiteSpotDetect, kDetectStart);
    if (written.Failed()) {
        run.result = written.status;
        return run;
    }
    // The sleep comes before each read, so the first status is read intervalMs after the start;
    // with maxPolls 0 the run returns Running with an Ok result.
    for (int poll = 0; poll < polling.maxPolls; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(polling.intervalMs));
        const Result<bool> read = camera.ReadRegister(reg::kWhiteSpotDetect);
        if (read.Failed()) {
            run.result = read.status;
            return run;
        }
        run.status = camera.Values().GetValue(reg::kWhiteSpotDetect);
        run.outcome = ClassifyDetectStatus(run.status);
        if (run.outcome != DetectOutcome::Running) return run;
    }
    // Every read showed "running": the outcome stays Running and the result Ok.
    return run;
}

} // namespace sltx::defects
