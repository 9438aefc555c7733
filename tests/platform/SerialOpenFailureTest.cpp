// Why a local serial device did not open: the cause texts, the lock holder
// found from /proc/locks on a pseudo-terminal, the failure kinds of real
// opens, and the access rule of "sltxctl ports".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/PortAccess.h"
#include "platform/SerialDevice.h"
#include "platform/SerialOpenFailure.h"
#include "support/TempDir.h"

namespace sltx {
namespace {

using Kind = SerialOpenFailure::Kind;

// Builds a failure record field by field. The holder, name and group default to zero or empty, so
// a case only passes what its kind uses.
SerialOpenFailure Failure(Kind kind, int systemError, pid_t holder = 0, const std::string& holderName = {},
                          const std::string& group = {}) {
    SerialOpenFailure f;
    f.kind = kind;
    f.systemError = systemError;
    f.holder = holder;
    f.holderName = holderName;
    f.group = group;
    return f;
}

// Each text begins with the path, followed by the standard message for the error number where the
// kind has one. A Permission group of root is turned into dialout in the advice. A Busy cause
// names the program and the process only as far as they are known.
TEST(SerialOpenFailure, CauseNamesThePathTheReasonAndWhatToDo) {
    const struct {
        SerialOpenFailure failure;
        std::string cause;
    } cases[] = {
        {Failure(Kind::Missing, ENOENT),
         "/dev/ttyUSB0: No such file or directory. 'sltxctl ports' lists the serial ports that are there."},
        {Failure(Kind::Permission, EACCES, 0, "", "dialout"),
         "/dev/ttyUSB0: Permission denied. Only members of the group 'dialout' may use it: add the user with "
         "'sudo adduser $USER dialout', then log in again."},
        {Failure(Kind::Permission, EACCES, 0, "", "uucp"),
         "/dev/ttyUSB0: Permission denied. Only members of the group 'uucp' may use it: add the user with "
         "'sudo adduser $USER uucp', then log in again."},
        {Failure(Kind::Permission, EACCES, 0, "", "root"),
         "/dev/ttyUSB0: Permission denied. Only members of the group 'dialout' may use it: add the user with "
         "'sudo adduser $USER dialout', then log in again."},
        {Failure(Kind::Busy, EBUSY, 4242, "minicom"),
         "/dev/ttyUSB0: Device or resource busy; in use by another program (minicom, process 4242)."},
        {Failure(Kind::Busy, EBUSY, 4242, ""), "/dev/ttyUSB0: Device or resource busy; in use by another program (process 4242)."},
        {Failure(Kind::Busy, EBUSY), "/dev/ttyUSB0: Device or resource busy; in use by another program."},
        {Failure(Kind::NotTerminal, EISDIR), "/dev/ttyUSB0: a directory; not a serial port."},
        {Failure(Kind::NotTerminal, ENOTTY), "/dev/ttyUSB0: not a terminal device; not a serial port."},
        {Failure(Kind::NoHardware, 0),
         "/dev/ttyUSB0: no serial port hardware answers at this device node. 'sltxctl ports' lists the serial "
         "ports that are there."},
        {Failure(Kind::Other, EIO), "/dev/ttyUSB0: Input/output error."},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeSerialOpenFailure("/dev/ttyUSB0", c.failure), c.cause);
}

// Gives each test a fresh temporary directory. SetUp stops the test when the directory could not
// be made, so no case runs against a missing path.
class SerialOpenOnFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.Made());
        dir_ = temp_.Path().string();
    }
    sltx::test::TempDir temp_{"sltx-open-failure"};
    std::string dir_;
};

// A failed Open returns null and fills in both the kind and the finished cause text. A regular
// file and /dev/null exist but are not terminals, and a directory gets its own wording. An empty
// path is reported as missing.
TEST_F(SerialOpenOnFiles, RealOpensReportTheirKind) {
    const std::string file = dir_ + "/file";
    std::ofstream(file) << "x";
    const struct {
        std::string path;
        Kind kind;
        std::string cause;
    } cases[] = {
        {dir_ + "/absent", Kind::Missing,
         dir_ + "/absent: No such file or directory. 'sltxctl ports' lists the serial ports that are there."},
        {dir_, Kind::NotTerminal, dir_ + ": a directory; not a serial port."},
        {file, Kind::NotTerminal, file + ": not a terminal device; not a serial port."},
        {"/dev/null", Kind::NotTerminal, "/dev/null: not a terminal device; not a serial port."},
        {"", Kind::Missing, ": No such file or directory. 'sltxctl ports' lists the serial ports that are there."},
    };
    for (const auto& c : cases) {
        SerialOpenFailure failure;
        EXPECT_EQ(SerialDevice::Open(c.path, failure), nullptr) << c.path;
        EXPECT_EQ(failure.kind, c.kind) << c.path;
        EXPECT_EQ(failure.cause, c.cause);
    }
}

