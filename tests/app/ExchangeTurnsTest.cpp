// The program stays alive while the camera is slow: the event loop keeps
// running inside a camera exchange, and nothing it runs starts a second
// exchange before the first has ended.

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "camera/CameraSession.h"
#include "camera/RegisterIndex.h"
#include "comm/ProtocolTimeouts.h"
#include "document/CameraDocument.h"
#include "panel/ControlPanel.h"
#include "panel/PanelControlIds.h"
#include "widgets/BusyScope.h"
#include "res/DefectsLayout.h"
#include "camera/DefectDetection.h"
#include "service/DefectsDialog.h"
#include "support/SimulatedCamera.h"
#include "support/TestTimeouts.h"
#include "widgets/DialogBuilder.h"
#include "widgets/QtHostUi.h"

namespace {

using sltx::test::SimulatedCamera;
using Clock = std::chrono::steady_clock;
namespace idc = sltx::panel::idc;

// The longest the event loop may stall inside an exchange. Code built with
// the sanitizers runs two to three times slower (a first paint alone can
// take longer than 50 ms there): that pass checks a looser bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr long long kLongestStallMs = 150;
#else
constexpr long long kLongestStallMs = 50;
#endif

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The desktop host with its event-loop turns, recording failure reports
// instead of showing them.
class TurnTakingHost : public QtHostUi {
public:
    sltx::MsgResult MessageBox(const std::string& text, const std::string&, sltx::MsgIcon, sltx::MsgButtons,
                               bool) override {
        boxes.push_back({text, Clock::now()});
        if (onBox) onBox();
        return answer;
    }
    struct Box {
        std::string text;
        Clock::time_point when;
    };
    std::vector<Box> boxes;
    std::function<void()> onBox;
    sltx::MsgResult answer = sltx::MsgResult::Ok;
};

// Nanoseconds the calling thread has spent waiting for a processor (0 when
// the kernel does not tell).
long long RunQueueWaitNs() {
    std::ifstream stats("/proc/thread-self/schedstat");
    long long onCpu = 0;
    long long waited = 0;
    stats >> onCpu >> waited;
    return stats ? waited : 0;
}

// Ticks as often as Qt lets it and keeps the longest gap between two ticks:
// as seen on the clock, and as the program's own share of it (the clock minus
// the time the machine gave the thread no processor: the suite runs on a
// loaded 2-core machine).
class Heartbeat {
public:
    explicit Heartbeat(int intervalMs) {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            const long long waited = RunQueueWaitNs();
            const long long wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_last).count();
            m_longestWallMs = std::max(m_longestWallMs, wallMs);
            const long long ownMs = wallMs - (waited - m_lastWaited) / 1'000'000;
            if (ownMs > m_longestMs) {
                m_longestMs = ownMs;
                m_longestAtTick = ticks;
            }
            m_last = now;
            m_lastWaited = waited;
            ++ticks;
            if (onTick) onTick();
        });
    }
    void Start() {
        m_last = Clock::now();
        m_lastWaited = RunQueueWaitNs();
        m_longestMs = 0;
        m_longestWallMs = 0;
        m_longestAtTick = 0;
        m_timer.start();
    }
    long long LongestGapMs() const { return m_longestMs; }
    long long LongestWallGapMs() const { return m_longestWallMs; }
    int LongestGapBeforeTick() const { return m_longestAtTick; }
    int ticks = 0;
    std::function<void()> onTick;

private:
    QTimer m_timer;
    Clock::time_point m_last;
    long long m_lastWaited = 0;
    long long m_longestMs = 0;
    long long m_longestWallMs = 0;
    int m_longestAtTick = 0;
};

// Moments at which the program sent an enquiry (the first byte of every message).
class EnquiryLog {
public:
    void Attach(CameraConnection& connection) {
        connection.SetTrace([this](bool sent, const uint8_t* bytes, size_t count) {
            if (!sent) return;
            for (size_t i = 0; i < count; ++i)
                if (bytes[i] == sltx::ctl::kEnq) times.push_back(Clock::now());
        });
    }
    size_t Before(Clock::time_point t) const {
        return static_cast<size_t>(std::count_if(times.begin(), times.end(), [t](auto x) { return x < t; }));
    }
    std::vector<Clock::time_point> times;
};

// A widget with a timer of its own, as auto-repeating buttons and the panel have.
class TickingWidget : public QWidget {
public:
    TickingWidget() { startTimer(5); }
    int ticks = 0;

protected:
    void timerEvent(QTimerEvent*) override { ++ticks; }
};

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}

