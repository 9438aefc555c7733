#pragma once
// String ids of the document's texts: file dialogs, save prompt, file errors
// and the document-type fields (res/strings/app.inc).

namespace sltx::str {

inline constexpr int kDocumentType = 128;          // document-type fields, newline separated
inline constexpr int kUntitled = 61440;            // "Untitled"
inline constexpr int kOpenTitle = 61441;           // "Open"
inline constexpr int kSaveAsTitle = 61442;         // "Save As"
inline constexpr int kAllFilesFilter = 61443;      // "All Files (*.*)"
inline constexpr int kFailedToOpen = 61697;        // "Failed to open document."
inline constexpr int kFailedToSave = 61698;        // "Failed to save document."
inline constexpr int kAskToSave = 61699;           // "Save changes to %1?"
inline constexpr int kInvalidPath = 61729;         // "%1\nCannot find this file. ..."
inline constexpr int kDiskFull = 61730;            // "Destination disk drive is full."
inline constexpr int kReadShared = 61731;          // "Unable to read from %1, ..."
inline constexpr int kWriteReadOnly = 61732;       // "Unable to write to %1, ..."
inline constexpr int kFileNotFound = 61762;        // "%1 was not found."
inline constexpr int kAccessDenied = 61765;        // "Access to %1 was denied."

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
