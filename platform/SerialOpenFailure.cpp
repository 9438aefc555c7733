/*
 * Turns the failing step of opening a local serial port into a one-line explanation a user can act
 * on. ExplainSerialOpenFailure fills the record and then looks up extra facts. For a permission
 * failure it finds the group that owns the node; for a busy one it finds the lock holder and its
 * command name. DescribeSerialOpenFailure then composes the cause from the record.
 * SerialLockHolder asks /proc/locks first and falls back to a UUCP lock file, so a port held
 * through flock and one held by the lock-file convention can both be named.
 */
#include "platform/SerialOpenFailure.h"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sltx {
namespace {

constexpr const char* kProcLocks = "/proc/locks";
constexpr const char* kLockFilePrefix = "LCK..";
constexpr const char* kSerialGroup = "dialout";
constexpr const char* kPortsHint = "'sltxctl ports' lists the serial ports that are there.";

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CommandName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Signal 0 only checks the process. Success or EPERM (the process exists but belongs to another
// user) both count as alive. Ids of zero or below, such as an unparsed lock file, never do.
bool Alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; waiters ("1: -> FLOCK ...") hold nothing.
pid_t HolderFromProcLocks(const struct stat& node) {
    std::ifstream in(kProcLocks);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, type, mode, access, where;
        long pid = 0;
        if (!(fields >> id >> type) || type == "->") continue;
        if (!(fields >> mode >> access >> pid >> where)) continue;
        unsigned long major = 0, minor = 0, inode = 0;
        char colon1 = 0, colon2 = 0;
        std::istringstream w(where);
        // Major and minor are hex and the inode is decimal. For example, "00:05:87" gives major 0,
        // minor 5 and inode 87, which must equal the parts of the stat result's st_dev and its
        // st_ino.
        w >> std::hex >> major >> colon1 >> minor >> colon2 >> std::dec >> inode;
        if (w.fail() || colon1 != ':' || colon2 != ':') continue;
        if (major == ::major(node.st_dev) && minor == ::minor(node.st_dev) && inode == node.st_ino && pid > 0) {
            return static_cast<pid_t>(pid);
        }
    }
    return 0;
}

// UUCP lock files hold the process id as ten ASCII digits, or as a binary int in old ones.
pid_t HolderFromLockFile(const std::string& path, const std::string& lockDirectory) {
    std::ifstream in(lockDirectory + "/" + kLockFilePrefix + BaseName(path), std::ios::binary);
    if (!in) return 0;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    long pid = 0;
    // Exactly four bytes are read as a binary int in host byte order. Any other length is parsed
    // as decimal text, and text that does not parse leaves 0.
    if (text.size() == sizeof(int32_t)) {
        int32_t binary = 0;
        std::memcpy(&binary, text.data(), sizeof binary);
        pid = binary;
    } else {
        std::istringstream(text) >> pid;
    }
    // A lock file left by a process that has gone names nobody.
    return Alive(static_cast<pid_t>(pid)) ? static_cast<pid_t>(pid) : 0;
}

} // namespace

pid_t SerialLockHolder(const std::string& path, const std::string& lockDirectory) {
    struct stat node {};
    // When the node cannot be stat'ed there is nothing to match in /proc/locks, so only the lock
    // file is consulted. A holder found in /proc/locks is returned without the liveness check the
    // lock file gets.
    if (::stat(path.c_str(), &node) == 0) {
        if (const pid_t pid = HolderFromProcLocks(node); pid > 0) return pid;
    }
    return HolderFromLockFile(path, lockDirectory);
}

std::string DescribeSerialOpenFailure(const std::string& path, const SerialOpenFailure& f) {
    // A systemError of 0 leaves reason empty, and each case then falls back to the errno text that
    // fits its kind.
    const std::string reason = f.systemError != 0 ? std::string(std::strerror(f.systemError)) : std::string();
    switch (f.kind) {
    case SerialOpenFailure::Kind::None:
        return {};
    case SerialOpenFailure::Kind::Missing:
        return path + ": " + (reason.empty() ? std::strerror(ENOENT) : reason) + ". " + kPortsHint;
    case SerialOpenFailure::Kind::Permission: {
        // An empty group name or root is replaced by dialout in the advice.
        const std::string group = f.group.empty() || f.group == "root" ? kSerialGroup : f.group;
        return path + ": " + (reason.empty() ? std::strerror(EACCES) : reason) + ". Only members of the group '" +
               group + "' may use it: add the user with 'sudo adduser $USER " + group + "', then log in again.";
    }
    case SerialOpenFailure::Kind::Busy: {
        std::string who;
        // With holder 1234 and no command name the suffix is " (process 1234)". With a name N it
        // is " (N, process 1234)". Holder 0 adds nothing.
        if (f.holder > 0) {
            who = " (" + (f.holderName.empty() ? std::string() : f.holderName + ", ") + "process " +
                  std::to_string(f.holder) + ")";
        }
        return path + ": " + (reason.empty() ? std::strerror(EBUSY) : reason) + "; in use by another program" + who +
               ".";
    }
    case SerialOpenFailure::Kind::NotTerminal:
        // Only EISDIR is told apart; every other error of this kind reads as not a terminal
        // device.
        return path + ": " + (f.systemError == EISDIR ? "a directory" : "not a terminal device") +
               "; not a serial port.";
    case SerialOpenFailure::Kind::NoHardware:
        return path + ": no serial port hardware answers at this device node. " + kPortsHint;
    case SerialOpenFailure::Kind::Other:
        break;
    }
    // Other, and any kind value outside the switch, ends here with the system's reason or a
    // generic text.
    return path + ": " + (reason.empty() ? "cannot be opened" : reason) + ".";
}

SerialOpenFailure ExplainSerialOpenFailure(const std::string& path, SerialOpenFailure::Kind kind, int systemError) {
    SerialOpenFailure f;
    f.kind = kind;
    f.systemError = systemError;
    struct stat node {};
    // The group is looked up only for Permission and only when the node can be stat'ed. An unknown
    // gid leaves group empty, which the description then turns into dialout.
    if (kind == SerialOpenFailure::Kind::Permission && ::stat(path.c_str(), &node) == 0) {
        if (const struct group* g = ::getgrgid(node.st_gid); g != nullptr) f.group = g->gr_name;
    }
    if (kind == SerialOpenFailure::Kind::Busy) {
        f.holder = SerialLockHolder(path);
        if (f.holder > 0) f.holderName = CommandName(f.holder);
    }
    // The cause is composed last so that it includes the group and holder just filled in.
    f.cause = DescribeSerialOpenFailure(path, f);
    return f;
}

} // namespace sltx
