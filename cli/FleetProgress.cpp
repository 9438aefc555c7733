/*
 * Draws fleet's single progress line on stderr, but only when stderr is a terminal. Each camera's
 * row callback and CameraDone raise counters under one mutex and redraw the line. End erases the
 * line and is also run by the destructor.
 */
#include "cli/FleetProgress.h"

#include <unistd.h>

#include <cstdio>

namespace sltx::cli {

FleetProgress::FleetProgress(std::string command, size_t cameras)
    : m_shown(::isatty(STDERR_FILENO) != 0), m_command(std::move(command)), m_cameras(cameras) {}

FleetProgress::~FleetProgress() { End(); }

CameraSession::RowProgress FleetProgress::ForCamera() {
    if (!m_shown) return {};
    return [this](int, int, int) {
        std::lock_guard guard(m_lock);
        ++m_registers;
        Draw(false);
    };
}

void FleetProgress::CameraDone() {
    if (!m_shown) return;
    std::lock_guard guard(m_lock);
    ++m_done;
    Draw(true);
}

void FleetProgress::End() {
    std::lock_guard guard(m_lock);
    if (!m_drawn) return;
    m_drawn = false;
    // "\r\033[K" returns to the line start and erases it. This happens only if a line was drawn.
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
}

void FleetProgress::Draw(bool force) {
    const auto now = std::chrono::steady_clock::now();
    // Register ticks redraw at most once per kRedraw. The first draw and every finished camera are
    // drawn at once.
    if (!force && m_drawn && now - m_lastDraw < kRedraw) return;
    m_lastDraw = now;
    m_drawn = true;
    std::fprintf(stderr, "\r\033[Kfleet %s: %zu of %zu cameras done, %zu registers exchanged", m_command.c_str(),
                 m_done, m_cameras, m_registers);
    std::fflush(stderr);
}

} // namespace sltx::cli