// A pseudo-terminal held with an flock, as a second program holds a port:
// the open fails as busy and names this process.
TEST(SerialOpenFailure, PortHeldByAnotherProgramNamesItsProcess) {
    // flock locks belong to an open file description. Opening the slave a second time by name
    // therefore makes this lock look like another program's hold, even to an Open in the same
    // process.
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    const int holder = ::open(name, O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(SerialLockHolder(name), ::getpid());

    SerialOpenFailure failure;
    EXPECT_EQ(SerialDevice::Open(name, failure), nullptr);
    EXPECT_EQ(failure.kind, Kind::Busy);
    EXPECT_EQ(failure.holder, ::getpid());
    // The holder is this test process, so the expected program name is read from /proc/self/comm.
    std::ifstream comm("/proc/self/comm");
    std::string self;
    std::getline(comm, self);
    EXPECT_EQ(failure.cause, std::string(name) + ": Device or resource busy; in use by another program (" + self +
                                 ", process " + std::to_string(::getpid()) + ").");

    ::flock(holder, LOCK_UN);
    // After unlocking, no holder is found. The same failure record is then reused, and a
    // successful Open sets its kind back to None.
    EXPECT_EQ(SerialLockHolder(name), 0);
    EXPECT_NE(SerialDevice::Open(name, failure), nullptr);
    EXPECT_EQ(failure.kind, Kind::None);
    ::close(holder);
    ::close(slave);
    ::close(master);
}

// The lock file is named LCK.. plus the last part of the node path and is looked up in the
// directory passed as the second argument. Its text is a process number after leading blanks.
TEST_F(SerialOpenOnFiles, UucpLockFileNamesALiveHolderOnly) {
    const std::string node = dir_ + "/ttyUSB7";
    std::ofstream(node) << "";
    std::ofstream(dir_ + "/LCK..ttyUSB7") << "      " << ::getpid() << "\n";
    EXPECT_EQ(SerialLockHolder(node, dir_), ::getpid());
    // std::ofstream truncates by default, so this replaces the earlier process number instead of
    // appending to it.
    std::ofstream(dir_ + "/LCK..ttyUSB7") << "  999999999\n";  // no such process: a stale lock
    EXPECT_EQ(SerialLockHolder(node, dir_), 0);
}

// When the user owns the node, only the owner bits count, even if the group bits would allow more.
// Otherwise the group bits apply when any listed group matches, and the others bits apply last.
// Both read and write must be granted, and user 0 passes whatever the mode.
TEST(PortAccess, OwnerGroupAndOthersBitsDecideAsTheKernelDoes) {
    constexpr uid_t kUser = 1000;
    constexpr uid_t kOther = 1001;
    constexpr gid_t kDialout = 20;
    constexpr gid_t kTty = 5;
    const struct {
        mode_t mode;
        uid_t owner;
        gid_t group;
        uid_t user;
        std::vector<gid_t> groups;
        bool allowed;
    } cases[] = {
        {0660, 0, kDialout, kUser, {kUser, kDialout}, true},   // a member of dialout
        {0660, 0, kDialout, kUser, {kUser}, false},            // not a member
        {0640, 0, kDialout, kUser, {kDialout}, false},         // the group may only read
        {0666, 0, kDialout, kUser, {kUser}, true},             // open to everyone
        {0620, kUser, kTty, kUser, {kUser}, true},             // the user's own terminal
        {0060, kUser, kDialout, kUser, {kDialout}, false},     // the owner's bits win over the group's
        {0600, kOther, kTty, kUser, {kTty}, false},
        {0000, kOther, kDialout, 0, {}, true},                 // root
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MayReadAndWrite(c.mode, c.owner, c.group, c.user, c.groups), c.allowed)
            << std::oct << c.mode << " owner " << std::dec << c.owner << " user " << c.user;
    }
    // known is false when the node cannot be examined. /dev/null is normally readable and writable
    // by everyone, so it is both known and allowed.
    EXPECT_FALSE(CurrentUserAccess("/nonexistent/ttyUSB0").known);
    const PortAccess null = CurrentUserAccess("/dev/null");
    EXPECT_TRUE(null.known);
    EXPECT_TRUE(null.allowed);
}

} // namespace
} // namespace sltx
