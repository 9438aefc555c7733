#pragma once
// Status-bar texts of a run of camera exchanges (all registers, the register
// editor's rows, the defect list): "n of N" while it goes on, and how far it
// got when it was stopped.

#include <string>

namespace sltx {

// "n of N".
std::string CountText(int n, int total);
// The run's text (with "%1" where the count goes) for step n of total.
std::string RunProgressText(int textId, int n, int total);
// The run's text once it was stopped after done of total steps.
std::string RunStoppedText(int textId, int done, int total);

} // namespace sltx
