// The low-latency request through the driver seam: asked for only when off,
// refusals ignored, and at close only the flag this program turned on is
// turned off again.

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <vector>

#include "platform/LowLatencyMode.h"
#include "platform/SerialDevice.h"

namespace {

using sltx::LowLatencyMode;

constexpr int kOtherFlag = 0x0040;   // any flag the program does not touch

// A driver that holds a flag word and records what was written to it.
struct FakeDriver {
    bool knowsRequest = true;   // false: both calls refused (pseudo-terminal)
    bool refusesSet = false;    // reads the flags but refuses changes (no permission)
    int flags = 0;
    std::vector<int> written;

    LowLatencyMode::Driver Seam() {
        return {[this](int& out) {
                    if (!knowsRequest) return false;
                    out = flags;
                    return true;
                },
                [this](int in) {
                    if (!knowsRequest || refusesSet) return false;
                    written.push_back(in);
                    flags = in;
                    return true;
                }};
    }
};

TEST(LowLatencyMode, AsksOnlyWhenNeededAndPutsBackOnlyWhatItChanged) {
    const int low = LowLatencyMode::Flag();
    struct Case {
        const char* what;
        bool knowsRequest;
        bool refusesSet;
        int flagsBefore;
        std::vector<int> writtenByApply;
        bool applied;
    };
    const Case cases[] = {
        {"driver takes it", true, false, kOtherFlag, {kOtherFlag | low}, true},
        {"already on", true, false, kOtherFlag | low, {}, false},
        {"driver without the request", false, false, 0, {}, false},
        {"change refused", true, true, kOtherFlag, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDriver driver{c.knowsRequest, c.refusesSet, c.flagsBefore, {}};
        LowLatencyMode mode;
        mode.Apply(driver.Seam());
        EXPECT_EQ(driver.written, c.writtenByApply);
        EXPECT_EQ(mode.Applied(), c.applied);
        driver.written.clear();
        mode.Restore(driver.Seam());
        EXPECT_EQ(driver.flags, c.flagsBefore);
        if (c.applied) {
            EXPECT_EQ(driver.written, std::vector<int>{kOtherFlag});
        } else {
            EXPECT_TRUE(driver.written.empty());
        }
        EXPECT_FALSE(mode.Applied());
        mode.Restore(driver.Seam());   // a second close changes nothing
        EXPECT_EQ(driver.written.size(), c.applied ? 1u : 0u);
    }
}

TEST(LowLatencyMode, RestoreKeepsFlagsChangedMeanwhile) {
    const int low = LowLatencyMode::Flag();
    FakeDriver driver;
    LowLatencyMode mode;
    mode.Apply(driver.Seam());
    driver.flags |= kOtherFlag;   // someone (setserial) changed another flag while the port was open
    mode.Restore(driver.Seam());
    EXPECT_EQ(driver.flags, kOtherFlag);
    EXPECT_EQ(driver.flags & low, 0);
}

TEST(LowLatencyMode, PseudoTerminalRefusalDoesNotStopTheOpen) {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    close(slave);
    sltx::SerialDevice::OpenError error = sltx::SerialDevice::OpenError::CannotOpen;
    auto device = sltx::SerialDevice::Open(name, &error);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(error, sltx::SerialDevice::OpenError::None);
    EXPECT_FALSE(device->LowLatency());
    EXPECT_TRUE(device->Configure({9600, 8, 0, 0}));
    device.reset();
    close(master);
}

} // namespace
