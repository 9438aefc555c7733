#pragma once
// Whether the current user may open a serial device node for reading and
// writing, judged from the node's owner, group and mode and the user's ids
// and groups. Nothing is opened.

#include <sys/types.h>

#include <string>
#include <vector>

namespace sltx {

struct PortAccess {
    bool known = false;    // the node could be looked at
    bool allowed = false;
    std::string group;     // the node's group name (or number), to join when not allowed
};

// The rule itself: root may; else the owner's, the group's or the others'
// read and write bits decide, in that order, as the kernel checks them.
bool MayReadAndWrite(mode_t mode, uid_t owner, gid_t group, uid_t user, const std::vector<gid_t>& groups);

// For the current effective user and its supplementary groups.
PortAccess CurrentUserAccess(const std::string& node);

} // namespace sltx
