/*
 * Post and RunAndWait append requests to a mutex-guarded queue. WorkerLoop runs each request on
 * the camera's thread and queues a Reply back to the event loop. There Arrived stacks the reply in
 * m_ready, and DeliverReady runs the completions in order while no Hold lives. m_outstanding
 * counts posted requests from Post until Finished; reaching zero emits BusyChanged(false) and
 * Idle.
 */
#include "document/CameraController.h"

#include <QMetaObject>

#include <future>
#include <utility>

namespace {

// The camera's thread only hands work back through queued calls.
template <typename F>
void Queue(QObject* receiver, F&& f) {
    // Runs the functor later from the receiver's event loop, never inside the calling code.
    QMetaObject::invokeMethod(receiver, std::forward<F>(f), Qt::QueuedConnection);
}

} // namespace

CameraController::CameraController(QObject* parent) : QObject(parent) {
    // Started in the body, once every member has been initialized, since WorkerLoop uses them at
    // once.
    m_worker = std::thread([this] { WorkerLoop(); });
}

CameraController::~CameraController() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_queue.clear();
        // m_stop lets a run under way end between exchanges, so the join does not wait for the
        // whole run; m_quit then ends the loop.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

uint64_t CameraController::Post(QObject* context, Work work, Options options) {
    QueuedWork request;
    request.context = context;
    request.contextKey = context;
    request.work = std::move(work);
    request.options = std::move(options);
    // Zero is never a real sequence number, since numbering starts at 1.
    if (m_shuttingDown) return 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (request.options.replaceKey) {
            for (QueuedWork& queued : m_queue) {
                // Only a request the worker has not yet taken can be replaced, and only one with
                // the same context. It keeps its number and place and was counted already, so the
                // return skips the count.
                if (queued.options.replaceKey == request.options.replaceKey && queued.contextKey == context) {
                    // The newer value takes the queued write's place in the line.
                    queued.work = std::move(request.work);
                    queued.options = std::move(request.options);
                    queued.context = request.context;
                    return queued.sequence;
                }
            }
        }
        request.sequence = m_nextSequence++;
        m_queue.push_back(std::move(request));
    }
    m_wake.notify_one();
    // Only the step from 0 to 1 outstanding emits BusyChanged(true).
    if (m_outstanding++ == 0) emit BusyChanged(true);
    return m_nextSequence - 1;
}

void CameraController::RunAndWait(const Work& work) {
    std::promise<std::shared_ptr<Reply>> done;
    std::future<std::shared_ptr<Reply>> reply = done.get_future();
    const uint64_t sequence = m_nextSequence++;
    // Posted as a request of its own so that the session is only ever used on
    // the camera's thread; the reply comes back through the promise.
    QueuedWork request;
    request.sequence = sequence;
    request.waited = true;
    // work and done are captured by reference, which holds because this call blocks in reply.get()
    // until the promise is set. The snapshot is taken on the camera's thread right after the work.
    request.work = [this, &work, &done, sequence](CameraSession& session, const sltx::RunControl& run) -> Completion {
        auto r = std::make_shared<Reply>();
        r->completion = work(session, run);
        r->snapshot = TakeSnapshot(sequence);
        done.set_value(r);
        return {};
    };
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(request));
    }
    m_wake.notify_one();
    const std::shared_ptr<Reply> r = reply.get();
    m_snapshot = r->snapshot;
    emit SnapshotChanged(m_snapshot);
    // Runs here, not through DeliverReady, so a Hold does not delay it.
    if (r->completion) r->completion();
}

// WorkerLoop clears the flag as each request starts, so it reaches only the request under way.
void CameraController::StopRun() { m_stop = true; }

