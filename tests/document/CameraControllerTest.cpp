// The desktop's camera thread: requests run in order on a thread of their own,
// completions come back in order on the caller's thread; a queued write is
// replaced only by a newer one of the same register that nothing else follows;
// held, dropped and stopped work. No camera is needed: the work here is plain
// code that waits on a gate the test opens.
#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "document/CameraController.h"
#include "support/CameraWait.h"

namespace {

using sltx::test::WaitForCamera;

// Holds the camera's thread inside a request until the test opens it.
class Gate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void WaitUntilEntered() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

struct Log {
    std::mutex mutex;
    std::vector<int> ran;        // on the camera's thread
    std::vector<int> completed;  // on the test's thread
    std::vector<std::thread::id> workThreads;
};

// A request that logs value when it runs and when it completes.
void PostLogged(CameraController& camera, QObject* context, Log& log, int value,
                CameraController::Options options = {}) {
    camera.Post(
        context,
        [&log, value](CameraSession&, const sltx::RunControl&) -> CameraController::Completion {
            {
                std::lock_guard<std::mutex> lock(log.mutex);
                log.ran.push_back(value);
                log.workThreads.push_back(std::this_thread::get_id());
            }
            return [&log, value] { log.completed.push_back(value); };
        },
        std::move(options));
}

// Blocks the camera's thread until gate opens.
void PostGate(CameraController& camera, Gate& gate) {
    camera.Post(nullptr, [&gate](CameraSession&, const sltx::RunControl&) -> CameraController::Completion {
        gate.Wait();
        return {};
    });
}

CameraController::Options Replacing(int key) {
    CameraController::Options options;
    options.replaceKey = key;
    return options;
}

TEST(CameraController, RequestsRunInOrderOnTheCameraThreadAndCompleteInOrderOnTheCallersThread) {
    CameraController camera;
    QObject context;
    Log log;
    for (int value = 1; value <= 5; ++value) PostLogged(camera, &context, log, value);
    EXPECT_FALSE(camera.IsIdle());
    ASSERT_TRUE(WaitForCamera(camera));
    EXPECT_EQ(log.ran, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(log.completed, (std::vector<int>{1, 2, 3, 4, 5}));
    for (const std::thread::id id : log.workThreads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(CameraController, AQueuedWriteIsReplacedOnlyByANewerOneOfTheSameKeyThatNothingFollows) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> posts;   // key (0: none), value
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"a held arrow: only the last value goes out", {{7, 1}, {7, 2}, {7, 3}}, {3}},
        {"another register between: nothing overtakes", {{7, 1}, {8, 2}, {7, 3}}, {1, 2, 3}},
        {"a request without key between", {{7, 1}, {0, 2}, {7, 3}}, {1, 2, 3}},
        {"two runs of one key around another", {{7, 1}, {7, 2}, {8, 3}, {7, 4}, {7, 5}}, {2, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraController camera;
        QObject context;
        Log log;
        Gate gate;
        PostGate(camera, gate);
        gate.WaitUntilEntered();   // the camera is busy: everything below stays queued
        for (const auto& [key, value] : c.posts)
            PostLogged(camera, &context, log, value, key != 0 ? Replacing(key) : CameraController::Options{});
        gate.Open();
        ASSERT_TRUE(WaitForCamera(camera));
        EXPECT_EQ(log.ran, c.expected);
        EXPECT_EQ(log.completed, c.expected);
    }
}

TEST(CameraController, ACompletionWhoseContextIsGoneIsDroppedAndAHoldDelaysTheRest) {
    CameraController camera;
    Log log;
    auto gone = std::make_unique<QObject>();
    QObject kept;
    PostLogged(camera, gone.get(), log, 1);
    PostLogged(camera, &kept, log, 2);
    gone.reset();
    {
        const CameraController::Hold hold(camera);
        QTest::qWait(100);
        EXPECT_TRUE(log.completed.empty()) << "a prompt is open: nothing completes behind it";
    }
    ASSERT_TRUE(WaitForCamera(camera));
    EXPECT_EQ(log.ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.completed, (std::vector<int>{2}));
}

TEST(CameraController, StopEndsTheRunUnderWayAndShutdownDropsWhatIsQueued) {
    CameraController camera;
    QObject context;
    Log log;
    Gate gate;
    int rounds = 0;
    bool stopped = false;
    CameraController::Options run;
    run.runTextId = 1;
    camera.Post(&context, [&](CameraSession&, const sltx::RunControl& control) -> CameraController::Completion {
        gate.Wait();
        while (!control.StopRequested() && rounds < 1000) {
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return [&stopped] { stopped = true; };
    }, run);
    gate.WaitUntilEntered();
    PostLogged(camera, &context, log, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.RunUnderWay(); }, 5000));
    camera.StopRun();
    gate.Open();
    ASSERT_TRUE(WaitForCamera(camera));
    EXPECT_TRUE(stopped);
    EXPECT_LT(rounds, 1000) << "the run ran to its end";
    EXPECT_EQ(log.completed, (std::vector<int>{1})) << "a stop ends only the run under way";

    Gate second;
    bool idle = false;
    QObject::connect(&camera, &CameraController::Idle, [&idle] { idle = true; });
    PostGate(camera, second);
    second.WaitUntilEntered();
    PostLogged(camera, &context, log, 2);
    camera.Shutdown();
    PostLogged(camera, &context, log, 3);   // refused: the program is closing
    second.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle; }, 5000));
    EXPECT_TRUE(camera.IsIdle());
    EXPECT_EQ(log.ran, (std::vector<int>{1})) << "nothing queued runs after the shutdown";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
