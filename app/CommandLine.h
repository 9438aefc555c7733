#pragma once
// The desktop program's command line: an optional data file, the framework
// switches "Unregister"/"Unregserver", and --simulate.

#include <string>
#include <vector>

namespace sltx {

struct CommandLine {
    bool unregister = false;   // remove the stored settings and the file-type registration
    bool simulate = false;     // run against the camera simulator on COM1
    std::string dataFile;      // empty: start with a new untitled document
};

// A framework switch is a whole argument: "/", "-" or "--" and the name, in any
// case. Every absolute path starts with "/", so "/Unregister/x.sl" is a path.
bool IsFrameworkSwitch(const std::string& arg, const char* name);

// Reads the arguments after the program name. The first argument that is not a
// switch is the data file; later ones are ignored. Other framework switches have
// no function and are skipped.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

} // namespace sltx
