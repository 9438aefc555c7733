/*
 * Soaks the desktop program against a simulated camera that injects chaos faults, by clicking its
 * panel's buttons and stepping its scroll bars at random. Start gives the program a temporary
 * HOME, points its first COM port at the simulated camera and starts it with scaled time-outs;
 * chaos is switched on only after a start-up without boxes. Each action in Run is bracketed by
 * snapshots of the camera's values, the stored values and the enquiry count, then waits for the
 * queued camera work. Check then judges the boxes shown, shown against stored values, changed
 * values against the camera, and elapsed time against a protocol bound, and Run samples the
 * process figures.
 */
#include "bench/soak/DesktopSoak.h"

#include <QApplication>
#include <QSettings>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <QPushButton>
#include <QTest>

#include "ModalDriver.h"
#include "app/Application.h"
#include "app/ChannelSetupDialog.h"
#include "document/CameraDocument.h"
#include "res/ChannelSetupLayout.h"
#include "widgets/DialogBuilder.h"
#include "app/MainWindow.h"
#include "bench/soak/ProtocolBounds.h"
#include "sim/FaultTimeouts.h"
#include "camera/CameraSession.h"
#include "camera/RegisterTable.h"
#include "panel/ControlPanel.h"
#include "support/CameraWait.h"
#include "support/SimulatedCamera.h"

namespace sltx::soak {
namespace {

using Clock = std::chrono::steady_clock;

// Mixed into the seed so the action draws do not follow the same sequence as the camera's chaos,
// which is seeded with the seed itself.
constexpr uint64_t kActionStream = 0xD1B54A32D192ED03ULL;
constexpr double kSchedulingSlackMs = 500;
constexpr double kBoxAnswerMs = 200;    // the driver answers a box within a few of its 10 ms polls
constexpr int kHighestComPort = 10;
constexpr int kRedraws = 20;            // tries to find a live control
// The value written to "Factory Set" to start a reset, which the row also reads while the reset
// runs.
constexpr int32_t kFactorySetRunning = 1;
// Longest wait for the camera work of one action (a factory reset polls 50 times).
constexpr int kActionWaitMs = 600000;

// The frame payload that starts a factory reset: "Factory Set" written with 1.
std::string StartFactoryResetPayload() {
    // Built with the program's own command builder, so Check can find the exact payload among the
    // bytes the camera received.
    const RegisterEntry& e = g_registerTable[static_cast<size_t>(reg::kFactorySet)];
    char payload[proto::kCommandBufferSize];
    CameraConnection::BuildCommand(payload, proto::kModeEeprom, proto::kFixedByte, e.writeArea, e.address, e.minimum,
                                   e.maximum, ToCamera(reg::kFactorySet, kFactorySetRunning));
    return payload;
}
constexpr std::array<QAbstractSlider::SliderAction, 4> kSliderSteps = {
    QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderPageStepAdd,
    QAbstractSlider::SliderPageStepSub};

// Scans the codes that name a cause, from the bad-port code up to the highest; on the first
// message that matches, code receives that code.
bool IsStatusMessage(const std::string& text, int32_t& code) {
    for (int32_t c = status::kBadPortNumber; c <= status::kHighest; ++c) {
        if (text == StatusMessageFor(c)) {
            code = c;
            return true;
        }
    }
    return false;
}

// The message of a failure that names no cause: success (0) or the
// software-error code (1), which every code out of range falls back to.
bool IsCauselessStatusMessage(const std::string& text, int32_t& code) {
    for (int32_t c : {status::kOk, status::kSoftwareError}) {
        if (text == StatusMessageFor(c)) {
            code = c;
            return true;
        }
    }
    return false;
}

// Rows the camera changes by itself during a factory reset or a detection.
bool MovesOnItsOwn(int row) { return row == reg::kFactorySet || row == reg::kWhiteSpotDetect; }

} // namespace

// A warm-up as long as a limited run is cut to half the actions, at least 1: 30 actions with
// warm-up 40 give warm-up 15. With actions 0 the warm-up stays.
DesktopSoak::DesktopSoak(DesktopSoakOptions options)
    : m_options(options), m_timeouts(sim::FaultTimeouts()), m_random(options.seed ^ kActionStream) {
    m_figures.seed = options.seed;
    m_figures.rate = options.rate;
    if (m_options.actions > 0 && m_options.warmUp >= m_options.actions) {
        m_options.warmUp = std::max(1, m_options.actions / 2);
    }
}

DesktopSoak::~DesktopSoak() {
    // The program's window and document go before the camera they talk to;
    // the program closes its channel at its end.
    m_app.reset();
}

// HOME and the XDG folders go to the temporary folder before the program starts, so its settings
// never touch the user's own.
bool DesktopSoak::Start(std::string& error) {
    if (!m_home.isValid()) {
        error = "no temporary folder for HOME";
        return false;
    }
    const QByteArray home = m_home.path().toLocal8Bit();
    ::setenv("HOME", home.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").constData(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").constData(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path() + "/config");

    // Chaos is not set here; the same options are sent again with chaos on once start-up has
    // passed.
    sim::SimOptions o;
    o.chaosSeed = m_options.seed;
    o.chaosRate = m_options.rate;
    o.chaosKinds = m_options.chaosKinds;
    o.chaosWaitMs = m_timeouts.ackAfterEnqMs;
    m_camera = std::make_unique<test::SimulatedCamera>(o);
    if (!m_camera->IsRunning()) {
        error = "simulated camera: " + m_camera->Error();
        return false;
    }
    // Every COM variable up to COM10 is cleared, so only COM1 leads anywhere, and it leads to the
    // simulated camera.
    for (int port = 1; port <= kHighestComPort; ++port) ::unsetenv(("SLTX_COM" + std::to_string(port)).c_str());
    ::setenv("SLTX_COM1", m_camera->SlavePath().c_str(), 1);

    // The driver exists before the program, so any box shown during start-up is caught in its
    // list.
    m_driver = std::make_unique<test::ModalDriver>();
    m_app = std::make_unique<Application>("sltx-remote", std::vector<std::string>{});
    // Before the channel opens: the program's session gets the scaled time-outs.
    test::OnSession(m_app->Camera(),
                    [this](CameraSession& session) { session.Connection().SetTimeouts(m_timeouts); });
    // Start returning a value counts as a failed start, as does a missing window or panel.
    if (m_app->Start().has_value() || m_app->Window() == nullptr ||
        m_app->Window()->Panel() == nullptr) {
        error = "the desktop program did not start";
        return false;
    }
    if (!m_driver->boxes.empty()) {
        error = "start-up showed a box: " + m_driver->boxes.front().text.toStdString();
        return false;
    }
    QApplication::processEvents();
    CollectControls();
    if (m_controls.empty()) {
        error = "the control panel has no controls";
        return false;
    }
    o.chaos = true;
    m_camera->SetOptions(o);
    return true;
}

// Each entry holds either a button or a scroll bar plus a label; Act checks the pointer for null,
// so a widget that has gone is skipped.
void DesktopSoak::CollectControls() {
    ControlPanel* panel = m_app->Window()->Panel();
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
        m_controls.push_back({button, nullptr, "button " + button->objectName().toStdString()});
    }
    for (QScrollBar* slider : panel->findChildren<QScrollBar*>()) {
        m_controls.push_back({nullptr, slider, "slider " + slider->objectName().toStdString()});
    }
}

