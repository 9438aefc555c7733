/*
 * Wraps dlopen and dlsym. Load tries the name as given, and after a failure tries the ".so" form
 * that SharedObjectNameFor derives from a ".dll" name.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

namespace sltx {
namespace {

constexpr std::string_view kWindowsSuffix = ".dll";
constexpr std::string_view kSharedPrefix = "lib";
constexpr std::string_view kSharedSuffix = ".so";

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

} // namespace

std::string DynamicLibrary::SharedObjectNameFor(const std::string& name) {
    if (!EndsWithNoCase(name, kWindowsSuffix)) {
        return {};
    }
    // The ending is matched without regard to case, and only the part after the last '/' is
    // prefixed. For example, "drivers/clser.DLL" becomes "drivers/libclser.so".
    const std::string withoutSuffix = name.substr(0, name.size() - kWindowsSuffix.size());
    const size_t slash = withoutSuffix.rfind('/');
    const size_t stemStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = withoutSuffix.substr(stemStart);
    // A name that is only ".dll", or that ends in "/.dll", has no stem, so no second name is
    // tried.
    if (stem.empty()) {
        return {};
    }
    return withoutSuffix.substr(0, stemStart) + std::string(kSharedPrefix) + stem + std::string(kSharedSuffix);
}

void* DynamicLibrary::Load(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    // RTLD_NOW makes a library with unresolved symbols fail here rather than at its first call.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const std::string soName = SharedObjectNameFor(name);
        if (!soName.empty()) {
            handle = dlopen(soName.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
    }
    return handle;
}

void* DynamicLibrary::Symbol(void* handle, const char* name) {
    if (handle == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(handle, name);
}

} // namespace sltx
