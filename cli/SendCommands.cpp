// send PAYLOAD, query PAYLOAD: raw messages as the manual command terminal sends them.
#include <cstdio>

#include "camera/Camera.h"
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
    if (g_camera.SendFrame(args[0].c_str()) < 0) {
        g_camera.ShowStatusError();
        return context.CameraFailure();
    }
    return kExitOk;
}

int RunQuery(CliContext& context, const Arguments& args) {
    if (!OnePayload(args, "query")) return kExitUsage;
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    char reply[proto::kCommandBufferSize] = {};
    if (g_camera.SendAndReceive(args[0].c_str(), reply) < 0) {
        g_camera.ShowStatusError();
        return context.CameraFailure();
    }
    std::printf("%.*s\n", proto::kReplyDataLength, reply);
    return kExitOk;
}

} // namespace sltx::cli