const RegisterValues& DesktopSoak::Stored() const { return m_app->Camera().Snapshot().values; }

// Needs count above 0; Start refuses an empty control list, so Act's draws always have one.
size_t DesktopSoak::Draw(size_t count) { return static_cast<size_t>(m_random() % count); }

// Draws up to kRedraws times and skips disabled, hidden or gone widgets. The returned kind is the
// category used in the figures, and "no live control" is still counted as an action.
std::string DesktopSoak::Act() {
    for (int attempt = 0; attempt < kRedraws; ++attempt) {
        const Control& c = m_controls[Draw(m_controls.size())];
        QWidget* widget = c.button ? static_cast<QWidget*>(c.button.data()) : c.slider.data();
        if (widget == nullptr || !widget->isEnabled() || !widget->isVisible()) {
            continue;
        }
        if (c.button) {
            c.button->click();
            return "button click";
        }
        c.slider->triggerAction(kSliderSteps[Draw(kSliderSteps.size())]);
        return "scroll bar step";
    }
    return "no live control";
}

// Only the first maxProblems are kept as text; callers count every problem in the figures
// regardless.
void DesktopSoak::Problem(int number, const std::string& kind, const std::string& what) {
    if (static_cast<int>(m_figures.problems.size()) < m_options.maxProblems) {
        m_figures.problems.push_back("action " + std::to_string(number) + " (" + kind + "): " + what);
    }
}

