#include "camera/RegisterTable.h"

#include "res/StringTable.h"

namespace {

constexpr uint8_t kNoFlags = 0x00;
constexpr uint8_t kReadWriteAll = RF_READ | RF_WRITE_ALL;

// No register converts between camera units and stored values: every hook is
// left empty, which the accessors treat as the identity.
constexpr RegisterEntry Row(uint8_t flags, uint8_t readArea, uint8_t writeArea, uint8_t address,
                            int32_t defaultValue, int32_t minimum, int32_t maximum, int nameId) {
    return RegisterEntry{flags, readArea, writeArea, address, defaultValue, minimum, maximum, nullptr, nullptr, nameId};
}

const RegisterEntry& Entry(int index) { return g_registerTable[static_cast<size_t>(index)]; }

} // namespace

// Constant-initialised, so that the construction of any global object (the
// camera data object fills its values from the defaults) finds it complete.
extern constexpr std::array<RegisterEntry, sltx::reg::kCount> g_registerTable{{
    /*  0 */ Row(kReadWriteAll, 0x81, 0x01, 0x02, 1, 0, 1, 62203),  // "HD Reset"
    /*  1 */ Row(kReadWriteAll, 0x81, 0x01, 0x04, 0, 0, 4, 62202),  // "Trigger Mode"
    /*  2 */ Row(kReadWriteAll, 0x81, 0x01, 0x05, 0, 0, 1, 62250),  // "Trigger Source"
    /*  3 */ Row(kReadWriteAll, 0x81, 0x01, 0x06, 0, 0, 2, 62251),  // "Output Flash out/VD"
    /*  4 */ Row(kReadWriteAll, 0x81, 0x01, 0x07, 1, 1, 65535, 62275),  // "Burst Frame Number"
    /*  5 */ Row(kReadWriteAll, 0x81, 0x01, 0x08, 0, 0, 255, 62201),  // "Shutter Speed"
    /*  6 */ Row(kReadWriteAll, 0x81, 0x01, 0x09, 1, 1, 255, 62275),  // "Burst Frame Number"
    /*  7 */ Row(kReadWriteAll, 0x81, 0x01, 0x0A, 0, 0, 65535, 62201),  // "Shutter Speed"
    /*  8 */ Row(kReadWriteAll, 0x81, 0x01, 0x0C, 0, 0, 768, 62207),  // "Gain Level"
    /*  9 */ Row(kReadWriteAll, 0x81, 0x01, 0x0F, 0, 0, 1, 62204),  // "Trigger Polarity"
    /* 10 */ Row(kReadWriteAll, 0x81, 0x01, 0x11, 4359, 0, 65535, 62240),  // "Programable Shutter"
    /* 11 */ Row(kReadWriteAll, 0x81, 0x01, 0x12, 0, 0, 2, 62248),  // "Configration"
    /* 12 */ Row(kReadWriteAll, 0x81, 0x01, 0x13, 0, 0, 9, 62252),  // "Accel Output"
    /* 13 */ Row(kReadWriteAll, 0x81, 0x01, 0x14, 0, 0, 1, 62238),  // "Data Bit"
    /* 14 */ Row(kReadWriteAll, 0x81, 0x01, 0x17, 0, 0, 127, 62208),  // "Black Level"
    /* 15 */ Row(kReadWriteAll, 0x81, 0x01, 0x19, 0, 0, 1, 62277),  // "Cameralink Clk Frequency"
    /* 16 */ Row(RF_READ, 0x81, 0x01, 0x1C, 40, 0, 255, 62242),  // "Adjust Gain"
    /* 17 */ Row(RF_READ, 0x81, 0x01, 0x1D, 300, 0, 1023, 62242),  // "Adjust Gain"
    /* 18 */ Row(kReadWriteAll, 0x81, 0x01, 0x1E, 0, 0, 8, 62246),  // "Partial Scan ON/OFF"
    /* 19 */ Row(kReadWriteAll, 0x81, 0x01, 0x1F, 1, 1, 1088, 62244),  // "Partial Scan Start"
    /* 20 */ Row(kReadWriteAll, 0x81, 0x01, 0x20, 1088, 1, 1088, 62245),  // "Partial Scan Width"
    /* 21 */ Row(kReadWriteAll, 0x81, 0x01, 0x21, 1, 1, 1088, 62244),  // "Partial Scan Start"
    /* 22 */ Row(kReadWriteAll, 0x81, 0x01, 0x22, 1, 1, 1088, 62245),  // "Partial Scan Width"
    /* 23 */ Row(kReadWriteAll, 0x81, 0x01, 0x23, 1, 1, 1088, 62244),  // "Partial Scan Start"
    /* 24 */ Row(kReadWriteAll, 0x81, 0x01, 0x24, 1, 1, 1088, 62245),  // "Partial Scan Width"
    /* 25 */ Row(kReadWriteAll, 0x81, 0x01, 0x25, 1, 1, 1088, 62244),  // "Partial Scan Start"
    /* 26 */ Row(kReadWriteAll, 0x81, 0x01, 0x26, 1, 1, 1088, 62245),  // "Partial Scan Width"
    /* 27 */ Row(kReadWriteAll, 0x81, 0x01, 0x27, 1, 1, 1088, 62244),  // "Partial Scan Start"
    /* 28 */ Row(kReadWriteAll, 0x81, 0x01, 0x28, 1, 1, 1088, 62245),  // "Partial Scan Width"
    /* 29 */ Row(kReadWriteAll, 0x81, 0x01, 0x29, 1, 1, 1088, 62244),  // "Partial Scan Start"
    /* 30 */ Row(kReadWriteAll, 0x81, 0x01, 0x2A, 1, 1, 1088, 62245),  // "Partial Scan Width"
    /* 31 */ Row(kReadWriteAll, 0x81, 0x01, 0x2B, 1, 1, 1088, 62244),  // "Partial Scan Start"
    /* 32 */ Row(kReadWriteAll, 0x81, 0x01, 0x2C, 1, 1, 1088, 62245),  // "Partial Scan Width"
    /* 33 */ Row(kReadWriteAll, 0x81, 0x01, 0x2D, 1, 1, 1088, 62244),  // "Partial Scan Start"
    /* 34 */ Row(kReadWriteAll, 0x81, 0x01, 0x2E, 1, 1, 1088, 62245),  // "Partial Scan Width"
    /* 35 */ Row(kReadWriteAll, 0x81, 0x01, 0x45, 0, 0, 1, 62269),  // "Factory Set"
    /* 36 */ Row(RF_READ, 0x81, 0x01, 0x4B, 1, 0, 1, 62267),  // "White Spot Correction ON/OFF"
    /* 37 */ Row(RF_READ, 0x81, 0x01, 0x4C, 255, 0, 255, 62268),  // "White Spot Detect Threshlevel"
    /* 38 */ Row(RF_READ, 0x81, 0x01, 0x4D, 0, 0, 1, 62272),  // "White Spot Detect"
    /* 39 */ Row(RF_READ, 0x81, 0x01, 0x4E, 0, 0, 255, 62268),  // "White Spot Detect Threshlevel"
    /* 40 */ Row(kReadWriteAll, 0x81, 0x01, 0x50, 0, 0, 3, 62273),  // "Test Patarn"
    /* 41 */ Row(kReadWriteAll, 0x81, 0x01, 0x51, 0, 0, 3, 62276),  // "Flipping H/V"
    /* 42 */ Row(RF_READ, 0x81, 0x01, 0x77, 64, 32, 128, 62249),  // "Sub Voltage"
    /* 43 */ Row(RF_READ, 0x81, 0x01, 0x78, 64, 32, 128, 62249),  // "Sub Voltage"
    /* 44 */ Row(RF_READ, 0x81, 0x01, 0x79, 101, 32, 128, 62249),  // "Sub Voltage"
    /* 45 */ Row(RF_READ, 0x81, 0x01, 0x7A, 109, 102, 115, 62249),  // "Sub Voltage"
    /* 46 */ Row(RF_READ, 0x81, 0x01, 0x7B, 109, 102, 115, 62249),  // "Sub Voltage"
    /* 47 */ Row(RF_READ, 0x81, 0x01, 0x7C, 106, 32, 128, 62249),  // "Sub Voltage"
    /* 48 */ Row(RF_READ, 0x90, 0x10, 0x00, 0, 0, 65535, 62265),  // "Camera Information"
    /* 49 */ Row(RF_READ, 0x90, 0x10, 0x01, 0, 0, 65535, 62265),  // "Camera Information"
    /* 50 */ Row(RF_READ, 0x90, 0x10, 0x02, 0, 0, 65535, 62265),  // "Camera Information"
    /* 51 */ Row(RF_READ, 0x90, 0x10, 0x03, 0, 0, 65535, 62265),  // "Camera Information"
    /* 52 */ Row(RF_READ, 0x90, 0x10, 0x04, 0, 0, 65535, 62265),  // "Camera Information"
    /* 53 */ Row(RF_READ, 0x90, 0x10, 0x05, 0, 0, 65535, 62265),  // "Camera Information"
    /* 54 */ Row(RF_READ, 0x90, 0x10, 0x06, 0, 0, 65535, 62265),  // "Camera Information"
    /* 55 */ Row(RF_READ, 0x90, 0x10, 0x07, 0, 0, 65535, 62265),  // "Camera Information"
    /* 56 */ Row(RF_READ, 0x90, 0x10, 0x08, 0, 0, 65535, 62265),  // "Camera Information"
    /* 57 */ Row(RF_READ, 0x90, 0x10, 0x09, 0, 0, 65535, 62265),  // "Camera Information"
    /* 58 */ Row(RF_READ, 0x90, 0x10, 0x0A, 0, 0, 65535, 62265),  // "Camera Information"
    /* 59 */ Row(RF_READ, 0x90, 0x10, 0x0B, 0, 0, 65535, 62265),  // "Camera Information"
    /* 60 */ Row(RF_READ, 0x90, 0x10, 0x0C, 0, 0, 65535, 62265),  // "Camera Information"
    /* 61 */ Row(RF_READ, 0x90, 0x10, 0x0D, 0, 0, 65535, 62265),  // "Camera Information"
    /* 62 */ Row(RF_READ, 0x90, 0x10, 0x0E, 0, 0, 65535, 62265),  // "Camera Information"
    /* 63 */ Row(RF_READ, 0x90, 0x10, 0x0F, 0, 0, 65535, 62265),  // "Camera Information"
    /* 64 */ Row(RF_READ, 0x90, 0x10, 0x10, 0, 0, 65535, 62265),  // "Camera Information"
    /* 65 */ Row(RF_READ, 0x90, 0x10, 0x11, 0, 0, 65535, 62265),  // "Camera Information"
    /* 66 */ Row(RF_READ, 0x90, 0x10, 0x12, 0, 0, 65535, 62265),  // "Camera Information"
    /* 67 */ Row(RF_READ, 0x90, 0x10, 0x13, 0, 0, 65535, 62265),  // "Camera Information"
    /* 68 */ Row(RF_READ, 0x90, 0x10, 0x14, 0, 0, 65535, 62265),  // "Camera Information"
    /* 69 */ Row(RF_READ, 0x90, 0x10, 0x15, 0, 0, 65535, 62265),  // "Camera Information"
    /* 70 */ Row(RF_READ, 0x81, 0x01, 0x60, 0, 0, 65535, 62265),  // "Camera Information"
    /* 71 */ Row(kNoFlags, 0x00, 0x00, 0x00, 0, 0, 0, 62231),  // "(Reserved)"
}};

