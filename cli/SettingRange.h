#pragma once
// The values a register may hold in a register set read from text.

#include <cstdint>

namespace sltx::cli {

struct ValueRange {
    int64_t minimum;
    int64_t maximum;
};

// Registers that write-all sends: the register table's range, so that no
// value reaches the camera cut to its width on the wire. Read-only registers
// hold what the camera reported, which may lie outside the table's range (the
// detection register reports 2 and 7 for overflow and error): anything the
// three value bytes of a reply can carry. The reserved row: 0.
ValueRange AcceptedRange(int index);

} // namespace sltx::cli
