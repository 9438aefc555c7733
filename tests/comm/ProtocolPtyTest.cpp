// The camera protocol over a real pseudo-terminal against a scripted peer:
// the exact bytes the program sends, the retries, and the status it ends with.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "comm/CameraConnection.h"
#include "support/ScriptedPeer.h"
#include "support/TestTimeouts.h"

namespace {

using sltx::test::ScriptedPeer;

// The three single control bytes of the link protocol; every peer script and every expected
// transcript below is built from them and from frames.
const std::string kEnq = "\x05";
const std::string kAck = "\x06";
const std::string kNak = "\x15";

// Builds the expected transcript of repeated attempts, e.g. Times(kEnq, 4) for four enquiries; n
// of 0 or less gives an empty string.
std::string Times(const std::string& bytes, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += bytes;
    }
    return out;
}

// Each test gets a fresh peer and a connection that is already open on the peer's pseudo-terminal.
class ProtocolPty : public ::testing::Test {
protected:
    void SetUp() override {
        // If the peer already reports a failure, the test stops before anything is opened, so no
        // later mismatch is blamed on the protocol.
        ASSERT_EQ(peer.Failure(), "");
        // Scaled-down time-outs are set before the open, so that every exchange in the test,
        // retries included, runs on the short waits.
        comm.SetTimeouts(sltx::test::FastTimeouts());
        ASSERT_EQ(comm.OpenDevice(peer.SlavePath(), 115200).code, 0);
    }

    // Declared before comm, so the peer is built first and destroyed last; the connection is torn
    // down while its far end still exists.
    ScriptedPeer peer;
    CameraConnection comm;
};

TEST_F(ProtocolPty, WriteRegisterSendsEnquiryThenTheFrameAndTracesEveryBlock) {
    // The payload is mode 01, fixed byte FF, area 01, address 08 and value 10 as 0A, and its
    // checksum digits "13" match the codec test's 0x13.
    const std::string frame = ScriptedPeer::Frame("01FF01080A0000");
    ASSERT_EQ(frame.substr(frame.size() - 2), "13");
    // Each Expect names the bytes the peer must receive next and what it answers; calls chain in
    // script order.
    peer.Expect(kEnq, kAck).Expect(frame, kAck);
    peer.Start();
    std::string traced;
    // Every block the connection writes or reads reaches the callback with its direction; the
    // markers make block boundaries visible in one string.
    comm.SetTrace([&](bool sent, const uint8_t* bytes, size_t count) {
        traced += (sent ? ">" : "<") + std::string(reinterpret_cast<const char*>(bytes), count);
    });

    // The register arguments here produce exactly the payload in the frame built above.
    EXPECT_EQ(comm.WriteRegister(0x01, 0xFF, 0x01, 0x08, 0, 0xFF, 10).code, 0);
    // Finish returns everything the peer received, so extra or missing bytes fail the test.
    EXPECT_EQ(peer.Finish(), kEnq + frame);
    EXPECT_EQ(peer.Failure(), "");
    // Each control byte and the frame travel as separate blocks, in the order ENQ out, ACK in,
    // frame out, ACK in.
    EXPECT_EQ(traced, ">" + kEnq + "<" + kAck + ">" + frame + "<" + kAck);
}

TEST_F(ProtocolPty, ReadRegisterDecodesTheReplyAndAcknowledgesIt) {
    // The camera's ACK for the frame and its reply arrive together; the final Expect requires the
    // program to acknowledge the reply with an ACK of its own.
    peer.Expect(kEnq, kAck)
        .Expect(ScriptedPeer::Frame("01FF810A000000"), kAck + ScriptedPeer::Reply("123400"))
        .Expect(kAck);
    peer.Start();
    const sltx::Result<int32_t> read = comm.ReadRegister(0x01, 0xFF, 0x81, 0x0A, 0, 0x0FFF);
    EXPECT_EQ(read.Code(), 0);
    // 4660 is 0x1234, decoded from the reply data "123400" for this two-byte area 0x81.
    EXPECT_EQ(read.value, 4660);
    EXPECT_EQ(peer.Finish(), kEnq + ScriptedPeer::Frame("01FF810A000000") + kAck);
    EXPECT_EQ(peer.Failure(), "");
}

