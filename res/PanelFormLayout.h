#pragma once
// Form 101: the control panel, 476 x 415 dialog units, no caption. Every
// control with its identifier and caption; the factory block (y 318 to 407)
// is part of the form and hidden by the panel when it is first shown.

#include "res/DialogLayout.h"

namespace sltx::panelform {

inline constexpr int kFormId = 101;
inline constexpr int kWidth = 476;
inline constexpr int kHeight = 415;

const DialogLayout& Layout();

} // namespace sltx::panelform
