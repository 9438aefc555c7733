#pragma once
// Asks a serial driver to pass received bytes on at once instead of holding
// them (ASYNC_LOW_LATENCY; an FTDI adapter then uses a 1 ms latency timer
// instead of 16 ms), and puts the driver's flags back at close. Drivers
// that do not know the request (pseudo-terminals, many adapters) refuse it;
// the refusal is ignored and nothing is put back.
//
// The driver is reached through a small seam so that the decision can be
// tested without hardware; ForDescriptor() gives the TIOCGSERIAL /
// TIOCSSERIAL one.

#include <functional>

namespace sltx {

class LowLatencyMode {
public:
    struct Driver {
        std::function<bool(int& flags)> getFlags;   // false: the driver refuses
        std::function<bool(int flags)> setFlags;    // false: the driver refuses
    };

    // The serial-driver flags of an open tty.
    static Driver ForDescriptor(int fd);
    // The flag bit asked for.
    static int Flag();

    // Turns the flag on unless it is on already or the driver refuses.
    void Apply(const Driver& driver);
    // Turns the flag off again when Apply turned it on; other flags stay as
    // they are now.
    void Restore(const Driver& driver);
    // Apply turned the flag on and Restore has not run yet.
    bool Applied() const { return m_applied; }

private:
    bool m_applied = false;
};

} // namespace sltx
