// send PAYLOAD, query PAYLOAD: raw messages as the manual command terminal sends them.
#include <cstdio>

#include "camera/CameraSession.h"
#include "cli/CommandTable.h"
#include "cli/PayloadCheck.h"

namespace sltx::cli {
namespace {

// The one payload, checked before the channel opens; false after a usage error.
bool OnePayload(const Arguments& args, const char* command, std::string& payload) {
    ParsedOptions parsed;
    if (!CliContext::ParseArgs(command, args, {}, parsed)) return false;
    if (parsed.operands.size() != 1) {
        CliContext::UsageError(std::string(command) + " takes exactly one PAYLOAD argument");
        return false;
    }
    std::string error;
    if (!CheckPayload(parsed.operands[0], error)) {
        CliContext::UsageError(std::string(command) + ": " + error + "; nothing was sent");
        return false;
    }
    payload = parsed.operands[0];
    return true;
}

} // namespace

int RunSend(CliContext& context, const Arguments& args) {
    std::string payload;
    if (!OnePayload(args, "send", payload)) return kExitUsage;
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    if (const Status sent = context.Session().Connection().SendFrame(payload); sent.Failed()) {
        return CliContext::CameraFailure(sent);
    }
    return kExitOk;
}

int RunQuery(CliContext& context, const Arguments& args) {
    std::string payload;
    if (!OnePayload(args, "query", payload)) return kExitUsage;
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    const Result<std::string> reply = context.Session().Connection().SendAndReceive(payload);
    if (reply.Failed()) return CliContext::CameraFailure(reply.status);
    std::printf("%s\n", reply.value.c_str());
    return kExitOk;
}

} // namespace sltx::cli
