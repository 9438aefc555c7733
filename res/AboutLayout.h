#pragma once
// Dialog 100: the About box.

#include "res/DialogLayout.h"

namespace sltx::about {

inline constexpr int kDialogId = 100;
inline constexpr int kOk = 1;

const DialogLayout& Layout();

} // namespace sltx::about
