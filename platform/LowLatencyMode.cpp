/*
 * Switches a serial port's ASYNC_LOW_LATENCY flag on and back off. Driver holds a pair of get and
 * set functions, so any flag store can stand in for the descriptor's TIOCGSERIAL and TIOCSSERIAL.
 * Apply sets the flag only when it was clear and records that it did so in m_applied. Restore
 * clears the flag only after such an Apply.
 */
#include "platform/LowLatencyMode.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace sltx {

LowLatencyMode::Driver LowLatencyMode::ForDescriptor(int fd) {
    Driver driver;
    driver.getFlags = [fd](int& flags) {
        serial_struct info{};
        if (ioctl(fd, TIOCGSERIAL, &info) != 0) {
            return false;
        }
        flags = info.flags;
        return true;
    };
    // The whole structure goes back as the driver reported it, only the flags
    // changed: an unprivileged user may change the user flags only.
    driver.setFlags = [fd](int flags) {
        serial_struct info{};
        if (ioctl(fd, TIOCGSERIAL, &info) != 0) {
            return false;
        }
        info.flags = flags;
        return ioctl(fd, TIOCSSERIAL, &info) == 0;
    };
    return driver;
}

int LowLatencyMode::Flag() { return static_cast<int>(ASYNC_LOW_LATENCY); }

void LowLatencyMode::Apply(const Driver& driver) {
    m_applied = false;
    int flags = 0;
    // A flag that is already set is left alone and m_applied stays false, so Restore will not
    // clear a setting the port already had.
    if (!driver.getFlags || !driver.getFlags(flags) || (flags & Flag()) != 0) {
        return;
    }
    m_applied = driver.setFlags && driver.setFlags(flags | Flag());
}

void LowLatencyMode::Restore(const Driver& driver) {
    if (!m_applied) {
        return;
    }
    // m_applied is reset before the attempt, so a clear that fails is not tried again by a second
    // Restore.
    m_applied = false;
    int flags = 0;
    if (driver.getFlags && driver.getFlags(flags) && (flags & Flag()) != 0 && driver.setFlags) {
        driver.setFlags(flags & ~Flag());
    }
}

} // namespace sltx