class ExchangeTurns : public ::testing::Test {
protected:
    // The session is joined to the host as the desktop program joins its own:
    // the host takes its turns in the waits, an exchange is busy.
    void SetUp() override {
        CameraConnection& connection = session.Connection();
        connection.SetWaitHost(&host);
        connection.SetExchangeListener([](bool busy) { busy ? sltx::BusyScope::Enter() : sltx::BusyScope::Leave(); });
        sltx::BusyScope::SetWaitTurns(&connection.Turns());
    }
    void TearDown() override {
        session.Connection().Close();
        sltx::BusyScope::SetWaitTurns(nullptr);
    }

    void OpenCamera(sltx::sim::SimOptions options = {}) {
        camera = std::make_unique<SimulatedCamera>(options);
        ASSERT_TRUE(camera->IsRunning()) << camera->Error();
        session.Connection().SetTimeouts(sltx::test::FastTimeouts());
        const sltx::Status opened = session.Connection().OpenDevice(camera->SlavePath(), 9600);
        ASSERT_TRUE(opened.Ok()) << opened.Message();
    }
    void SetSilent(bool silent) {
        sltx::sim::SimOptions o = camera->Options();
        o.silent = silent;
        camera->SetOptions(o);
    }

    TurnTakingHost host;
    std::unique_ptr<SimulatedCamera> camera;
    CameraSession session;
    CameraDocument doc{session};
};

TEST_F(ExchangeTurns, InputAndCloseRequestsWaitForTheEndOfTheExchangeWhileTimerObjectsRun) {
    QPushButton button("other control");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    QWidget window;
    window.show();
    TickingWidget ticking;
    Heartbeat heartbeat(5);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    int ticksWhileBusy = -1;
    {
        const sltx::BusyScope exchange;
        heartbeat.Start();
        heartbeat.onTick = [&] {
            if (heartbeat.ticks != 2) return;
            // What a user does in the middle of the exchange.
            QTest::mouseClick(&button, Qt::LeftButton);
            QTest::keyClick(&button, Qt::Key_Space);
            QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
        };
        const int ticksBefore = ticking.ticks;
        const auto start = Clock::now();
        while (MsSince(start) < 200) {   // the transport's waits, turn after turn
            host.WhileWaiting();
            QTest::qSleep(2);
        }
        ticksWhileBusy = ticking.ticks - ticksBefore;
        EXPECT_GE(heartbeat.ticks, 10);
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(window.isVisible());
    }
    heartbeat.onTick = nullptr;
    EXPECT_EQ(ticksWhileBusy, 0);
    // Afterwards everything held arrives once, in order.
    EXPECT_TRUE(WaitUntil([&] { return clicks == 2 && !window.isVisible(); }, 2000)) << clicks;
    QTest::qWait(50);
    EXPECT_EQ(clicks, 2);
    EXPECT_GT(ticking.ticks, 0);
}

