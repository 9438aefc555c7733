#pragma once
// The commands of sltxctl. A command is one function and one row of the
// table in CommandTable.cpp; each checks its own arguments before it opens
// the channel, so that a usage error never reaches the camera.

#include <span>
#include <string_view>

#include "cli/CliContext.h"

namespace sltx::cli {

using CommandFunction = int (*)(CliContext& context, const Arguments& args);

struct CommandEntry {
    std::string_view name;
    std::string_view synopsis;  // arguments, for the usage text
    std::string_view summary;
    std::string_view details;   // options and operands, for "sltxctl help COMMAND"
    CommandFunction run;
};

std::span<const CommandEntry> Commands();
const CommandEntry* FindCommand(std::string_view name);

int RunSend(CliContext& context, const Arguments& args);
int RunQuery(CliContext& context, const Arguments& args);
int RunReadAll(CliContext& context, const Arguments& args);
int RunWriteAll(CliContext& context, const Arguments& args);
int RunGet(CliContext& context, const Arguments& args);
int RunSet(CliContext& context, const Arguments& args);
int RunInfo(CliContext& context, const Arguments& args);
int RunShow(CliContext& context, const Arguments& args);
int RunConvert(CliContext& context, const Arguments& args);
int RunDiff(CliContext& context, const Arguments& args);
int RunPorts(CliContext& context, const Arguments& args);
int RunFleet(CliContext& context, const Arguments& args);
int RunHelp(CliContext& context, const Arguments& args);

} // namespace sltx::cli
