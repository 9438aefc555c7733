#pragma once
// String ids of the application shell's texts (res/strings/app.inc). The
// document's own texts are in document/DocumentStringIds.h.

namespace sltx::str {

inline constexpr int kIdleReady = 57345;           // "Ready" (idle text of the frame)
inline constexpr int kCompanyKey = 57346;          // "Norvale Imaging Ltd."
inline constexpr int kComIndicatorSizer = 59142;   // "COM8"
inline constexpr int kUnregisterDone = 61707;      // "System registry entries have been removed ..."
inline constexpr int kUnregisterFailed = 61708;    // "Not all of the system registry entries ..."
inline constexpr int kBrowseTitle = 64100;         // "OPEN DLL FILE"
inline constexpr int kBrowseSoFilter = 64101;      // "so file (*.so)"
inline constexpr int kBrowseDllFilter = 64102;     // "dll file (*.dll)"
inline constexpr int kBrowseAllFilter = 64103;     // "all file (*.*)"
inline constexpr int kTlsInsecureWarning = 64110;  // "TLS certificate checks are off ..."

} // namespace sltx::str
