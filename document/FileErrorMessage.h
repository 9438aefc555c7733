#pragma once
// The message for a data file that cannot be opened or saved, chosen from the
// system error (errno) of the failing step.

#include <string>

namespace sltx {

enum class FileAction { Open, Save };

// Text with %1 replaced by the file's path; "Failed to open document." or
// "Failed to save document." when the error has no message of its own.
std::string FileErrorMessage(int systemError, const std::string& path, FileAction action);

} // namespace sltx

namespace sltx {

// "File type mismatch.\nFile "<name>" does not contain data for  SL-TX(R)700_900NCK apprication."
std::string FileTypeMismatchMessage(const std::string& fileName);

} // namespace sltx
