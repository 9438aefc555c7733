// send PAYLOAD, query PAYLOAD: raw messages as the manual command terminal sends them.
#include <cstdio>

#include "camera/CameraSession.h"
#include "cli/CommandTable.h"

namespace sltx::cli {
namespace {

// The protocol itself refuses payloads over 22 characters with its own status code.
bool OnePayload(const Arguments& args, const char* command) {
    if (args.size() == 1) return true;
    CliContext::UsageError(std::string(command) + " takes exactly one PAYLOAD argument");
    return false;
}

} // namespace

int RunSend(CliContext& context, const Arguments& args) {
    if (!OnePayload(args, "send")) return kExitUsage;
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    if (const Status sent = context.Session().Connection().SendFrame(args[0]); sent.Failed()) {
        return CliContext::CameraFailure(sent);
    }
    return kExitOk;
}

int RunQuery(CliContext& context, const Arguments& args) {
    if (!OnePayload(args, "query")) return kExitUsage;
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    const Result<std::string> reply = context.Session().Connection().SendAndReceive(args[0]);
    if (reply.Failed()) return CliContext::CameraFailure(reply.status);
    std::printf("%s\n", reply.value.c_str());
    return kExitOk;
}

} // namespace sltx::cli
