/*
 * Parses simulator options against one static table whose rows each hold a name, an optional value
 * placeholder, help text and a setter. ParseSimOptions finds each argument's row, takes the value
 * inline after '=' or from the next argument, and lets the row's setter check and store it. It
 * stops at the first error with a message naming the option and the value. The same table drives
 * SimOptionsHelp, so the options accepted and the help text come from one list. SplitOptionString
 * breaks one option string into words, and ByteTimeMicros gives the time per byte at a baud rate.
 */
#include "sim/SimOptions.h"

#include "sim/ChaosInjector.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>

namespace sltx::sim {
namespace {

constexpr uint64_t kMicrosPerSecond = 1000000;
constexpr uint64_t kBitsPerByte = 10;   // start bit, 8 data bits, stop bit
constexpr size_t kInfoNameChars = 16;   // vendor and model: eight registers of two characters
constexpr size_t kSerialMinChars = 7;
constexpr size_t kSerialMaxChars = 8;
constexpr size_t kFirmwareChars = 4;
// Upper bound for counts; it also keeps them within int for the casts in the setters.
constexpr long kMaxCount = 1000000;
constexpr long kMaxReplyGapUs = 1000000;   // one second

// Accepts only a whole base-10 text in [low, high] with nothing after it; "12x" fails because ptr
// stops before the end, "+5" fails because from_chars takes no plus sign, and "-1" fails against a
// low of 0.
bool ParseCount(const std::string& text, long low, long high, long& out) {
    long value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || text.empty() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// A register address as two hexadecimal digits ("0C"), with or without 0x.
bool ParseAddress(std::string text, long& out) {
    // The prefix is removed only when digits follow it; "0x" alone parses as "0", stops at 'x',
    // and fails.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = text.substr(2);
    constexpr size_t kAddressDigits = 2;
    constexpr int kHexBase = 16;
    long value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value, kHexBase);
    // Base 16 takes both cases, so "0c" and "0C" both give 12; a signed parse accepts "-1", which
    // the value < 0 test rejects.
    if (text.empty() || text.size() > kAddressDigits || ec != std::errc() || ptr != last || value < 0) return false;
    out = value;
    return true;
}

// "SEED" or "SEED:RATE": a whole number, then a share from 0 to 1.
std::string ParseChaos(const std::string& text, SimOptions& options) {
    // With no colon, substr(0, npos) takes the whole text as the seed and the rate keeps its
    // default.
    const size_t colon = text.find(':');
    const std::string seedText = text.substr(0, colon);
    uint64_t seed = 0;
    // Parsing into uint64_t rejects a minus sign and any value past the maximum.
    auto [seedEnd, seedError] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
    if (seedText.empty() || seedError != std::errc() || seedEnd != seedText.data() + seedText.size()) {
        return "expects SEED[:RATE], SEED a whole number from 0 to 18446744073709551615";
    }
    double rate = kDefaultChaosRate;
    if (colon != std::string::npos) {
        const std::string rateText = text.substr(colon + 1);
        // The double parse also accepts forms like "5e-2"; the negated range test rejects NaN as
        // well as values outside 0 to 1.
        auto [rateEnd, rateError] = std::from_chars(rateText.data(), rateText.data() + rateText.size(), rate);
        if (rateText.empty() || rateError != std::errc() || rateEnd != rateText.data() + rateText.size() ||
            !(rate >= 0.0 && rate <= 1.0)) {
            return "expects SEED[:RATE], RATE a share from 0 to 1 (e.g. 0.05)";
        }
    }
    // Options change only after both parts have parsed.
    options.chaos = true;
    options.chaosSeed = seed;
    options.chaosRate = rate;
    return {};
}

// "KIND,KIND,...": names of chaos fault kinds.
std::string ParseChaosKinds(const std::string& text, SimOptions& options) {
    // Each comma-separated piece is checked, the last one included; a trailing comma or an empty
    // text yields an empty name, which fails. Example: "nak,silence" sets the bits of Nak and
    // Silence.
    uint32_t kinds = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const ChaosFault fault = ChaosFaultFromName(text.substr(start, comma - start));
        if (fault == ChaosFault::None) {
            std::string names;
            for (size_t k = 1; k < kChaosFaultSlots; ++k) {
                // The error lists every kind name in enum order, None excluded.
                names += std::string(names.empty() ? "" : ",") + ChaosFaultName(static_cast<ChaosFault>(k));
            }
            return "expects fault kinds separated by commas, from " + names;
        }
        kinds |= ChaosKindBit(fault);
        start = comma + 1;
    }
    // At least one name was accepted, so kinds is never 0 here and never means all kinds.
    options.chaosKinds = kinds;
    return {};
}

// Only bytes 0x20 to 0x7E pass, so control characters and bytes of multibyte characters fail; an
// empty text passes.
bool PrintableAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

struct OptionRow {
    const char* name;
    const char* argument;   // nullptr: a switch without value
    const char* help;
    // Applies the value; returns an error text or empty.
    std::function<std::string(SimOptions&, const std::string&)> apply;
};

// Gives ParseCount the table's common error text; set runs only when parsing succeeds.
std::string CountSetter(const std::string& value, long low, long high, const std::function<void(long)>& set) {
    long parsed = 0;
    if (!ParseCount(value, low, high, parsed)) {
        return "expects a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    }
    set(parsed);
    return {};
}

// Built once on first use; row order is both the search order and the order of the help text.
const std::vector<OptionRow>& OptionTable() {
    static const std::vector<OptionRow> rows = {
        {"--vendor", "NAME", "vendor name in the information area (at most 16 characters)",
         [](SimOptions& o, const std::string& v) -> std::string {
             if (v.size() > kInfoNameChars || !PrintableAscii(v)) return "expects at most 16 printable characters";
             o.vendor = v;
             return {};
         }},
        {"--model", "NAME", "model name in the information area (default SL-TX900NCK, at most 16 characters)",
         [](SimOptions& o, const std::string& v) -> std::string {
             if (v.size() > kInfoNameChars || !PrintableAscii(v)) return "expects at most 16 printable characters";
             o.model = v;
             return {};
         }},
        {"--serial", "NUMBER", "serial number, 7 or 8 characters (default 1234567)",
         [](SimOptions& o, const std::string& v) -> std::string {
             if (v.size() < kSerialMinChars || v.size() > kSerialMaxChars || !PrintableAscii(v)) {
                 return "expects 7 or 8 printable characters";
             }
             o.serial = v;
             return {};
         }},
        {"--firmware", "ABCD", "version as four characters, shown as A.B.C.D (default 1023)",
         [](SimOptions& o, const std::string& v) -> std::string {
             if (v.size() != kFirmwareChars || !PrintableAscii(v)) return "expects four printable characters";
             o.firmware = v;
             return {};
         }},
        {"--factory-polls", "N", "reads of the factory-set register (common 45) that report 1 before 0 (default 3)",
         [](SimOptions& o, const std::string& v) {
             return CountSetter(v, 0, kMaxCount, [&](long n) { o.factoryPolls = static_cast<int>(n); });
         }},
        {"--detect-polls", "N", "reads of the detection register (common 4D) that report 1 before the result (default 3)",
         [](SimOptions& o, const std::string& v) {
             return CountSetter(v, 0, kMaxCount, [&](long n) { o.detectPolls = static_cast<int>(n); });
         }},
        {"--detect-result", "0|2|E|N", "detection result: 0 finished, 2 too many defects, E error (7), or any value 0..255",
         [](SimOptions& o, const std::string& v) -> std::string {
             // E or e is checked before the number parse, so that letter gives kDetectError while
             // digits give 0 to 255.
             if (v == "E" || v == "e") {
                 o.detectResult = kDetectError;
                 return {};
             }
             return CountSetter(v, 0, std::numeric_limits<uint8_t>::max(),
                                [&](long n) { o.detectResult = static_cast<uint32_t>(n); });
         }},
        {"--defects", "N", "entries in the defect table, then the end mark FFFF; 128 fills the table without end mark (default 5)",
         [](SimOptions& o, const std::string& v) {
             // Bounded by kMaxDefects instead of kMaxCount.
             return CountSetter(v, 0, kMaxDefects, [&](long n) { o.defects = static_cast<int>(n); });
         }},
        {"--locked", nullptr, "the camera refuses (NAKs) the write-enable key 5A3C, so information writes stay locked",
         [](SimOptions& o, const std::string&) -> std::string { o.locked = true; return {}; }},
        {"--ignore-writes", "ADDR",
         "acknowledge writes to common-area address ADDR (hex, e.g. 0C) but keep the old value; may be repeated",
         [](SimOptions& o, const std::string& v) -> std::string {
             long address = 0;
             if (!ParseAddress(v, address)) return "expects a register address 00 to FF in hexadecimal";
             // Each repetition sets one more bit, and naming an address twice changes nothing.
             o.ignoredWrites.set(static_cast<size_t>(address));
             return {};
         }},
        {"--silent", nullptr, "answer nothing at all",
         [](SimOptions& o, const std::string&) -> std::string { o.silent = true; return {}; }},
        {"--nak-enq", nullptr, "answer every ENQ with NAK",
         [](SimOptions& o, const std::string&) -> std::string { o.nakEnq = true; return {}; }},
        {"--nak-frame", nullptr, "answer every frame with NAK",
         [](SimOptions& o, const std::string&) -> std::string { o.nakFrame = true; return {}; }},
        {"--corrupt-replies", "K", "send the next K reply frames (repetitions included) with a wrong checksum",
         [](SimOptions& o, const std::string& v) {
             return CountSetter(v, 0, kMaxCount, [&](long n) { o.corruptReplies = static_cast<int>(n); });
         }},
        {"--non-hex", nullptr, "reply data characters are not hexadecimal (the checksum is right)",
         [](SimOptions& o, const std::string&) -> std::string { o.nonHex = true; return {}; }},
        {"--noise", "N", "send N noise bytes before the STX of every reply",
         [](SimOptions& o, const std::string& v) {
             return CountSetter(v, 0, kMaxCount, [&](long n) { o.noise = static_cast<int>(n); });
         }},
        {"--short-replies", nullptr, "cut every reply frame short (its last bytes never come)",
         [](SimOptions& o, const std::string&) -> std::string { o.shortReplies = true; return {}; }},
        {"--stop-after", "N", "answer N frames, then fall silent",
         [](SimOptions& o, const std::string& v) {
             return CountSetter(v, 0, kMaxCount, [&](long n) { o.stopAfter = static_cast<int>(n); });
         }},
        {"--pace", "BAUD", "send bytes no faster than a line at BAUD (e.g. 9600); 0 sends at once",
         [](SimOptions& o, const std::string& v) {
             return CountSetter(v, 0, 4000000, [&](long n) { o.paceBaud = static_cast<uint32_t>(n); });
         }},
        {"--reply-gap", "US",
         "send a frame's ACK and its reply as two writes US microseconds apart, as a camera does; "
         "0 (default) sends them in one write",
         [](SimOptions& o, const std::string& v) {
             return CountSetter(v, 0, kMaxReplyGapUs, [&](long n) { o.replyGapUs = static_cast<uint32_t>(n); });
         }},
        {"--chaos", "SEED[:RATE]",
         "on a share RATE (default 0.1) of ENQs and frames, one random fault: NAK, silence, bad checksum, "
         "noise, truncated, split or doubled reply, spoilt ACK, pause under or over the time-out; "
         "the same SEED gives the same faults",
         [](SimOptions& o, const std::string& v) { return ParseChaos(v, o); }},
        {"--chaos-wait", "MS", "the reader's time-out the chaos pauses are set against (default 1000)",
         [](SimOptions& o, const std::string& v) {
             // The lowest value is 1, unlike the other counts, which allow 0.
             return CountSetter(v, 1, kMaxCount, [&](long n) { o.chaosWaitMs = static_cast<uint32_t>(n); });
         }},
        {"--chaos-only", "KIND,...", "draw chaos faults only of these kinds (names as in the soak report)",
         [](SimOptions& o, const std::string& v) { return ParseChaosKinds(v, o); }},
        {"--trace", nullptr, "sltx-camsim: print every byte received and sent on stderr",
         [](SimOptions& o, const std::string&) -> std::string { o.trace = true; return {}; }},
        {"--exit-on-stdin-close", nullptr, "sltx-camsim: end when standard input reaches its end",
         [](SimOptions& o, const std::string&) -> std::string { o.exitOnStdinClose = true; return {}; }},
        {"--init-fails", nullptr, "libclsersim.so: clSerialInit fails",
         [](SimOptions& o, const std::string&) -> std::string { o.initFails = true; return {}; }},
    };
    return rows;
}

} // namespace

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInlineValue = false;
        // Splits only arguments starting with "--", at the first '=', so "--vendor=a=b" sets the
        // vendor to "a=b".
        if (auto eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasInlineValue = true;
        }
        const OptionRow* row = nullptr;
        for (const auto& candidate : OptionTable()) {
            if (name == candidate.name) {
                row = &candidate;
                break;
            }
        }
        if (row == nullptr) {
            // The message shows the argument as typed, inline value included.
            error = "unknown option: " + args[i];
            return false;
        }
        // The next argument is taken even when it starts with "--", so "--vendor --silent" sets
        // the vendor to "--silent".
        if (row->argument != nullptr && !hasInlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value " + row->argument;
                return false;
            }
            value = args[++i];
        } else if (row->argument == nullptr && hasInlineValue) {
            error = name + " takes no value";
            return false;
        }
        // An inline empty value such as "--vendor=" reaches the setter as it is; count options
        // reject it, while --vendor accepts it.
        std::string problem = row->apply(options, value);
        if (!problem.empty()) {
            // Example: "--noise expects a whole number from 0 to 1000000: x".
            error = name + " " + problem + ": " + value;
            return false;
        }
    }
    return true;
}

