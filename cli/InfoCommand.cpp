// info: vendor, model, serial number and version from the camera-information registers.
#include <cstdio>

#include "camera/CameraSession.h"
#include "camera/CameraInfo.h"
#include "cli/CommandTable.h"

namespace sltx::cli {

int RunInfo(CliContext& context, const Arguments& args) {
    if (!args.empty()) return CliContext::UsageError("info takes no arguments");
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    for (int i = reg::kFirstCameraInfo; i < reg::kFirstCameraInfo + reg::kCameraInfoCount; ++i) {
        if (const Result<bool> read = context.Session().ReadRegister(i); read.Failed()) {
            return CliContext::CameraFailure(read.status);
        }
    }
    const CameraInfo info = DecodeCameraInfo(context.Session().Values());
    std::printf("Vendor:        %s\n", info.vendorName.c_str());
    std::printf("Model:         %s\n", info.modelName.c_str());
    std::printf("Serial number: %s\n", info.serialNumber.c_str());
    std::printf("Version:       %s\n", info.version.c_str());
    return kExitOk;
}

} // namespace sltx::cli
