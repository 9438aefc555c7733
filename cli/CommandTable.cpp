/*
 * Holds the fixed list of sltxctl commands and the lookup by name. Each entry pairs a command name
 * with its argument synopsis, a one-line summary, a longer help text and the function that runs
 * it. Commands() hands out the whole list in table order. FindCommand returns the entry whose name
 * matches exactly, or nullptr. Both return views of, or pointers into, one constexpr array, so the
 * results stay valid for the whole run and need no freeing.
 */
#include "cli/CommandTable.h"

#include <algorithm>
#include <array>

#include "cli/DefectsCommand.h"

namespace sltx::cli {
namespace {

// The type and size, 14 entries, are deduced from the initialiser; a new command needs only one
// more entry here. Names must stay distinct, because FindCommand returns the first match. The
// longer help texts end with a newline when present; info and help have an empty one. The numbers
// in them (65, 80, 0 to 70, 1 to 64) are exit codes and ranges that the handlers enforce; here
// they are only text, so they must be changed along with the handlers.
constexpr std::array kCommands = {
    CommandEntry{"send", "PAYLOAD", "send a raw message of 1 to 22 printable ASCII characters",
                 "PAYLOAD is sent as one message; the camera's acknowledgement is awaited. Characters outside\n"
                 "blank to '~', an empty payload or one over 22 characters are refused and nothing is sent.\n"
                 "A payload starting with '-' follows '--': sltxctl send -- -1.\n",
                 RunSend},
    CommandEntry{"query", "PAYLOAD", "send a raw message and print the six reply characters",
                 "PAYLOAD as for send; the six data characters of the camera's reply are printed.\n", RunQuery},
    CommandEntry{"read-all", "[-o FILE|-] [--format sl|json] [--json]",
                 "read every readable register; optionally save them",
                 "Prints every readable register (index, name, value), or the JSON form with --json.\n"
                 "  -o FILE          also save the values: FILE.sl as a data file, FILE.json in the JSON form;\n"
                 "                   '-' writes the file to standard output (then the listing is not printed)\n"
                 "  --format sl|json the form of '-' or of a FILE with another extension\n",
                 RunReadAll},
    CommandEntry{"write-all", "FILE|- [--format sl|json] [--verify] [--force]",
                 "load a .sl or .json file and write it to the camera",
                 "The whole file is checked first: a value outside its register's range ends the command\n"
                 "with 65 before anything is sent, unless --force is given.\n"
                 "  -                read the file from standard input; --format tells its form (default sl)\n"
                 "  --verify         read every written register back and list those that differ (35 Factory\n"
                 "                   Set goes out as 0 and is not compared: the camera clears it by itself)\n"
                 "  --force          send values outside their range as they are (for engineers)\n"
                 "A write that fails part-way names how many registers were written and the one that failed.\n",
                 RunWriteAll},
    CommandEntry{"show", "FILE|- [--format sl|json] [--json]",
                 "print a data file's values as read-all prints the camera's (offline)",
                 "Values outside their register's range are printed with a mark, and the exit status is 65.\n"
                 "  -                read standard input; --format tells its form (default sl)\n",
                 RunShow},
    CommandEntry{"convert", "IN OUT [--format sl|json] [--force]",
                 "convert between a .sl data file and its .json form (by extension)",
                 "IN or OUT may be '-' (standard input or output) with --format naming its form.\n"
                 "A value outside its register's range ends the command with 65 and nothing is written,\n"
                 "unless --force is given.\n",
                 RunConvert},
    CommandEntry{"diff", "A B [--json]",
                 "compare two register sets, each a .sl file, a .json file or the word camera",
                 "One line per register that differs: index, name, A's value, B's value; exit status 80\n"
                 "when any differs. '-' reads one of them from standard input (with --format).\n"
                 "  --json           the differences as a JSON document\n",
                 RunDiff},
    CommandEntry{"get", "REGISTER", "read one register (number 0 to 70, or its name)",
                 "REGISTER is a number 0 to 70 or a name as read-all lists it, in any case, with '-' or '_'\n"
                 "for the blanks (gain-level). A name several registers share is refused with their numbers.\n",
                 RunGet},
    CommandEntry{"set", "REGISTER VALUE [--force]", "write one register within its range",
                 "REGISTER as for get. Registers that the camera only reports (not written by write-all)\n"
                 "are refused unless --force is given.\n",
                 RunSet},
    CommandEntry{"info", "[--json]", "print vendor, model, serial number and version", "", RunInfo},
    CommandEntry{"defects", "[--detect [--timeout SECONDS]] [--json]",
                 "optionally run a white-spot detection, then list the defect coordinates",
                 "  --detect         run the camera's white-spot detection first\n"
                 "  --timeout S      give the detection S seconds (1 to 3600, default 60)\n"
                 "  --json           the coordinates as a JSON document\n",
                 RunDefects},
    CommandEntry{"ports", "[--json]",
                 "list the serial ports that are there (nothing is opened), their COM numbers and access",
                 "Columns: device, by-id name, driver, description, VID:PID, USB serial number, COM number,\n"
                 "and whether the current user may open it (from the node's mode and the user's groups).\n",
                 RunPorts},
    CommandEntry{"fleet", "INVENTORY status | backup DIR [--format json] | diff GOLDEN | apply GOLDEN [--verify]",
                 "every camera of an inventory (NAME DEVICE [BAUD] per line) at once, one line or, with --json, one "
                 "object per camera; -j N bounds how many at once (default all, at most 64)",
                 "INVENTORY holds one camera a line: NAME DEVICE [BAUD]. Commands: status (model, serial number,\n"
                 "version), backup DIR (NAME.sl or, with --format json, NAME.json per camera), diff GOLDEN\n"
                 "(each camera against a .sl or .json file), apply GOLDEN [--verify] (write-all on each).\n"
                 "  --json           one JSON object per camera\n"
                 "  -j N             at most N cameras at once (1 to 64)\n",
                 RunFleet},
    CommandEntry{"help", "[COMMAND]", "print this text, or the help of one command", "", RunHelp},
};

} // namespace

// Returns a span over the static array: no copy is made, and the entries keep their table order.
std::span<const CommandEntry> Commands() { return kCommands; }

// The match is exact and case-sensitive: "Read-All", an abbreviation such as "read" or an empty
// name all give nullptr.
const CommandEntry* FindCommand(std::string_view name) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [name](const CommandEntry& c) { return c.name == name; });
    // The pointer refers into the static table and is never owned by the caller.
    return it == kCommands.end() ? nullptr : &*it;
}

} // namespace sltx::cli
