// ports [--json]: the serial ports that are really there, from sysfs and the
// udev names, without opening any device; with the COM number each is
// reached by.
#include <cstdio>
#include <string>

#include "cli/CommandTable.h"
#include "cli/JsonText.h"
#include "comm/PortMapping.h"
#include "platform/SerialPortDiscovery.h"

namespace sltx::cli {
namespace {

constexpr const char* kNone = "-";

std::string OrNone(const std::string& text) { return text.empty() ? kNone : text; }

std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

} // namespace

int RunPorts(CliContext& /*context*/, const Arguments& args) {
    bool json = false;
    for (const std::string& arg : args) {
        if (arg != "--json") return CliContext::UsageError("ports takes only --json, not '" + arg + "'");
        json = true;
    }
    const SysfsRoots roots = SysfsRoots::FromEnvironment();
    const auto ports = SerialPortDiscovery::List(roots);
    if (json) {
        std::printf("[");
        const char* separator = "\n";
        for (const SerialPortInfo& port : ports) {
            const int32_t com = ComPortFor(port, roots);
            std::printf("%s  {\"device\": %s, \"by_id\": %s, \"driver\": %s, \"description\": %s, \"com\": %s}",
                        separator, JsonString(port.device).c_str(), JsonOrNull(port.byId).c_str(),
                        JsonOrNull(port.driver).c_str(), JsonOrNull(port.description).c_str(),
                        com > 0 ? std::to_string(com).c_str() : "null");
            separator = ",\n";
        }
        std::printf("%s]\n", ports.empty() ? "" : "\n");
        return kExitOk;
    }
    for (const SerialPortInfo& port : ports) {
        const int32_t com = ComPortFor(port, roots);
        std::printf("%s  %s  %s  \"%s\"  %s\n", port.device.c_str(), OrNone(port.byId).c_str(),
                    OrNone(port.driver).c_str(), port.description.c_str(),
                    com > 0 ? ("COM" + std::to_string(com)).c_str() : kNone);
    }
    return kExitOk;
}

} // namespace sltx::cli