void CameraController::Shutdown() {
    if (m_shuttingDown) return;
    m_shuttingDown = true;
    std::size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped = m_queue.size();
        m_queue.clear();
        m_stop = true;
    }
    dropped += m_ready.size();
    m_ready.clear();
    // A request still running is not counted as dropped: its reply reaches Arrived, which calls
    // Finished for it.
    m_outstanding -= static_cast<int>(dropped);
    if (m_outstanding == 0) {
        // Told from the event loop: the caller is still in its close handling.
        Queue(this, [this] {
            emit BusyChanged(false);
            emit Idle();
        });
    }
}

CameraController::Hold::Hold(CameraController& controller) : m_controller(&controller) { ++controller.m_holds; }

CameraController::Hold::~Hold() {
    if (!m_controller) return;
    --m_controller->m_holds;
    // What waited is delivered from the event loop, after the hold's owner is done.
    if (m_controller->m_holds == 0) Queue(m_controller.data(), [c = m_controller.data()] { c->DeliverReady(); });
}

void CameraController::WorkerLoop() {
    for (;;) {
        QueuedWork request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Quitting wins over queued work; the destructor has emptied the queue anyway.
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit) return;
            request = std::move(m_queue.front());
            m_queue.pop_front();
            m_stop = false;
        }
        const int runTextId = request.options.runTextId;
        if (!request.options.activity.isEmpty() || runTextId != 0) {
            Queue(this, [this, text = request.options.activity, stoppable = runTextId != 0] {
                // Checked when the call runs, since Shutdown may have come after it was queued.
                if (m_shuttingDown) return;
                m_runUnderWay = stoppable;
                emit ActivityChanged(text, stoppable);
            });
        }
        sltx::RunControl::ProgressSink progress;
        if (runTextId != 0) {
            progress = [this, runTextId](int n, int total) {
                Queue(this, [this, runTextId, n, total] {
                    if (!m_shuttingDown) emit RunProgress(runTextId, n, total);
                });
            };
        }
        const sltx::RunControl run(m_stop, std::move(progress));
        Completion completion = request.work(m_session, run);
        // Counted in no outstanding request: nothing goes back through the event loop.
        if (request.waited) continue;
        auto reply = std::make_shared<Reply>();
        reply->context = request.context;
        reply->completion = std::move(completion);
        reply->snapshot = TakeSnapshot(request.sequence);
        // A request posted with no context keeps its completion; one whose context was given and
        // has since been destroyed loses it.
        const bool hasContext = request.contextKey != nullptr;
        Queue(this, [this, reply, hasContext] {
            if (hasContext && !reply->context) reply->completion = {};
            Arrived(reply);
        });
    }
}

CameraSnapshot CameraController::TakeSnapshot(uint64_t sequence) {
    CameraSnapshot snapshot;
    snapshot.values = m_session.Values();
    snapshot.portOpen = m_session.Connection().IsPortOpen();
    snapshot.port = m_session.Connection().Port();
    snapshot.sequence = sequence;
    return snapshot;
}

void CameraController::Arrived(std::shared_ptr<Reply> reply) {
    m_runUnderWay = false;
    if (m_shuttingDown) {
        Finished();
        return;
    }
    m_ready.push_back(std::move(reply));
    DeliverReady();
}

void CameraController::DeliverReady() {
    // A completion that opens a message box spins an event loop that can call back in here. The
    // outer loop then delivers what arrived once the box is closed, keeping the order.
    if (m_delivering || m_holds > 0) return;
    m_delivering = true;
    while (!m_ready.empty() && m_holds == 0 && !m_shuttingDown) {
        const std::shared_ptr<Reply> reply = m_ready.front();
        m_ready.pop_front();
        m_snapshot = reply->snapshot;
        emit SnapshotChanged(m_snapshot);
        if (reply->completion) reply->completion();
        Finished();
    }
    m_delivering = false;
}

void CameraController::Finished() {
    // Never goes below zero; only the step to zero emits.
    if (m_outstanding > 0 && --m_outstanding == 0) {
        emit BusyChanged(false);
        emit Idle();
    }
}
