#include "cli/CommandTable.h"

#include <algorithm>
#include <array>

#include "cli/DefectsCommand.h"

namespace sltx::cli {
namespace {

constexpr std::array kCommands = {
    CommandEntry{"send", "PAYLOAD", "send a raw message (up to 22 characters)", RunSend},
    CommandEntry{"query", "PAYLOAD", "send a raw message and print the six reply characters", RunQuery},
    CommandEntry{"read-all", "[-o FILE.sl] [--json]", "read every readable register; optionally save them",
                 RunReadAll},
    CommandEntry{"write-all", "FILE.sl [--verify]",
                 "load a data file and write it to the camera; --verify reads every written register back and "
                 "lists those that differ (35 Factory Set goes out as 0 and is not compared: the camera clears "
                 "it by itself)",
                 RunWriteAll},
    CommandEntry{"show", "FILE.sl [--json]", "print a data file's values as read-all prints the camera's (offline)",
                 RunShow},
    CommandEntry{"convert", "IN OUT", "convert between a .sl data file and its .json form (by extension)", RunConvert},
    CommandEntry{"diff", "A B",
                 "compare two register sets, each a .sl file, a .json file or the word camera; one line per "
                 "register that differs: index, name, A's value, B's value",
                 RunDiff},
    CommandEntry{"get", "INDEX", "read one register (index 0 to 70)", RunGet},
    CommandEntry{"set", "INDEX VALUE", "write one register within its range", RunSet},
    CommandEntry{"info", "", "print vendor, model, serial number and version", RunInfo},
    CommandEntry{"defects", "[--detect [--timeout SECONDS]]",
                 "optionally run a white-spot detection, then list the defect coordinates", RunDefects},
    CommandEntry{"ports", "[--json]", "list the serial ports that are there (nothing is opened) and their COM numbers",
                 RunPorts},
    CommandEntry{"fleet", "INVENTORY status | backup DIR [--format json] | diff GOLDEN | apply GOLDEN [--verify]",
                 "every camera of an inventory (NAME DEVICE [BAUD] per line) at once, one line or, with --json, one "
                 "object per camera; -j N bounds how many at once (default all, at most 64)",
                 RunFleet},
};

} // namespace

std::span<const CommandEntry> Commands() { return kCommands; }

const CommandEntry* FindCommand(std::string_view name) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [name](const CommandEntry& c) { return c.name == name; });
    return it == kCommands.end() ? nullptr : &*it;
}

} // namespace sltx::cli
