#pragma once
// fleet's progress line on stderr, when stderr is a terminal: cameras done
// and registers exchanged so far, redrawn at most every kRedraw. Safe to call
// from every camera's thread.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

#include "camera/CameraSession.h"

namespace sltx::cli {

class FleetProgress {
public:
    static constexpr std::chrono::milliseconds kRedraw{100};

    // Shown only when stderr is a terminal.
    FleetProgress(std::string command, size_t cameras);
    ~FleetProgress();
    FleetProgress(const FleetProgress&) = delete;
    FleetProgress& operator=(const FleetProgress&) = delete;

    // A row progress for one camera's session; empty when nothing is shown.
    CameraSession::RowProgress ForCamera();
    void CameraDone();
    // Clears the line, before the results are printed.
    void End();

private:
    void Draw(bool force);

    const bool m_shown;
    const std::string m_command;
    const size_t m_cameras;
    std::mutex m_lock;
    size_t m_done = 0;
    size_t m_registers = 0;
    std::chrono::steady_clock::time_point m_lastDraw{};
    bool m_drawn = false;
};

} // namespace sltx::cli