// A box whose message names a status code is a failure; a box with the message of code 0 or 1 is a
// rule break; an action with no failure box counts as a success. Only rows whose stored value
// changed during the action are compared with the camera, so a row left stale by a failed read is
// allowed.
void DesktopSoak::Check(int number, const std::string& kind, double elapsedMs, int enquiries,
                        const RegisterSnapshot& storedBefore) {
    // Boxes: a status message names the cause of its failure.
    int errorBoxes = 0;
    // -1 means no causeless box was seen; with several, the last one's code is reported.
    int32_t causeless = -1;
    for (const test::SeenBox& box : m_driver->boxes) {
        const std::string text = box.text.toStdString();
        int32_t code = 0;
        if (IsStatusMessage(text, code)) {
            ++errorBoxes;
            ++m_figures.failuresByCode[static_cast<size_t>(code)];
        } else {
            if (IsCauselessStatusMessage(text, code)) causeless = code;
            ++m_otherBoxes[text];
        }
    }
    if (causeless >= 0) {
        ++m_figures.ruleBreaks;
        Problem(number, kind, "an error box with status code " + std::to_string(causeless));
    }
    if (errorBoxes == 0) ++m_figures.successes;

    // A value stored during the action is one the camera holds. "Factory Set"
    // reads 1 from the write that starts a reset until the reset ends; a poll
    // that failed leaves the 1 stored while the camera goes on to 0.
    const std::vector<std::string> payloads = m_camera->Payloads();
    const bool resetStarted =
        std::find(payloads.begin(), payloads.end(), StartFactoryResetPayload()) != payloads.end();
    for (int i = 0; i < reg::kCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int32_t stored = Stored().GetValue(i);
        const int32_t shown = m_app->Document()->GetValue(i);
        if (shown != stored) {
            ++m_figures.wrongValues;
            Problem(number, kind, "row " + std::to_string(i) + " shown " + std::to_string(shown) + ", stored " +
                                      std::to_string(stored));
        }
        if (stored == storedBefore[k]) continue;
        // A changed value is accepted when it equals the camera's value after the action; for the
        // two rows the camera moves itself, also its value before; and for "Factory Set", 1 when a
        // reset was started.
        const bool isTrue = stored == m_truthAfter[k] || (MovesOnItsOwn(i) && stored == m_truthBefore[k]) ||
                            (i == reg::kFactorySet && resetStarted && stored == kFactorySetRunning);
        if (!isTrue) {
            ++m_figures.wrongValues;
            Problem(number, kind, "row " + std::to_string(i) + " stored " + std::to_string(stored) + ", camera " +
                                      std::to_string(m_truthAfter[k]));
        }
    }

    // At least one exchange is allowed even when no enquiry was counted. With 3 enquiries, an
    // exchange bound of 100 ms and one box, the bound is 300 + 200 + 500 = 1000 ms.
    const double bound = std::max(1, enquiries) * ExchangeBoundMs(m_timeouts) +
                         static_cast<double>(m_driver->boxes.size()) * kBoxAnswerMs + kSchedulingSlackMs;
    m_figures.longestMs = std::max(m_figures.longestMs, elapsedMs);
    m_figures.longestBoundRatio = std::max(m_figures.longestBoundRatio, elapsedMs / bound);
    if (elapsedMs > bound) {
        ++m_figures.hangs;
        Problem(number, kind, "took " + std::to_string(static_cast<long>(elapsedMs)) + " ms, bound " +
                                  std::to_string(static_cast<long>(bound)) + " ms");
    }
}

// Stops at whichever limit comes first; 0 removes that limit, and with both at 0 the loop never
// ends.
SoakFigures DesktopSoak::Run() {
    const auto runStart = Clock::now();
    auto elapsedSeconds = [&] { return std::chrono::duration<double>(Clock::now() - runStart).count(); };
    int number = 0;
    while ((m_options.actions == 0 || number < m_options.actions) &&
           (m_options.seconds == 0 || elapsedSeconds() < m_options.seconds)) {
        ++number;
        m_truthBefore = CameraTruth::Snapshot(*m_camera);
        RegisterSnapshot storedBefore{};
        for (int i = 0; i < reg::kCount; ++i) storedBefore[static_cast<size_t>(i)] = Stored().GetValue(i);
        // The difference after the action gives the number of enquiries used for the time bound.
        const int enquiriesBefore = m_camera->Stats().enquiries;

        const auto start = Clock::now();
        const std::string kind = Act();
        // The action queued its camera work; the window waits for none of it.
        const bool idle = test::WaitForCamera(m_app->Camera(), kActionWaitMs);
        const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        QApplication::processEvents();   // what the last completion queued (repaints, the idle "Ready")
        if (!idle) {
            ++m_figures.hangs;
            Problem(number, kind, "the camera was not idle after " + std::to_string(kActionWaitMs) + " ms");
        }

        m_truthAfter = CameraTruth::Snapshot(*m_camera);
        ++m_figures.operations;
        ++m_figures.operationsByKind[kind];
        Check(number, kind, elapsedMs, m_camera->Stats().enquiries - enquiriesBefore, storedBefore);
        if (m_options.verbose) {
            std::fprintf(stderr, "%6d %-16s %zu boxes %7.1f ms\n", number, kind.c_str(), m_driver->boxes.size(),
                         elapsedMs);
        }
        // Cleared after Check, so the next action's Check sees only its own boxes and payloads.
        m_driver->boxes.clear();
        m_camera->ClearPayloads();

        // Samples descriptors and memory; samples after the warm-up are the ones judged for
        // growth.
        m_figures.SampleProcess(number, m_options.warmUp);
    }
    m_figures.SampleEnd();
    m_figures.seconds = elapsedSeconds();
    // The faults the camera actually injected, by kind, from its statistics.
    m_figures.faultsByKind = m_camera->Stats().chaosFaults;
    return m_figures;
}

} // namespace sltx::soak
