/*
 * Maps an errno value to a message id and fills in the file's path. Builds the file-type mismatch
 * text by putting the application title in place of %2 and the file name in place of %1.
 */
#include "document/FileErrorMessage.h"

#include <cerrno>

#include "document/DocumentStringIds.h"
#include "camera/CameraStringIds.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

namespace sltx {

std::string FileErrorMessage(int systemError, const std::string& path, FileAction action) {
    const bool saving = action == FileAction::Save;
    // Any errno not listed below keeps the general failed-to-open or failed-to-save message.
    int id = saving ? str::kFailedToSave : str::kFailedToOpen;
    switch (systemError) {
    case ENOENT:
        // A missing file when opening; a missing folder when saving.
        id = saving ? str::kInvalidPath : str::kFileNotFound;
        break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        id = str::kInvalidPath;
        break;
    case EACCES:
    case EPERM:
        id = str::kAccessDenied;
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        id = str::kDiskFull;
        break;
    case EROFS:
    case ETXTBSY:
        // Read-only and busy errors choose the message by direction: write-protected when saving,
        // shared or locked when opening.
        id = saving ? str::kWriteReadOnly : str::kReadShared;
        break;
    case EBUSY:
    case EAGAIN:
        id = saving ? str::kWriteReadOnly : str::kReadShared;
        break;
    default:
        break;
    }
    // Every chosen id is formatted with the path.
    return FormatString(id, path);
}

} // namespace sltx

namespace sltx {

std::string FileTypeMismatchMessage(const std::string& fileName) {
    // %2 first: a file name may itself contain "%2".
    std::string text(LoadString(str::kFileTypeMismatch));
    const std::string title(LoadString(str::kAppTitle));
    // Only the first "%2" is replaced; a text without one is left as is.
    if (const auto p2 = text.find("%2"); p2 != std::string::npos) text.replace(p2, 2, title);
    return ReplacePercentOne(text, fileName);
}

} // namespace sltx
