#pragma once
// The camera simulator behind "sltx-remote --simulate": sltx-camsim started on
// a pseudo-terminal and COM1 mapped to it for this run (SLTX_COM1 in the
// program's own environment). The simulator ends with the program: stopped
// when this object goes, and on its own when the program's end of its input
// pipe closes (a crash included).

#include <QProcess>
#include <QString>

class SimulatorProcess {
public:
    static constexpr const char* kProgramName = "sltx-camsim";
    static constexpr const char* kComVariable = "SLTX_COM1";

    SimulatorProcess() = default;
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // sltx-camsim beside the program (installed) or in the build's sim/ folder; empty if none.
    static QString FindProgram(const QString& programFolder);

    // Starts the simulator, waits for its device path and maps COM1 to it.
    // False with a reason in error when it could not be started.
    bool Start(const QString& program, QString& error);
    void Stop();

    const QString& SlavePath() const { return m_slavePath; }

private:
    QProcess m_process;
    QString m_slavePath;
};
