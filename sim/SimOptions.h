#pragma once
// Behaviour and fault options of the camera simulator, shared by sltx-camsim
// (command line), libclsersim.so (environment variable SLTX_CAMSIM) and the
// test fixture.

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace sltx::sim {

// Detection result values the camera reports in common register 4D.
inline constexpr uint32_t kDetectFinished = 0;
inline constexpr uint32_t kDetectRunning = 1;
inline constexpr uint32_t kDetectOverflow = 2;
inline constexpr uint32_t kDetectError = 7;

// The defect table holds at most this many entries; a table this full has no end mark.
inline constexpr int kMaxDefects = 128;

// "never" for stopAfter.
inline constexpr int kNeverStop = -1;

// Chaos defaults: the share of enquiries and frames that draw a fault, and the
// reader's time-out the chaos pauses are set against (the camera's ACK wait).
inline constexpr double kDefaultChaosRate = 0.1;
inline constexpr uint32_t kDefaultChaosWaitMs = 1000;

struct SimOptions {
    // Information area contents.
    std::string vendor = "NORVALE IMAGING";
    std::string model = "SL-TX900NCK";
    std::string serial = "1234567";    // 7 or 8 characters
    std::string firmware = "1023";     // four characters, shown as 1.0.2.3

    // Behaviours.
    int factoryPolls = 3;              // reads of common 45 that still report 1
    int detectPolls = 3;               // reads of common 4D that still report 1
    uint32_t detectResult = kDetectFinished;
    int defects = 5;                   // entries in the defect table, 0..128
    bool locked = false;               // NAK the write-enable key
    // Common-area addresses whose writes the camera acknowledges but does not
    // store, as a camera with a stuck register would.
    std::bitset<256> ignoredWrites;

    // Faults.
    bool silent = false;               // answer nothing at all
    bool nakEnq = false;               // NAK every ENQ
    bool nakFrame = false;             // NAK every frame
    int corruptReplies = 0;            // wrong checksum on the next k reply frames
    bool nonHex = false;               // reply data characters are not hexadecimal
    int noise = 0;                     // bytes of noise before each reply's STX
    bool shortReplies = false;         // reply frames cut short
    int stopAfter = kNeverStop;        // stop answering after n frames
    uint32_t paceBaud = 0;             // 0: send at once; else pace bytes at this baud rate
    // 0: a frame's ACK and its reply leave in one write. Else they leave as
    // two writes this many microseconds apart, as a camera sends its ACK when
    // the frame arrives and its reply when it has the data.
    uint32_t replyGapUs = 0;

    // Random faults (see ChaosInjector): off unless chaos is set.
    bool chaos = false;
    uint64_t chaosSeed = 0;
    double chaosRate = kDefaultChaosRate;
    uint32_t chaosWaitMs = kDefaultChaosWaitMs;   // pauses: 3/4 and 5/4 of it; reply pieces 1/4 apart
    uint32_t chaosKinds = 0;                      // bit n: ChaosFault n may be drawn; 0: every kind

    // Program and library switches.
    bool trace = false;                // sltx-camsim: print every byte to stderr
    bool exitOnStdinClose = false;     // sltx-camsim: end when standard input closes
    bool initFails = false;            // libclsersim.so: clSerialInit fails
};

// Parses long options ("--model NAME", "--defects 3", ...). Returns false
// with a message in error for an unknown option or a bad value; the options
// parsed before it stay applied. "--help" is not handled here.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

// Splits an option string (environment variable) at blanks; double quotes
// group words ("--vendor \"ACME CAMERAS\"").
std::vector<std::string> SplitOptionString(const std::string& text);

// Text of --help: every option with its meaning.
std::string SimOptionsHelp(const std::string& programName);

// Microseconds one byte takes on the line at the given baud rate (start bit,
// 8 data bits, stop bit); 0 when baud is 0.
uint64_t ByteTimeMicros(uint32_t baud);

} // namespace sltx::sim
