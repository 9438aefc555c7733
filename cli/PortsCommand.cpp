// ports [--json]: the serial ports that are really there, from sysfs and the
// udev names, without opening any device; with the USB ids and serial number
// a udev rule needs, the COM number each is reached by, and whether the
// current user may open it.
#include <array>
#include <cstdio>
#include <string>

#include "cli/CommandTable.h"
#include "cli/JsonText.h"
#include "comm/PortMapping.h"
#include "platform/PortAccess.h"
#include "platform/SerialPortDiscovery.h"

namespace sltx::cli {
namespace {

constexpr const char* kNone = "-";
constexpr std::array kOptions = {AcceptedOption{"--json", false}};

std::string OrNone(const std::string& text) { return text.empty() ? kNone : text; }

std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

std::string UsbIds(const SerialPortInfo& port) {
    return port.vendorId.empty() || port.productId.empty() ? std::string() : port.vendorId + ":" + port.productId;
}

// The node as the dev root holds it (moved for fixture trees).
std::string NodePath(const SerialPortInfo& port, const SysfsRoots& roots) { return roots.dev + "/" + port.name; }

// "yes", "no (group dialout)", or "-" when the node cannot be looked at.
std::string AccessText(const PortAccess& access) {
    if (!access.known) return kNone;
    return access.allowed ? "yes" : "no (group " + access.group + ")";
}

} // namespace

int RunPorts(CliContext& /*context*/, const Arguments& args) {
    ParsedOptions parsed;
    if (!CliContext::ParseArgs("ports", args, kOptions, parsed)) return kExitUsage;
    if (!parsed.operands.empty()) {
        return CliContext::UsageError("ports takes only --json, not '" + parsed.operands[0] + "'");
    }
    const SysfsRoots roots = SysfsRoots::FromEnvironment();
    const auto ports = SerialPortDiscovery::List(roots);
    if (parsed.Has("--json")) {
        std::printf("[");
        const char* separator = "\n";
        for (const SerialPortInfo& port : ports) {
            const int32_t com = ComPortFor(port, roots);
            const PortAccess access = CurrentUserAccess(NodePath(port, roots));
            std::printf("%s  {\"device\": %s, \"by_id\": %s, \"driver\": %s, \"description\": %s, \"usb_id\": %s, "
                        "\"serial\": %s, \"com\": %s, \"may_open\": %s, \"group\": %s}",
                        separator, JsonString(port.device).c_str(), JsonOrNull(port.byId).c_str(),
                        JsonOrNull(port.driver).c_str(), JsonOrNull(port.description).c_str(),
                        JsonOrNull(UsbIds(port)).c_str(), JsonOrNull(port.serial).c_str(),
                        com > 0 ? std::to_string(com).c_str() : "null",
                        access.known ? (access.allowed ? "true" : "false") : "null",
                        JsonOrNull(access.group).c_str());
            separator = ",\n";
        }
        std::printf("%s]\n", ports.empty() ? "" : "\n");
        return kExitOk;
    }
    for (const SerialPortInfo& port : ports) {
        const int32_t com = ComPortFor(port, roots);
        std::printf("%s  %s  %s  \"%s\"  %s  %s  %s  may open: %s\n", port.device.c_str(), OrNone(port.byId).c_str(),
                    OrNone(port.driver).c_str(), port.description.c_str(), OrNone(UsbIds(port)).c_str(),
                    OrNone(port.serial).c_str(), com > 0 ? ("COM" + std::to_string(com)).c_str() : kNone,
                    AccessText(CurrentUserAccess(NodePath(port, roots))).c_str());
    }
    return kExitOk;
}

} // namespace sltx::cli
