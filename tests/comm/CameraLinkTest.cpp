// The Camera Link channel with small test libraries: refused libraries, a
// board that does not open, and a library that returns early, over-reports
// counts or refuses writes.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <string>

#include "comm/CameraConnection.h"
#include "support/RecordingHostUi.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts the steady-clock gap to whole milliseconds, truncating, so 39.9 ms counts as 39; the
// steady clock keeps the timing checks below unaffected by wall-clock changes.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The steering calls of the fake library, looked up in the copy the channel loaded.
struct Fake {
    void (*reset)();
    void (*feed)(const char*, uint32_t, uint32_t);
    void (*overReport)(int);
    void (*refuseWrites)(int);
    // The counter getters are read after the channel has run, so the tests can assert how many
    // library calls a channel operation made.
    uint32_t (*readCalls)();
    uint32_t (*writeCalls)();
    uint32_t (*closeCalls)();
    uint32_t (*firstTimeout)();
    const char* (*written)();
};

// dlsym yields a void pointer, which is cast here to the exact function-pointer type taken from
// the matching Fake field.
template <typename Fn>
Fn Lookup(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

Fake BindFake() {
    // RTLD_NOLOAD returns a handle only if the library is already loaded, so this binds to the
    // copy the channel opened and not to a fresh copy with separate state; it must run after
    // OpenCameraLink.
    void* handle = dlopen(SLTX_CL_FAKE, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    return {Lookup<decltype(Fake::reset)>(handle, "clFakeReset"),
            Lookup<decltype(Fake::feed)>(handle, "clFakeFeed"),
            Lookup<decltype(Fake::overReport)>(handle, "clFakeSetOverReport"),
            Lookup<decltype(Fake::refuseWrites)>(handle, "clFakeSetRefuseWrites"),
            Lookup<decltype(Fake::readCalls)>(handle, "clFakeReadCalls"),
            Lookup<decltype(Fake::writeCalls)>(handle, "clFakeWriteCalls"),
            Lookup<decltype(Fake::closeCalls)>(handle, "clFakeCloseCalls"),
            Lookup<decltype(Fake::firstTimeout)>(handle, "clFakeFirstTimeout"),
            Lookup<decltype(Fake::written)>(handle, "clFakeWritten")};
}

TEST(CameraLink, UnusableLibrariesFailWithCodeFour) {
    sltx::test::RecordingHostUi host;
    // Four inputs: an empty name, a path that does not exist, a .dll name with nothing behind it,
    // and a library that does load. Each must give code 4 with boardNotOpened false, which
    // separates them from the board failure in the next test.
    for (const char* library : {"", "/nonexistent/libclser.so", "nosuchgrabber.dll", SLTX_CL_NO_CLOSE}) {
        CameraConnection comm;
        const CameraLinkOpenResult opened = comm.OpenCameraLink(library);
        EXPECT_EQ(opened.status.code, 4) << library;
        EXPECT_FALSE(opened.boardNotOpened) << library;
        EXPECT_FALSE(comm.IsCameraLinkOpen());
    }
    // None of the failed opens put up a message box.
    EXPECT_TRUE(host.boxes.empty());
}

TEST(CameraLink, BoardThatDoesNotOpenIsReportedAndLeavesTheChannelClosed) {
    sltx::test::RecordingHostUi host;
    CameraConnection comm;
    const CameraLinkOpenResult opened = comm.OpenCameraLink(SLTX_CL_INIT_FAILS);
    EXPECT_EQ(opened.status.code, 4);
    EXPECT_TRUE(opened.boardNotOpened);
    EXPECT_TRUE(host.boxes.empty());   // the desktop and sltxctl say so, not the connection
    // The general open check is false as well, not only the Camera Link one.
    EXPECT_FALSE(comm.IsOpen());
    uint8_t byte = 0;
    EXPECT_EQ(comm.WriteBytes(&byte, 1, 10).Code(), 3);   // nothing is open
}

TEST(CameraLink, DllNameFindsTheSharedObjectBesideIt) {
    const std::string so = SLTX_CL_FAKE;
    const size_t slash = so.rfind('/');
    // Example: for "/build/libfoo.so" the slash is at index 6, so substr(10, 16 - 6 - 7) gives
    // "foo", and the name tried is "/build/foo.dll"; the open succeeds only if that is mapped back
    // to lib<stem>.so in the same directory.
    const std::string stem = so.substr(slash + 4, so.size() - slash - 4 - 3);   // lib<stem>.so
    CameraConnection comm;
    EXPECT_TRUE(comm.OpenCameraLink(so.substr(0, slash + 1) + stem + ".dll").status.Ok());
    EXPECT_TRUE(comm.IsCameraLinkOpen());
}

class CameraLinkFake : public ::testing::Test {
protected:
    // Order matters: the open loads the fake, BindFake then finds it, and the reset comes before
    // any test step, because the exact call counts asserted below assume the fake starts each test
    // from a clean state.
    void SetUp() override {
        ASSERT_TRUE(comm.OpenCameraLink(SLTX_CL_FAKE).status.Ok());
        ASSERT_TRUE(comm.IsCameraLinkOpen());
        fake = BindFake();
        fake.reset();
    }
    CameraConnection comm;
    // Value-initialised to null pointers until SetUp binds them.
    Fake fake{};
};

TEST_F(CameraLinkFake, EarlyReturningLibraryIsAskedAgainUntilTheBytesCome) {
    fake.feed("abc", 3, 40);
    uint8_t buffer[4] = {};
    const auto start = Clock::now();
    const sltx::Result<int32_t> read = comm.ReadBytes(buffer, 3, 500);
    EXPECT_EQ(read.value, 3);
    // The lower bound sits 5 ms under the 40 passed to feed, so it shows the channel waited for
    // the late bytes.
    EXPECT_GE(MsSince(start), 35);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");
    EXPECT_EQ(fake.firstTimeout(), 500u);   // the per-byte figure is the whole call's time-out
    // Two or more read calls show that the channel asked again after the library returned early.
    EXPECT_GE(fake.readCalls(), 2u);
    EXPECT_EQ(read.Code(), 0);
}

TEST_F(CameraLinkFake, SilentLibraryIsWaitedOutWithoutSpinningAndStoresTimeOut) {
    uint8_t byte = 0;
    const auto start = Clock::now();
    const sltx::Result<int32_t> read = comm.ReadBytes(&byte, 1, 100);
    EXPECT_EQ(read.value, 0);
    EXPECT_GE(MsSince(start), 100);
    EXPECT_EQ(read.Code(), 5);
    // At most 60 calls in at least 100 ms averages no more than one call per 1.6 ms or so, which
    // excludes a busy loop.
    EXPECT_LE(fake.readCalls(), 60u);   // short sleeps between empty answers
}

TEST_F(CameraLinkFake, ReportedCountsAreClampedToTheRequest) {
    fake.overReport(1);
    fake.feed("abcdef", 6, 0);
    uint8_t buffer[8] = {};
    // The buffer holds 8 bytes but only 2 are requested; the result must be 2 and only "ab" is
    // copied, even though the library reports more.
    EXPECT_EQ(comm.ReadBytes(buffer, 2, 50).value, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "ab");
}

TEST_F(CameraLinkFake, RefusedWriteIsOneLibraryCallWithItsCountAndTimeOut) {
    const uint8_t bytes[] = {0x05};
    // A normal write first, to show that one accepted byte costs exactly one library call.
    EXPECT_EQ(comm.WriteBytes(bytes, 1, 20).value, 1);
    EXPECT_STREQ(fake.written(), "\x05");
    EXPECT_EQ(fake.writeCalls(), 1u);
    fake.refuseWrites(1);
    const auto start = Clock::now();
    const sltx::Result<int32_t> refused = comm.WriteBytes(bytes, 1, 200);
    EXPECT_EQ(refused.value, 0);
    // The library has answered: no polling of it for the rest of the time-out.
    EXPECT_EQ(fake.writeCalls(), 2u);
    // Well under the 200 ms time-out, so the call returned as soon as the library refused.
    EXPECT_LT(MsSince(start), 100);
    EXPECT_EQ(refused.Code(), 5);
}

TEST_F(CameraLinkFake, PurgeDrainsPendingInputAndSucceeds) {
    fake.feed("stale", 5, 0);
    EXPECT_TRUE(comm.Purge(sltx::proto::kPurgeBoth).Ok());
    uint8_t byte = 0;
    // Reading nothing within 10 ms shows that the purge discarded the five fed bytes.
    EXPECT_EQ(comm.ReadBytes(&byte, 1, 10).value, 0);
    // A silent camera on this channel reports a time-out, not a missing COM port.
    comm.SetTimeouts([] {
        sltx::ProtocolTimeouts t;
        t.ackAfterEnqMs = 10;
        return t;
    }());
    EXPECT_EQ(comm.SendFrame("00").code, 5);
}

TEST_F(CameraLinkFake, CloseTwiceClosesTheChannelOnce) {
    comm.Close();
    comm.Close();
    EXPECT_EQ(fake.closeCalls(), 1u);
    EXPECT_FALSE(comm.IsCameraLinkOpen());
}

TEST_F(CameraLinkFake, TwoConnectionsShareTheLoadedLibraryAndCloseTheirOwnPorts) {
    CameraConnection second;
    ASSERT_TRUE(second.OpenCameraLink(SLTX_CL_FAKE).status.Ok());
    second.Close();
    // The count is 1 because the fake was reset before the second connection opened; only the
    // second connection's close is counted.
    EXPECT_EQ(fake.closeCalls(), 1u);
    EXPECT_TRUE(comm.IsCameraLinkOpen());   // the first port stays open
    // A purge on the first connection still succeeds, so its port was not closed by the second's
    // close.
    EXPECT_TRUE(comm.Purge(sltx::proto::kPurgeRxClear).Ok());
}

} // namespace
