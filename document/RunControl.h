#pragma once
// What a camera request may ask while it runs on the camera's thread: whether
// the user asked it to stop (Escape, the status bar's Cancel, closing the
// program), and a way to tell how far it got. Qt-free: the request's work is
// plain session code.

#include <atomic>
#include <functional>

namespace sltx {

class RunControl {
public:
    // Step n of total is about to start.
    using ProgressSink = std::function<void(int n, int total)>;

    RunControl(const std::atomic<bool>& stop, ProgressSink progress)
        : m_stop(stop), m_progress(std::move(progress)) {}

    // True once the run was asked to stop; the work ends between two exchanges.
    bool StopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    // Shown as "n of N" in the run's status text.
    void Progress(int n, int total) const {
        if (m_progress) m_progress(n, total);
    }
    // The two as the session's and the defect list's callbacks take them.
    std::function<bool()> StopCheck() const {
        return [this] { return StopRequested(); };
    }

private:
    const std::atomic<bool>& m_stop;
    ProgressSink m_progress;
};

} // namespace sltx