// Splits on spaces, tabs and newlines outside double quotes; a quote character is dropped and only
// toggles quoting, so a "b c" gives the words a and b c, and a lone "" gives one empty word
// because a quote starts a word.
std::vector<std::string> SplitOptionString(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    bool inWord = false;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
            if (inWord) {
                words.push_back(current);
                current.clear();
                inWord = false;
            }
        } else {
            current += c;
            inWord = true;
        }
    }
    // Text that ends inside quotes still closes its last word here.
    if (inWord) {
        words.push_back(current);
    }
    return words;
}

std::string SimOptionsHelp(const std::string& programName) {
    std::string text = "Usage: " + programName + " [OPTION]...\n"
        "Camera simulator for the SL-TX(R)700_900NCK serial control channel.\n"
        "sltx-camsim opens a pseudo-terminal, prints its device path on the first line\n"
        "and answers the camera protocol on it until SIGTERM or SIGINT.\n"
        "libclsersim.so reads the same options from the environment variable SLTX_CAMSIM.\n\n"
        "Options:\n";
    for (const auto& row : OptionTable()) {
        std::string head = std::string("  ") + row.name;
        if (row.argument != nullptr) {
            head += std::string(" ") + row.argument;
        }
        // Heads shorter than 30 columns are padded to 30; longer heads put the help on the next
        // line, indented by 30 spaces.
        constexpr size_t kHelpColumn = 30;
        if (head.size() < kHelpColumn) {
            head.append(kHelpColumn - head.size(), ' ');
        } else {
            head += "\n" + std::string(kHelpColumn, ' ');
        }
        text += head + row.help + "\n";
    }
    text += "  --help                      show this text and exit\n";
    text += "  --version                   print the version and exit\n";
    return text;
}

// Rounds up: at 9600 baud, (10 * 1000000 + 9599) / 9600 = 1042 us per byte, where plain division
// gives 1041. Baud 0 means no pacing and returns 0 without dividing.
uint64_t ByteTimeMicros(uint32_t baud) {
    if (baud == 0) {
        return 0;
    }
    return (kBitsPerByte * kMicrosPerSecond + baud - 1) / baud;
}

} // namespace sltx::sim