// A click on TRIGGER FIXED writes to a camera that has stopped answering: four
// enquiries with the camera's own time-outs, about 4 s. The heartbeat keeps
// ticking; a click on a SHUTTER button meanwhile starts its write only after
// the first exchange has ended and reported.
TEST_F(ExchangeTurns, HeartbeatTicksThroughASilentCameraAndAClickMeanwhileWaitsForTheEnd) {
    OpenCamera();
    const RegisterRunResult read = session.ReadAll();
    ASSERT_TRUE(read.Ok()) << read.status.Message();
    ControlPanel panel(&doc);
    panel.InitializePanel();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    auto* fixed = qobject_cast<QAbstractButton*>(panel.Control(idc::kModeFixed));
    auto* shutter = qobject_cast<QAbstractButton*>(panel.Control(idc::kShutterOff + 2));
    ASSERT_TRUE(fixed && fixed->isEnabled() && !fixed->isChecked());
    ASSERT_TRUE(shutter && shutter->isEnabled() && !shutter->isChecked());

    SetSilent(true);
    session.Connection().SetTimeouts(sltx::ProtocolTimeouts{});
    EnquiryLog enquiries;
    enquiries.Attach(session.Connection());
    // The second write need not wait out the camera's time-outs again.
    host.onBox = [this] { session.Connection().SetTimeouts(sltx::test::FastTimeouts()); };

    Heartbeat heartbeat(10);
    bool clickedDuringExchange = false;
    heartbeat.onTick = [&] {
        if (clickedDuringExchange || heartbeat.ticks < 100 || !sltx::BusyScope::Active()) return;
        clickedDuringExchange = true;
        QTest::mouseClick(shutter, Qt::LeftButton);
    };
    heartbeat.Start();
    const auto start = Clock::now();
    QTest::mouseClick(fixed, Qt::LeftButton);
    const long long firstMs = MsSince(start);
    const long long longestGap = heartbeat.LongestGapMs();

    EXPECT_TRUE(clickedDuringExchange);
    EXPECT_GE(firstMs, 3900);   // the camera's time-outs are unchanged
    EXPECT_LE(longestGap, kLongestStallMs) << "longest stall of the event loop during the exchange, before heartbeat "
                              << heartbeat.LongestGapBeforeTick() << " of " << heartbeat.ticks;
    // Even on a starved machine the loop never sits out a whole enquiry time-out.
    EXPECT_LT(heartbeat.LongestWallGapMs(), 1000);
    EXPECT_GE(heartbeat.ticks, static_cast<int>(firstMs / 50));
    ASSERT_EQ(host.boxes.size(), 1u);
    const Clock::time_point firstEnded = host.boxes[0].when;
    EXPECT_EQ(enquiries.Before(firstEnded), 4u);   // one exchange, nothing nested in it

    ASSERT_TRUE(WaitUntil([&] { return host.boxes.size() == 2; }, 5000));
    EXPECT_EQ(enquiries.times.size(), 8u);   // the held click's own write, after the first
    EXPECT_EQ(host.boxes[0].text, host.boxes[1].text);
    EXPECT_GT(host.boxes[1].when, firstEnded);
    heartbeat.onTick = nullptr;
}

TEST_F(ExchangeTurns, DefectDetectionPollingNeverEntersAnExchangeInProgress) {
    sltx::sim::SimOptions options;
    options.detectPolls = 1000;   // the detection keeps running
    OpenCamera(options);
    QWidget owner;
    doc.SetOwnerWindow(&owner);
    DefectsDialog dialog(&doc, &owner);
    dialog.show();
    sltx::ui::FindControl<QPushButton>(&dialog, sltx::idc::defects::kDetect)->click();
    auto statusReads = [&] {
        const auto payloads = camera->Payloads();
        return std::count_if(payloads.begin(), payloads.end(),
                             [](const std::string& p) { return p.rfind("00FF814D", 0) == 0; });
    };
    ASSERT_TRUE(WaitUntil([&] { return statusReads() >= 1; }, 2000));

    // A write to a camera that has gone silent: its waits run the event loop
    // while the 200 ms polling timer comes due more than once.
    SetSilent(true);
    EnquiryLog enquiries;
    enquiries.Attach(session.Connection());
    Heartbeat heartbeat(10);
    heartbeat.Start();
    const auto start = Clock::now();
    EXPECT_LT(doc.SendRegister(sltx::reg::kWhiteSpotCorrection, 1), 0);
    const long long tookMs = MsSince(start);
    SetSilent(false);
    ASSERT_GT(tookMs, 2 * sltx::defects::kPollIntervalMs);
    EXPECT_LE(heartbeat.LongestGapMs(), kLongestStallMs);
    EXPECT_EQ(enquiries.times.size(), 4u);   // the write's own enquiries only
    ASSERT_EQ(host.boxes.size(), 1u);        // no report of a nested status read

    // Once the channel is free again the polling goes on.
    const auto readsBefore = statusReads();
    EXPECT_TRUE(WaitUntil([&] { return statusReads() > readsBefore; }, 2000));
    EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(ExchangeTurns, ClosingTheMainWindowDuringAnExchangeAsksOnceAfterItHasEnded) {
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindow window(&doc, false);
    window.show();
    doc.SetModifiedFlag(true);
    host.answer = sltx::MsgResult::No;   // "Save changes?": no
    {
        const sltx::BusyScope exchange;
        EXPECT_FALSE(window.close());
        EXPECT_FALSE(window.close());   // asked twice, asked once afterwards
        QTest::qWait(20);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(host.boxes.empty());   // no question in the middle of the exchange
    }
    EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); }, 2000));
    QTest::qWait(20);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("Save changes"), std::string::npos) << host.boxes[0].text;
    QApplication::setQuitOnLastWindowClosed(true);
}

} // namespace