// 22 characters is the longest payload accepted; the empty payload is the shortest.
TEST_F(ProtocolPty, PayloadsUpToTwentyTwoCharactersAreFramed) {
    const std::string longest(22, 'A');
    const std::string emptyFrame = ScriptedPeer::Frame("");
    // An empty payload still goes out as STX, ETX and the checksum digits FA, the complement of
    // 0x02 + 0x03.
    EXPECT_EQ(emptyFrame, std::string("\x02\x03") + "FA");
    peer.Expect(kEnq, kAck).Expect(ScriptedPeer::Frame(longest), kAck);
    peer.Expect(kEnq, kAck).Expect(emptyFrame, kAck);
    peer.Start();
    EXPECT_EQ(comm.SendFrame(longest.c_str()).code, 0);
    EXPECT_EQ(comm.SendFrame("").code, 0);
    // 1 ENQ + 26 (STX, 22 characters, ETX, 2 digits) + 1 ENQ + 4 (STX, ETX, 2 digits) bytes in
    // total.
    EXPECT_EQ(peer.Finish().size(), 1 + 26 + 1 + 4u);
    EXPECT_EQ(peer.Failure(), "");
}

// The length is checked before any byte goes out: 23 characters give code 26 from both entry
// points, and the peer sees not even an ENQ.
TEST_F(ProtocolPty, TooLongPayloadFailsWithoutSendingAnything) {
    peer.Start();
    const std::string tooLong(23, 'A');
    EXPECT_EQ(comm.SendFrame(tooLong.c_str()).code, 26);
    const sltx::Result<std::string> reply = comm.SendAndReceive(tooLong.c_str());
    EXPECT_EQ(reply.Code(), 26);
    EXPECT_EQ(peer.Finish(), "");
}

// With enquiry attempts capped at four, four NAKs end the exchange with code 20, the
// unexpected-character status, and no frame is ever sent.
TEST_F(ProtocolPty, EnquiryRefusedFourTimesEndsWithUnexpectedCharacter) {
    for (int i = 0; i < 4; ++i) {
        peer.Expect(kEnq, kNak);
    }
    peer.Start();
    EXPECT_EQ(comm.SendFrame("01FF01080A0000").code, 20);
    EXPECT_EQ(peer.Finish(), Times(kEnq, 4));
    EXPECT_EQ(peer.Failure(), "");
}

// Once an ENQ is accepted, a refused frame is resent on its own; four refusals give code 20 with a
// single ENQ in the transcript.
TEST_F(ProtocolPty, RefusedFrameIsRepeatedWithoutANewEnquiry) {
    const std::string frame = ScriptedPeer::Frame("01FF01080A0000");
    peer.Expect(kEnq, kAck);
    for (int i = 0; i < 4; ++i) {
        peer.Expect(frame, kNak);
    }
    peer.Start();
    EXPECT_EQ(comm.SendFrame("01FF01080A0000").code, 20);
    EXPECT_EQ(peer.Finish(), kEnq + Times(frame, 4));
    EXPECT_EQ(peer.Failure(), "");
}

