#pragma once
// Why a local serial device did not open, in words a technician can act on:
// the path, the system's reason and, where one helps, what to do about it.

#include <string>
#include <sys/types.h>

namespace sltx {

struct SerialOpenFailure {
    enum class Kind {
        None,
        Missing,      // no such node
        Permission,   // the node's mode and the user's groups keep it closed
        Busy,         // another program holds it (TIOCEXCL or a lock)
        NotTerminal,  // a directory, /dev/null, a file: not a serial port
        NoHardware,   // a /dev/ttyS node without a UART behind it
        Other,
    };
    Kind kind = Kind::None;
    int systemError = 0;       // errno of the failing step, 0 when none
    pid_t holder = 0;          // process holding the port, when a lock tells it
    std::string holderName;    // its command name, when /proc tells it
    std::string group;         // group owning the node (Permission)
    std::string cause;         // the whole explanation, one line
};

// Composes the cause line from the other fields; path as the user gave it.
std::string DescribeSerialOpenFailure(const std::string& path, const SerialOpenFailure& failure);

// The failure of a kind with the node's group (Permission) or the lock
// holder (Busy) looked up, and its cause composed.
SerialOpenFailure ExplainSerialOpenFailure(const std::string& path, SerialOpenFailure::Kind kind, int systemError);

// The process holding an flock or a POSIX lock on the node at path, from
// /proc/locks, else from a UUCP lock file LCK..NAME in lockDirectory; 0 when
// neither tells (or the process is gone).
pid_t SerialLockHolder(const std::string& path, const std::string& lockDirectory = "/var/lock");

} // namespace sltx