int32_t FromCamera(int index, int32_t value) {
    const RegisterHook hook = Entry(index).fromCamera;
    return hook ? hook(value) : value;
}

int32_t ToCamera(int index, int32_t value) {
    const RegisterHook hook = Entry(index).toCamera;
    return hook ? hook(value) : value;
}

int32_t GetDefault(int index, bool convert) {
    const int32_t v = Entry(index).defaultValue;
    return convert ? FromCamera(index, v) : v;
}

int32_t GetMin(int index, bool convert) {
    const int32_t v = Entry(index).minimum;
    return convert ? FromCamera(index, v) : v;
}

int32_t GetMax(int index, bool convert) {
    const int32_t v = Entry(index).maximum;
    return convert ? FromCamera(index, v) : v;
}

std::string GetRegisterName(int index) { return sltx::FormatString(Entry(index).nameId, ""); }

namespace {

// Row invariants the camera relies on: every default lies in its range, and a
// read goes to the write area plus 0x80 (the reserved last row has neither).
constexpr uint8_t kReadAreaOffset = 0x80;

constexpr bool RowsAreConsistent() {
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        const RegisterEntry& e = g_registerTable[static_cast<size_t>(i)];
        if (e.minimum > e.defaultValue || e.defaultValue > e.maximum) return false;
        if (i != sltx::reg::kReserved && e.readArea != e.writeArea + kReadAreaOffset) return false;
    }
    return true;
}
static_assert(RowsAreConsistent(), "register table row out of its own range or area codes");

} // namespace
