#pragma once
// The desktop's camera: owns the camera session and runs every request on a
// thread of its own, so that the window never waits for the camera.
//
// A request is work for the session, run on the camera's thread after every
// request made before it. The work returns a completion, which runs on the
// user-interface thread once the work is done, in the order the requests were
// made, one at a time: a completion that shows a message box holds the ones
// behind it until the box is closed. A completion whose context object is gone
// is dropped. With each completion comes a snapshot of the session (its stored
// values and its port), emitted just before the completion runs.
//
// While a write of a register is queued and has not started, a newer write of
// the same register (same key) replaces it, so a held slider arrow never runs
// ahead of the camera. A run (all registers, the defect list, factory-set
// polling) may be stopped between two exchanges.

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "camera/CameraSession.h"
#include "camera/RegisterValues.h"
#include "document/RunControl.h"

// The session as the window last heard of it.
struct CameraSnapshot {
    RegisterValues values;
    bool portOpen = false;
    int32_t port = 0;
    uint64_t sequence = 0;   // of the request after which it was taken
};

// How a request shows itself, and whether a newer one may take its place.
struct CameraRequestOptions {
    // Status-bar text while the request runs (empty: none of its own).
    QString activity;
    // A run: its status text has "%1" for "n of N", and it can be stopped.
    int runTextId = 0;
    // Writes with the same key replace each other while queued.
    std::optional<int> replaceKey;
};

class CameraController : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void()>;
    using Work = std::function<Completion(CameraSession& session, const sltx::RunControl& run)>;

    using Options = CameraRequestOptions;

    explicit CameraController(QObject* parent = nullptr);
    ~CameraController() override;
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    // Queues work; returns the request's sequence number (that of the queued
    // request it replaced, if any).
    uint64_t Post(QObject* context, Work work, Options options = {});

    // Typed form: work returns a value, done gets it on this thread.
    template <typename T>
    uint64_t Request(QObject* context, std::function<T(CameraSession&, const sltx::RunControl&)> work,
                     std::function<void(const T&)> done, Options options = {}) {
        return Post(
            context,
            [work = std::move(work), done = std::move(done)](CameraSession& session,
                                                             const sltx::RunControl& run) -> Completion {
                auto result = std::make_shared<T>(work(session, run));
                return [done, result] {
                    if (done) done(*result);
                };
            },
            std::move(options));
    }

    // Runs work after what is queued and waits for it, completion included.
    // Only where no window is there to wait: the start-up before the main
    // window, the end of the program, and tests that set up the session.
    void RunAndWait(const Work& work);

    // The run under way ends between two exchanges (nothing else changes).
    void StopRun();
    // Closing: the run under way stops, nothing queued runs, and no
    // completion runs any more. Idle() comes once the camera's thread is free.
    void Shutdown();
    bool ShuttingDown() const { return m_shuttingDown; }

    // No request queued, running or waiting to complete.
    bool IsIdle() const { return m_outstanding == 0; }
    // The request under way is a run that can be stopped.
    bool RunUnderWay() const { return m_runUnderWay; }
    const CameraSnapshot& Snapshot() const { return m_snapshot; }

    // While one lives, completions wait (a prompt or file dialog of the
    // user's is open: no error box may come up over it and take its keys).
    class Hold {
    public:
        explicit Hold(CameraController& controller);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<CameraController> m_controller;
    };

signals:
    void BusyChanged(bool busy);
    void Idle();
    // A request began: its status text, and whether it can be stopped.
    void ActivityChanged(const QString& text, bool stoppable);
    // A run's step n of total is about to start.
    void RunProgress(int textId, int n, int total);
    void SnapshotChanged(const CameraSnapshot& snapshot);

private:
    struct QueuedWork {
        uint64_t sequence = 0;
        QPointer<QObject> context;
        const QObject* contextKey = nullptr;
        Work work;
        Options options;
        // RunAndWait's: its caller takes the completion and the snapshot itself.
        bool waited = false;
    };
    struct Reply {
        QPointer<QObject> context;
        Completion completion;
        CameraSnapshot snapshot;
    };

    void WorkerLoop();
    CameraSnapshot TakeSnapshot(uint64_t sequence);
    void Arrived(std::shared_ptr<Reply> reply);
    void DeliverReady();
    void Finished();

    CameraSession m_session;   // used on the camera's thread only

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QueuedWork> m_queue;
    bool m_quit = false;
    std::atomic<bool> m_stop{false};
    std::thread m_worker;

    // User-interface thread only.
    uint64_t m_nextSequence = 1;
    int m_outstanding = 0;
    int m_holds = 0;
    bool m_delivering = false;
    bool m_shuttingDown = false;
    bool m_runUnderWay = false;
    std::deque<std::shared_ptr<Reply>> m_ready;
    CameraSnapshot m_snapshot;
};