// The first ENQ is answered only after its time-out, so the ACK read for the
// second ENQ is the late one and the second ENQ's own ACK follows: at once, or
// a little later. Neither may pass for the frame's ACK: the camera refuses the
// frame, so the write fails; when it takes the frame on a later try, it succeeds.
TEST_F(ProtocolPty, LateAckOfAnUnansweredEnquiryIsNotTakenForTheFramesAck) {
    const std::string frame = ScriptedPeer::Frame("01FF01080A0000");
    constexpr int kSecondAckDelayMs = 60;   // half the scaled ACK wait
    struct Case {
        int secondAckDelayMs;
        int refusals;
        int32_t result;
    };
    // result holds the negated expected code: -20 is code 20, 0 is success. Only the last case
    // lets the camera accept the frame, on the second try.
    for (const Case& c : {Case{0, 4, -20}, Case{kSecondAckDelayMs, 4, -20}, Case{kSecondAckDelayMs, 1, 0}}) {
        SCOPED_TRACE(c.secondAckDelayMs);
        // A new peer and connection for each case, so a late byte from one case cannot leak into
        // the next.
        ScriptedPeer camera;
        CameraConnection pc;
        pc.SetTimeouts(sltx::test::FastTimeouts());
        ASSERT_EQ(pc.OpenDevice(camera.SlavePath(), 115200).code, 0);
        // The first ENQ gets no answer. The second is answered with one ACK at once and, after the
        // case's delay, a second ACK.
        camera.Expect(kEnq).Expect(kEnq, kAck).SayAfter(c.secondAckDelayMs, kAck);
        for (int i = 0; i < c.refusals; ++i) camera.Expect(frame, kNak);
        if (c.result == 0) camera.Expect(frame, kAck);
        camera.Start();
        EXPECT_EQ(-pc.SendFrame("01FF01080A0000").code, c.result);
        // Two ENQs either way; then two frames when the second try is accepted, or four when every
        // try is refused.
        EXPECT_EQ(camera.Finish(), Times(kEnq, 2) + Times(frame, c.result == 0 ? c.refusals + 1 : 4));
        EXPECT_EQ(camera.Failure(), "");
    }
}

// The camera answers the last frame try only after the program gave up: that
// late ACK must not meet the next exchange's ENQ, or the ENQ's own ACK would
// pass for the frame's ACK of a frame the camera refuses.
TEST_F(ProtocolPty, LateAckAfterAFailedExchangeDoesNotReachTheNextOne) {
    const std::string first = ScriptedPeer::Frame("01FF01080A0000");
    const std::string second = ScriptedPeer::Frame("01FF01080B0000");
    // 50 ms past the scaled frame-ACK wait, so the ACK arrives after the program has stopped
    // waiting for its last frame try.
    const int lateMs = static_cast<int>(sltx::test::FastTimeouts().ackAfterFrameMs) + 50;
    peer.Expect(kEnq, kAck);
    // Four frame tries with no answer, so the first exchange ends in a time-out.
    for (int i = 0; i < 4; ++i) peer.Expect(first);
    peer.SayAfter(lateMs, kAck).Expect(kEnq, kAck);
    for (int i = 0; i < 4; ++i) peer.Expect(second, kNak);
    peer.Start();
    // Code 5 is the time-out of the first exchange. Code 20 for the second shows that its frame
    // was judged on the camera's NAKs and that the stale ACK was never consumed as an answer.
    EXPECT_EQ(comm.SendFrame("01FF01080A0000").code, 5);
    EXPECT_EQ(comm.SendFrame("01FF01080B0000").code, 20);
    EXPECT_EQ(peer.Finish(), kEnq + Times(first, 4) + kEnq + Times(second, 4));
    EXPECT_EQ(peer.Failure(), "");
}

// An ENQ refused with NAK was answered: no late ACK can follow, and the frame
// goes out at once.
TEST_F(ProtocolPty, RefusedEnquiryIsFollowedByTheFrameAtOnce) {
    const std::string frame = ScriptedPeer::Frame("01FF01080A0000");
    peer.Expect(kEnq, kNak).Expect(kEnq, kAck).Expect(frame, kAck);
    peer.Start();
    // The whole write must finish within one ENQ-ACK wait, which shows the program did not sit out
    // that time-out after the NAK.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(comm.SendFrame("01FF01080A0000").code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(sltx::test::FastTimeouts().ackAfterEnqMs));
    EXPECT_EQ(peer.Finish(), Times(kEnq, 2) + frame);
}

TEST_F(ProtocolPty, FrameAcceptedOnTheThirdTrySucceeds) {
    const std::string frame = ScriptedPeer::Frame("00FF0100FF0000");
    // A NAK and then an unknown byte are both treated as refusals that call for a resend; the
    // third try is acknowledged.
    peer.Expect(kEnq, kAck).Expect(frame, kNak).Expect(frame, "?").Expect(frame, kAck);
    peer.Start();
    // The value -1 still gives the payload "00FF0100FF0000", as in the codec test, because only
    // its low byte is used.
    EXPECT_EQ(comm.WriteRegister(0x00, 0xFF, 0x01, 0x00, 0, 0xFF, -1).code, 0);
    EXPECT_EQ(peer.Finish(), kEnq + Times(frame, 3));
}

