#pragma once
// Tries whether a device name opens, on a thread of its own, so that a window
// stays responsive while a server is reached (every step of an open is
// bounded, so the try ends by itself). The channel is closed again at once.
// The owner polls for the outcome; an owner that goes away first leaves the
// thread to finish alone.

#include <memory>
#include <string>

#include "platform/ChannelOpener.h"

namespace sltx {

class ChannelProbe {
public:
    // Starts a try; a try still running is left to finish unheard.
    void Start(const std::string& name, const ChannelOptions& options);
    // True once the latest try has ended: opened tells whether it opened,
    // cause why not.
    bool Finished(bool* opened, std::string* cause) const;
    bool Running() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace sltx
