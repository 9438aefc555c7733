// info [--json]: vendor, model, serial number and version from the camera-information registers.
#include <array>
#include <cstdio>

#include "camera/CameraSession.h"
#include "camera/CameraInfo.h"
#include "cli/CommandTable.h"
#include "cli/JsonText.h"
#include "cli/SettingsText.h"

namespace sltx::cli {
namespace {

// The only option is the --json flag; any other option makes ParseArgs fail, and the command
// returns kExitUsage.
constexpr std::array kOptions = {AcceptedOption{"--json", false}};

} // namespace

int RunInfo(CliContext& context, const Arguments& args) {
    ParsedOptions parsed;
    if (!CliContext::ParseArgs("info", args, kOptions, parsed)) return kExitUsage;
    if (!parsed.operands.empty()) return CliContext::UsageError("info takes no arguments");
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    // Every camera-information register is read into the session first, because DecodeCameraInfo
    // works from the session's stored values. The first failed read ends the command with the
    // camera's status, and nothing is printed.
    for (int i = reg::kFirstCameraInfo; i < reg::kFirstCameraInfo + reg::kCameraInfoCount; ++i) {
        if (const Result<bool> read = context.Session().ReadRegister(i); read.Failed()) {
            return CliContext::CameraFailure(read.status);
        }
    }
    const CameraInfo info = DecodeCameraInfo(context.Session().Values());
    if (parsed.Has("--json")) {
        // The object starts with the settings format-version key and number. The four camera texts
        // go through JsonString, so quotes or control characters in them keep the JSON valid.
        std::printf("{\"%s\": %d, \"vendor\": %s, \"model\": %s, \"serial_number\": %s, \"version\": %s}\n",
                    std::string(kFormatVersionKey).c_str(), kSettingsFormatVersion, JsonString(info.vendorName).c_str(),
                    JsonString(info.modelName).c_str(), JsonString(info.serialNumber).c_str(),
                    JsonString(info.version).c_str());
        return kExitOk;
    }
    // The plain form prints the camera texts unescaped, with each label padded so the values line
    // up in one column.
    std::printf("Vendor:        %s\n", info.vendorName.c_str());
    std::printf("Model:         %s\n", info.modelName.c_str());
    std::printf("Serial number: %s\n", info.serialNumber.c_str());
    std::printf("Version:       %s\n", info.version.c_str());
    return kExitOk;
}

} // namespace sltx::cli