TEST_F(ProtocolPty, CorruptReplyDrawsANakAndTheRepetitionIsAccepted) {
    const std::string frame = ScriptedPeer::Frame("01FF9000000000");
    // The reply built with the extra argument fails the reply check, so the program answers NAK;
    // the camera then repeats a good reply, which gets the final ACK.
    peer.Expect(kEnq, kAck)
        .Expect(frame, kAck + ScriptedPeer::Reply("341200", 1))
        .Expect(kNak, ScriptedPeer::Reply("341200"))
        .Expect(kAck);
    peer.Start();
    const sltx::Result<int32_t> read = comm.ReadRegister(0x01, 0xFF, 0x90, 0x00, 0, 0xFFFF);
    EXPECT_EQ(read.Code(), 0);
    // 4660 is 0x1234, decoded from "341200" in area 0x90: the first data byte 34 ends up low and
    // 12 high.
    EXPECT_EQ(read.value, 4660);
    EXPECT_EQ(peer.Finish(), kEnq + frame + kNak + kAck);
    EXPECT_EQ(peer.Failure(), "");
}

TEST_F(ProtocolPty, FourCorruptRepliesEndEachMessageAttempt) {
    const std::string frame = ScriptedPeer::Frame("01FF9000000000");
    const std::string bad = ScriptedPeer::Reply("341200", 3);
    std::string expected;
    // Each message attempt sends ENQ and frame and rejects four bad replies with four NAKs. The
    // fourth NAK gets no new reply, and after four such attempts the call gives up.
    for (int message = 0; message < 4; ++message) {
        peer.Expect(kEnq, kAck).Expect(frame, kAck + bad);
        for (int i = 0; i < 3; ++i) {
            peer.Expect(kNak, bad);
        }
        peer.Expect(kNak);
        expected += kEnq + frame + Times(kNak, 4);
    }
    peer.Start();
    const sltx::Result<std::string> reply = comm.SendAndReceive("01FF9000000000");
    // The last rejection decides the status: 25 is the checksum mismatch. On failure the value is
    // empty.
    EXPECT_EQ(reply.Code(), 25);
    EXPECT_EQ(reply.value, "");
    EXPECT_EQ(peer.Finish(), expected);
    EXPECT_EQ(peer.Failure(), "");
}

TEST_F(ProtocolPty, ReplyRepeatedAfterTheFourthNakIsDroppedBeforeTheNextAttempt) {
    const std::string frame = ScriptedPeer::Frame("01FF9000000000");
    const std::string bad = ScriptedPeer::Reply("341200", 3);
    peer.Expect(kEnq, kAck).Expect(frame, kAck + bad);
    for (int i = 0; i < 3; ++i) {
        peer.Expect(kNak, bad);
    }
    // The camera repeats its reply after the fourth NAK as well.
    peer.Expect(kNak, bad);
    peer.Expect(kEnq, kAck).Expect(frame, kAck + ScriptedPeer::Reply("341200")).Expect(kAck);
    peer.Start();
    const sltx::Result<std::string> reply = comm.SendAndReceive("01FF9000000000");
    EXPECT_TRUE(reply.Ok());
    EXPECT_EQ(reply.value, "341200");
    EXPECT_EQ(peer.Finish(), kEnq + frame + Times(kNak, 4) + kEnq + frame + kAck);
    EXPECT_EQ(peer.Failure(), "");
}

TEST_F(ProtocolPty, NonHexReplyDataIsAcknowledgedButTheReadFails) {
    const std::string frame = ScriptedPeer::Frame("01FF810A000000");
    // The reply check does not test the data characters, so the frame is acknowledged; the G only
    // fails the decoding afterwards.
    peer.Expect(kEnq, kAck).Expect(frame, kAck + ScriptedPeer::Reply("12G400")).Expect(kAck);
    peer.Start();
    const sltx::Result<int32_t> read = comm.ReadRegister(0x01, 0xFF, 0x81, 0x0A, 0, 0x0FFF);
    // 24 is the invalid-character status, and the value stays 0.
    EXPECT_EQ(read.Code(), 24);
    EXPECT_EQ(read.value, 0);
    EXPECT_EQ(peer.Finish(), kEnq + frame + kAck);
}

