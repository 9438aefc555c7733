#pragma once
// One-register calls of the desktop's document made and waited for, as a
// test reads them: the result in the form of support/ResultCodes.h (1 changed,
// 0 unchanged, minus the status code on failure), after the error box the
// document shows for a failure. Also: session calls on the camera's thread.

#include <climits>
#include <memory>
#include <optional>
#include <utility>

#include "document/CameraDocument.h"
#include "support/CameraWait.h"
#include "support/ResultCodes.h"

namespace sltx::test {

// No completion came (the wait ran out or the request was dropped).
inline constexpr int32_t kNoCompletion = INT32_MIN;

// call(done) makes the request; its result once the camera is idle.
template <typename Call>
int32_t RegisterCallAndWait(CameraDocument& document, Call call) {
    // Shared: a completion that comes after a wait that ran out finds it still there.
    const auto result = std::make_shared<std::optional<sltx::Result<bool>>>();
    call([result](const sltx::Result<bool>& r) { *result = r; });
    WaitForCamera(document.Camera());
    return *result ? Changed(**result) : kNoCompletion;
}

inline int32_t SendAndWait(CameraDocument& document, int index, int value) {
    return RegisterCallAndWait(document, [&](CameraDocument::RegisterDone done) {
        document.SendRegister(&document, index, value, std::move(done));
    });
}

inline int32_t ReceiveAndWait(CameraDocument& document, int index) {
    return RegisterCallAndWait(document, [&](CameraDocument::RegisterDone done) {
        document.ReceiveRegister(&document, index, std::move(done));
    });
}

// f(session) on the camera's thread, waited for; its result.
template <typename F>
auto FromSession(CameraController& camera, F f) {
    std::optional<decltype(f(std::declval<CameraSession&>()))> result;
    OnSession(camera, [&](CameraSession& session) { result.emplace(f(session)); });
    return std::move(*result);
}

} // namespace sltx::test
