#pragma once
// String ids of the service tools' own texts (res/strings/service.inc).

namespace sltx::str::service {

inline constexpr int kDetectFinished = 63500;       // "Detect is finished."
inline constexpr int kDetectOver = 63501;           // "Number of detect is over."
inline constexpr int kDetectError = 63502;          // "Detect error"
inline constexpr int kAddressInputError = 63503;    // register editor: bad address field
inline constexpr int kDataInputError = 63504;       // register editor: bad data field
inline constexpr int kDefectListIncomplete = 63505; // last line of a defect list cut short by a failed read
inline constexpr int kDetectStillRunning = 63506;   // sltxctl: detection did not finish in time
inline constexpr int kEditorReadingRows = 63507;    // "Reading registers... %1" (%1: "n of N")
inline constexpr int kEditorWritingRows = 63508;    // "Writing registers... %1"
inline constexpr int kReadingDefectList = 63509;    // "Reading defect list... %1"

} // namespace sltx::str::service