TEST_F(ProtocolPty, BytesBeforeTheReplyStxAreDropped) {
    const std::string frame = ScriptedPeer::Frame("01FF810A000000");
    // A NAK, text, an ETX and an ACK all come before the real STX; the program skips them and
    // answers the reply alone.
    peer.Expect(kEnq, kAck).Expect(frame, kAck + kNak + "noise\x03\x06" + ScriptedPeer::Reply("12FF00")).Expect(kAck);
    peer.Start();
    // 65298 is 0xFF12: the first data byte 12 ends up low and FF high.
    const sltx::Result<int32_t> read = comm.ReadRegister(0x01, 0xFF, 0x81, 0x0A, 0, 0xFF);
    EXPECT_EQ(read.Code(), 0);
    EXPECT_EQ(read.value, 65298);   // a one-byte common register reads the whole reply word
    EXPECT_EQ(peer.Finish(), kEnq + frame + kAck);
}

// A peer that never answers costs exactly four ENQs and gives code 5.
TEST_F(ProtocolPty, SilentCameraTimesOutAfterFourEnquiries) {
    peer.Start();
    EXPECT_EQ(comm.SendFrame("01FF01080A0000").code, 5);
    EXPECT_EQ(peer.Finish(), Times(kEnq, 4));
}

// The frame is accepted but no reply ever starts, so each of the four message attempts ends on the
// reply-STX wait; the final status is 5.
TEST_F(ProtocolPty, CameraThatOnlyAcknowledgesIsAskedFourTimes) {
    const std::string frame = ScriptedPeer::Frame("01FF01080A0000");
    for (int i = 0; i < 4; ++i) {
        peer.Expect(kEnq, kAck).Expect(frame, kAck);
    }
    peer.Start();
    const sltx::Result<std::string> reply = comm.SendAndReceive("01FF01080A0000");
    EXPECT_EQ(reply.Code(), 5);
    EXPECT_EQ(peer.Finish(), Times(kEnq + frame, 4));
    EXPECT_EQ(peer.Failure(), "");
}

TEST_F(ProtocolPty, ShortReplyEndsTheMessageAttemptAfterItsByteTimeOut) {
    const std::string frame = ScriptedPeer::Frame("01FF810A000000");
    peer.Expect(kEnq, kAck)
        .Expect(frame, kAck + ScriptedPeer::Reply("123400").substr(0, 6))
        .Expect(kEnq, kAck)
        .Expect(frame, kAck + ScriptedPeer::Reply("123400"))
        .Expect(kAck);
    peer.Start();
    const sltx::Result<std::string> reply = comm.SendAndReceive("01FF810A000000");
    EXPECT_TRUE(reply.Ok());
    EXPECT_EQ(reply.value, "123400");
    EXPECT_EQ(peer.Finish(), kEnq + frame + kEnq + frame + kAck);
    EXPECT_EQ(peer.Failure(), "");
}

TEST_F(ProtocolPty, StaleBytesFromAnEarlierExchangeArePurged) {
    // A late reply of an earlier exchange is already waiting when the next one starts.
    peer.SayNow(kAck + ScriptedPeer::Reply("999999"));
    peer.Expect(kEnq, kAck).Expect(ScriptedPeer::Frame("01FF810A000000"), kAck + ScriptedPeer::Reply("123400"));
    peer.Expect(kAck);
    peer.Start();
    const sltx::Result<std::string> reply = comm.SendAndReceive("01FF810A000000");
    EXPECT_TRUE(reply.Ok());
    EXPECT_EQ(reply.value, "123400");
    // Exactly one ENQ in the transcript: the stale ACK did not stand in for the ENQ's answer.
    EXPECT_EQ(peer.Finish(), "\x05" + ScriptedPeer::Frame("01FF810A000000") + kAck);
    EXPECT_EQ(peer.Failure(), "");
}

} // namespace
