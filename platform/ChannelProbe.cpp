/*
 * Runs one open attempt on a detached thread and shares a mutex-guarded State with it through a
 * shared_ptr. Start replaces m_state, so an earlier thread keeps only its own State, and Finished
 * and Running never see its result.
 */
#include "platform/ChannelProbe.h"

#include <mutex>
#include <thread>

namespace sltx {

struct ChannelProbe::State {
    mutable std::mutex mutex;
    bool done = false;
    bool opened = false;
    std::string cause;
};

void ChannelProbe::Start(const std::string& name, const ChannelOptions& options) {
    auto state = std::make_shared<State>();
    m_state = state;
    std::thread([state, name, options] {
        const ChannelOpenResult result = OpenByteChannel(name, options);   // closed again at once
        std::lock_guard<std::mutex> lock(state->mutex);
        state->opened = result.Opened();
        state->cause = result.cause;
        state->done = true;
    }).detach();
}

bool ChannelProbe::Finished(bool* opened, std::string* cause) const {
    // Before the first Start there is no state, so Finished reports false and leaves opened and
    // cause untouched.
    if (!m_state) return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->done) return false;
    *opened = m_state->opened;
    *cause = m_state->cause;
    return true;
}

bool ChannelProbe::Running() const {
    if (!m_state) return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return !m_state->done;
}

} // namespace sltx
