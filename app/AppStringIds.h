#pragma once
// String ids of the application shell's texts (res/strings/app.inc).

namespace sltx::str {

inline constexpr int kIdleReady = 57345;           // "Ready" (idle text of the frame)
inline constexpr int kCompanyKey = 57346;          // "Norvale Imaging Ltd."
inline constexpr int kDocumentType = 128;          // document-type fields, newline separated
inline constexpr int kComIndicatorSizer = 59142;   // "COM8"
inline constexpr int kUntitled = 61440;            // "Untitled"
inline constexpr int kOpenTitle = 61441;           // "Open"
inline constexpr int kSaveAsTitle = 61442;         // "Save As"
inline constexpr int kAllFilesFilter = 61443;      // "All Files (*.*)"
inline constexpr int kFailedToOpen = 61697;        // "Failed to open document."
inline constexpr int kFailedToSave = 61698;        // "Failed to save document."
inline constexpr int kAskToSave = 61699;           // "Save changes to %1?"
inline constexpr int kUnregisterDone = 61707;      // "System registry entries have been removed ..."
inline constexpr int kUnregisterFailed = 61708;    // "Not all of the system registry entries ..."
inline constexpr int kInvalidPath = 61729;         // "%1\nCannot find this file. ..."
inline constexpr int kDiskFull = 61730;            // "Destination disk drive is full."
inline constexpr int kReadShared = 61731;          // "Unable to read from %1, ..."
inline constexpr int kWriteReadOnly = 61732;       // "Unable to write to %1, ..."
inline constexpr int kFileNotFound = 61762;        // "%1 was not found."
inline constexpr int kAccessDenied = 61765;        // "Access to %1 was denied."
inline constexpr int kBrowseTitle = 64100;         // "OPEN DLL FILE"
inline constexpr int kBrowseSoFilter = 64101;      // "so file (*.so)"
inline constexpr int kBrowseDllFilter = 64102;     // "dll file (*.dll)"
inline constexpr int kBrowseAllFilter = 64103;     // "all file (*.*)"

// Fields of the document-type string, in order.
enum DocTypeField {
    kDocWindowTitle = 0,
    kDocName,
    kDocNewFileType,
    kDocFilterName,
    kDocExtension,
    kDocRegistryTypeId,
    kDocRegistryTypeName,
};

} // namespace sltx::str
