#pragma once
// Checks a --device name before anything is opened: a name with a network
// scheme must be a whole rfc2217://HOST:PORT or tcp://HOST:PORT with PORT 1
// to 65535. Local paths pass; whether they open is for the open to tell.

#include <string>

namespace sltx::cli {

// True when name may be opened; else false with the reason in error.
bool CheckDeviceName(const std::string& name, std::string& error);

} // namespace sltx::cli
