#pragma once
// String ids of the camera layer's texts (res/strings/camera.inc).

namespace sltx::str {

inline constexpr int kUploadingFromCamera = 62000;   // "Uploading %1 data from camera..."
inline constexpr int kSendingToCamera = 62001;       // "Sending %1 data to camera..."
inline constexpr int kReady = 62002;                 // "Ready"
inline constexpr int kUploadingAll = 62003;          // "Uploading data from camera... %1" (%1: "n of N")
inline constexpr int kSendingAll = 62004;            // "Sending data to camera... %1"
inline constexpr int kCountOfTotal = 62005;          // "%1 of %2"
inline constexpr int kStoppedAfter = 62006;         // "stopped after %1" (%1: "n of N")
inline constexpr int kCancelRun = 62007;            // "Cancel" beside a run's progress
inline constexpr int kFileTypeMismatch = 62100;      // "File type mismatch.\nFile "%1" ... %2 apprication."
inline constexpr int kUnexpectedFileFormat = 61728;  // "Unexpected file format."

} // namespace sltx::str
