// get REGISTER, set REGISTER VALUE: one register through the register table,
// named by number or by name.
#include <array>
#include <cstdio>

#include "camera/CameraSession.h"
#include "cli/CommandTable.h"

namespace sltx::cli {
namespace {

constexpr std::array kSetOptions = {AcceptedOption{"--force", false}};

// Gives the register number followed by its table name in quotes, as used in the usage messages.
std::string Label(int index) { return "register " + std::to_string(index) + " \"" + GetRegisterName(index) + "\""; }

} // namespace

int RunGet(CliContext& context, const Arguments& args) {
    ParsedOptions parsed;
    // get accepts no options at all, so any option is a usage error.
    if (!CliContext::ParseArgs("get", args, {}, parsed)) return kExitUsage;
    if (parsed.operands.size() != 1) return CliContext::UsageError("get takes exactly one REGISTER argument");
    int index = 0;
    std::string error;
    // ParseIndex accepts a number or a name; the register table is indexed only after it has
    // succeeded.
    if (!CliContext::ParseIndex(parsed.operands[0], index, error)) return CliContext::UsageError("get: " + error);
    // An unreadable register is refused before the channel is opened, so such a request never
    // reaches the camera.
    if ((g_registerTable[static_cast<size_t>(index)].flags & RF_READ) == 0) {
        return CliContext::UsageError("get: " + Label(index) + " cannot be read from the camera");
    }
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    if (const Result<bool> read = context.Session().ReadRegister(index); read.Failed()) {
        return CliContext::CameraFailure(read.status);
    }
    // Prints the value that ReadRegister stored in the session's values, as a signed decimal.
    std::printf("%d\n", context.Session().Values().GetValue(index));
    return kExitOk;
}

int RunSet(CliContext& context, const Arguments& args) {
    ParsedOptions parsed;
    if (!CliContext::ParseArgs("set", args, kSetOptions, parsed)) return kExitUsage;
    if (parsed.operands.size() != 2) return CliContext::UsageError("set takes REGISTER and VALUE");
    const std::string& given = parsed.operands[0];
    int index = 0;
    std::string error;
    if (!CliContext::ParseIndex(given, index, error)) return CliContext::UsageError("set: " + error);
    // Registers that write-all leaves out are the camera's own reports
    // (information, detection state); writing them is for engineers only.
    if ((g_registerTable[static_cast<size_t>(index)].flags & RF_WRITE_ALL) == 0 && !parsed.Has("--force")) {
        // Without --force the message names the register and points to the option that overrides
        // the check.
        return CliContext::UsageError("set: " + Label(index) +
                                      " is read-only; --force writes it anyway (for engineers)");
    }
    int32_t value = 0;
    // The value is parsed before the range check, so text that is not a number gets its own
    // message.
    if (!CliContext::ParseInt(parsed.operands[1], value)) {
        return CliContext::UsageError("set: value '" + parsed.operands[1] + "' is not a number");
    }
    // These are the same bounds AcceptedRange gives to registers that write-all sends. With
    // --force on a read-only register, the table's range still applies.
    const int32_t minimum = GetMin(index, true);
    const int32_t maximum = GetMax(index, true);
    if (value < minimum || value > maximum) {
        return CliContext::UsageError("set: value " + parsed.operands[1] + " is outside the range of " + Label(index) +
                                      ": " + std::to_string(minimum) + " to " + std::to_string(maximum));
    }
    // Every check above runs before OpenChannel, so a usage error never opens the port.
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    // No read-back follows; success means only that the write returned no failure.
    if (const Result<bool> written = context.Session().WriteRegister(index, value); written.Failed()) {
        return CliContext::CameraFailure(written.status);
    }
    return kExitOk;
}

} // namespace sltx::cli
