#pragma once
// Register sets in files and in the camera, for show, convert, diff and
// write-all: a ".sl" data file or its ".json" text form (chosen by the
// extension, in any case, or by --format), standard input or output ("-"),
// or the camera itself. Each function that returns an int prints its own
// message and returns the exit code (kExitOk on success).

#include <optional>
#include <string>
#include <string_view>

#include "cli/CliContext.h"
#include "cli/SettingsText.h"

namespace sltx::cli {

enum class SettingsFormat { DataFile, Json };

// The operand that stands for standard input or output.
inline constexpr std::string_view kStandardStream = "-";

// The whole of a regular file of at most 1 MiB, or of standard input for "-"
// (what: "a register set" for the message when it is larger). Never blocks on
// a FIFO.
int ReadTextFile(const std::string& path, const std::string& what, std::string& text);

// The format a path names by its extension; false for any other extension.
bool FormatOf(const std::string& path, SettingsFormat& format);

// The form of a file operand: its extension; for "-" or another extension the
// --format value ("sl" or "json"; "-" without it is sl). False with a usage
// message in error when none fits or --format is neither sl nor json.
bool ChooseFormat(const std::string& path, const std::optional<std::string>& formatOption, SettingsFormat& format,
                  std::string& error);

// Nothing of out changes unless the whole file is good; "-" reads standard
// input. A .json value outside its register's range is refused unless
// anyValue; .sl values are not checked here (CheckRanges).
int LoadSettings(const std::string& path, SettingsFormat format, Settings& out, bool anyValue = false);
// Replaces the file atomically; on any failure no file is left behind and an
// existing one keeps its contents. "-" writes standard output.
int SaveSettings(const std::string& path, SettingsFormat format, const Settings& values);
// kExitOk when every value is within its register's range; else prints one
// line "PATH: register ..." each and "consequence" and returns kExitDataError.
int CheckRanges(const std::string& path, const Settings& values, const std::string& consequence);
// Every readable register, as read-all reads them; the reserved row is 0.
int ReadCameraSettings(CliContext& context, Settings& out);

} // namespace sltx::cli
