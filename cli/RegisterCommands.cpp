// get INDEX, set INDEX VALUE: one register through the register table.
#include <cstdio>

#include "camera/CameraSession.h"
#include "cli/CommandTable.h"

namespace sltx::cli {

int RunGet(CliContext& context, const Arguments& args) {
    if (args.size() != 1) return CliContext::UsageError("get takes exactly one INDEX argument");
    int index = 0;
    std::string error;
    if (!CliContext::ParseIndex(args[0], index, error)) return CliContext::UsageError("get: " + error);
    if ((g_registerTable[static_cast<size_t>(index)].flags & RF_READ) == 0) {
        return CliContext::UsageError("get: register " + args[0] + " \"" + GetRegisterName(index) +
                                      "\" cannot be read from the camera");
    }
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    if (const Result<bool> read = context.Session().ReadRegister(index); read.Failed()) {
        return CliContext::CameraFailure(read.status);
    }
    std::printf("%d\n", context.Session().Values().GetValue(index));
    return kExitOk;
}

int RunSet(CliContext& context, const Arguments& args) {
    if (args.size() != 2) return CliContext::UsageError("set takes INDEX and VALUE");
    int index = 0;
    std::string error;
    if (!CliContext::ParseIndex(args[0], index, error)) return CliContext::UsageError("set: " + error);
    const std::string name = GetRegisterName(index);
    if (index == reg::kReserved) {
        return CliContext::UsageError("set: register " + args[0] + " \"" + name + "\" has no place in the camera");
    }
    int32_t value = 0;
    if (!CliContext::ParseInt(args[1], value)) {
        return CliContext::UsageError("set: value '" + args[1] + "' is not a number");
    }
    const int32_t minimum = GetMin(index, true);
    const int32_t maximum = GetMax(index, true);
    if (value < minimum || value > maximum) {
        return CliContext::UsageError("set: value " + args[1] + " is outside the range of register " + args[0] + " \"" +
                                      name + "\": " + std::to_string(minimum) + " to " + std::to_string(maximum));
    }
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    if (const Result<bool> written = context.Session().WriteRegister(index, value); written.Failed()) {
        return CliContext::CameraFailure(written.status);
    }
    return kExitOk;
}

} // namespace sltx::cli
