#pragma once
// The values a register may hold in a register set read from text.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/RegisterIndex.h"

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

struct RangeViolation {
    int index = 0;
    int32_t value = 0;
    ValueRange range{};
};

// The registers 0 to 70 of values outside their accepted range, in index order.
std::vector<RangeViolation> OutOfRange(const std::array<int32_t, reg::kCount>& values);
// "register 8 "Gain Level" holds 99999, outside 0 to 1023"
std::string DescribeViolation(const RangeViolation& violation);

} // namespace sltx::cli
