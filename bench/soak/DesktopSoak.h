#pragma once
// Soak of the desktop program: the whole program (setup dialog, start-up read,
// main window) offscreen against a camera that fails at random, its control
// panel driven at random through the controls' own public actions (a button's
// click, a scroll bar's step), every message box answered automatically.
// After every action, once the program's camera is idle again: a value the
// program stored during it is the camera's true value, and the document shows
// what the session stored; no box it showed is the status message of a
// failure without a cause (code 0 or 1); the camera work the action queued
// ended within the protocol's bound for the exchanges it started.
// After a warm-up, open descriptors must not grow and memory must stay flat.

#include <QAbstractButton>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/soak/CameraTruth.h"
#include "bench/soak/SoakFigures.h"
#include "comm/ProtocolTimeouts.h"

class Application;
class RegisterValues;

namespace sltx::test {
class ModalDriver;
class SimulatedCamera;
}

namespace sltx::soak {

struct DesktopSoakOptions {
    uint64_t seed = 1;
    double rate = 0.05;
    uint32_t chaosKinds = 0;
    int actions = 0;          // stop after this many actions (0: no limit)
    double seconds = 10;      // stop after this long (0: no limit)
    int warmUp = 50;          // actions before the descriptor and memory baseline
    int maxProblems = 20;
    bool verbose = false;
};

class DesktopSoak {
public:
    explicit DesktopSoak(DesktopSoakOptions options);
    ~DesktopSoak();
    DesktopSoak(const DesktopSoak&) = delete;
    DesktopSoak& operator=(const DesktopSoak&) = delete;

    // Starts the program against a sound camera, then turns the chaos on.
    bool Start(std::string& error);
    SoakFigures Run();
    // Box texts that were not status messages, with their counts.
    const std::map<std::string, int>& OtherBoxes() const { return m_otherBoxes; }

private:
    struct Control {
        QPointer<QAbstractButton> button;
        QPointer<QScrollBar> slider;
        std::string name;
    };
    void CollectControls();
    size_t Draw(size_t count);
    // Performs one action on a live control; its kind for the figures.
    std::string Act();
    void Check(int number, const std::string& kind, double elapsedMs, int enquiries,
               const RegisterSnapshot& storedBefore);
    void Problem(int number, const std::string& kind, const std::string& what);
    // The values the program's session stored, as its camera last reported them.
    const RegisterValues& Stored() const;

    DesktopSoakOptions m_options;
    ProtocolTimeouts m_timeouts;
    std::mt19937_64 m_random;
    QTemporaryDir m_home;
    std::unique_ptr<test::SimulatedCamera> m_camera;
    std::unique_ptr<test::ModalDriver> m_driver;
    std::unique_ptr<Application> m_app;
    std::vector<Control> m_controls;
    RegisterSnapshot m_truthBefore{};
    RegisterSnapshot m_truthAfter{};
    SoakFigures m_figures;
    std::map<std::string, int> m_otherBoxes;
};

} // namespace sltx::soak
