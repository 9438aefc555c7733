/*
 * Decides read-and-write access to a device node from stat data and the process's effective ids,
 * and finds the node's group name so it can be offered as the group to join.
 */
#include "platform/PortAccess.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace sltx {
namespace {

constexpr uid_t kRoot = 0;

} // namespace

bool MayReadAndWrite(mode_t mode, uid_t owner, gid_t group, uid_t user, const std::vector<gid_t>& groups) {
    if (user == kRoot) return true;
    // Only the first class that matches decides. An owner with mode 0066 is refused even though
    // the group and other bits would allow access.
    if (user == owner) return (mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
    if (std::find(groups.begin(), groups.end(), group) != groups.end()) {
        return (mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    }
    return (mode & (S_IROTH | S_IWOTH)) == (S_IROTH | S_IWOTH);
}

PortAccess CurrentUserAccess(const std::string& node) {
    PortAccess access;
    struct stat st {};
    if (::stat(node.c_str(), &st) != 0) return access;
    access.known = true;
    // The first call only counts the supplementary groups. The second call may return fewer, so
    // the vector is shrunk to what it reports, and a failure (-1) leaves it empty.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(std::max(count, 0)));
    if (count > 0) groups.resize(static_cast<size_t>(std::max(::getgroups(count, groups.data()), 0)));
    // The effective group is added because the supplementary list need not contain it.
    groups.push_back(::getegid());
    access.allowed = MayReadAndWrite(st.st_mode, st.st_uid, st.st_gid, ::geteuid(), groups);
    const struct group* g = ::getgrgid(st.st_gid);
    // A gid missing from the group database is shown as its number.
    access.group = g != nullptr ? g->gr_name : std::to_string(st.st_gid);
    return access;
}

} // namespace sltx
