#pragma once
// Run-time loading of a shared library and lookup of its entry points.
// Libraries are never unloaded: a loaded library's static destructors would
// otherwise run before the destructors of the program's global objects.

#include <string>

namespace sltx {

class DynamicLibrary {
public:
    // Loads a library with immediate binding and local symbols. A name ending
    // in ".dll" that does not load is tried again as "lib<stem>.so" in the same
    // folder. An empty name is refused (it would name the program itself).
    // Returns the handle, or nullptr.
    static void* Load(const std::string& name);

    // The ".so" name tried for a ".dll" name; empty when the name has no ".dll" ending.
    static std::string SharedObjectNameFor(const std::string& name);

    // Address of an exported symbol, or nullptr.
    static void* Symbol(void* handle, const char* name);
};

} // namespace sltx
