#pragma once
// Messages and exit codes for data files that cannot be loaded or saved.

#include <string>

#include "camera/SlDataFile.h"

namespace sltx::cli {

// Prints why the file could not be loaded; returns the exit code.
int ReportLoadFailure(const std::string& path, const SlDataFile::LoadResult& result);
// Why the file could not be saved, for a message.
std::string SaveFailureText(const std::string& path, const SlDataFile::SaveResult& result);
// Prints why the file could not be saved; returns the exit code.
int ReportSaveFailure(const std::string& path, const SlDataFile::SaveResult& result);

} // namespace sltx::cli
