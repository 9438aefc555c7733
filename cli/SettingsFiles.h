#pragma once
// Register sets in files and in the camera, for show, convert, diff and
// write-all: a ".sl" data file or its ".json" text form (chosen by the
// extension, in any case), or the camera itself. Each function prints its
// own message and returns the exit code (kExitOk on success).

#include <string>

#include "cli/CliContext.h"
#include "cli/SettingsText.h"

namespace sltx::cli {

enum class SettingsFormat { DataFile, Json };

// The whole of a regular file of at most 1 MiB (what: "a register set" for the
// message when it is larger). Never blocks on a FIFO.
int ReadTextFile(const std::string& path, const std::string& what, std::string& text);

// The format a path names by its extension; false for any other extension.
bool FormatOf(const std::string& path, SettingsFormat& format);

// Nothing of out changes unless the whole file is good.
int LoadSettings(const std::string& path, SettingsFormat format, Settings& out);
// Replaces the file atomically; on any failure no file is left behind and an
// existing one keeps its contents.
int SaveSettings(const std::string& path, SettingsFormat format, const Settings& values);
// Every readable register, as read-all reads them; the reserved row is 0.
int ReadCameraSettings(CliContext& context, Settings& out);

} // namespace sltx::cli
