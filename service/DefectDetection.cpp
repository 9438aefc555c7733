/*
 * Follows a white-spot detection in the camera's detect register. A raw status is classified into
 * an outcome, and each outcome maps to a message string. RunDetection writes the start value and
 * then polls the register on the calling thread, sleeping between reads, until the status stops
 * being Running or the poll count runs out.
 */
#include "service/DefectDetection.h"

#include <chrono>
#include <thread>

#include "camera/Camera.h"
#include "camera/RegisterIndex.h"
#include "service/ServiceStringIds.h"

namespace sltx::defects {

// Any status other than the three known values counts as Failed.
DetectOutcome ClassifyDetectStatus(int32_t status) {
    switch (status) {
    case kStatusFinished: return DetectOutcome::Finished;
    case kStatusRunning: return DetectOutcome::Running;
    case kStatusOverflow: return DetectOutcome::Overflow;
    default: return DetectOutcome::Failed;
    }
}

// Running has no message of its own and gives 0.
int DetectMessageId(DetectOutcome outcome) {
    switch (outcome) {
    case DetectOutcome::Finished: return str::service::kDetectFinished;
    case DetectOutcome::Overflow: return str::service::kDetectOver;
    case DetectOutcome::Failed: return str::service::kDetectError;
    case DetectOutcome::Running: break;
    }
    return 0;
}

DetectRun RunDetection(Camera& camera, const DetectPolling& polling) {
    DetectRun run;
    // A failed start write is returned as is, and no poll is made.
    const int32_t written = camera.WriteOne(reg::kWhiteSpotDetect, kDetectStart);
    if (written < 0) {
        run.result = written;
        return run;
    }
    // The sleep comes before each read, so the first read happens one interval after the start.
    // With maxPolls 10 and intervalMs 100, the thread blocks for about one second at most. If
    // every poll still reads Running, the run is returned with that outcome.
    for (int poll = 0; poll < polling.maxPolls; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(polling.intervalMs));
        const int32_t read = camera.ReadOne(reg::kWhiteSpotDetect);
        if (read < 0) {
            run.result = read;
            return run;
        }
        run.status = camera.GetValue(reg::kWhiteSpotDetect);
        run.outcome = ClassifyDetectStatus(run.status);
        if (run.outcome != DetectOutcome::Running) return run;
    }
    return run;
}

} // namespace sltx::defects
