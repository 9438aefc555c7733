/*
 * Runs the camera simulator as a child process and maps COM1 to it. Start launches the program
 * that FindProgram located, reads the first line of its standard output as the device path, and
 * puts that path into kComVariable in this process's environment. Stop ends the child, first with
 * terminate and then with kill, and the destructor calls it.
 */
#include "app/SimulatorProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kStartTimeoutMs = 5000;   // until the simulator prints its device path
constexpr int kStopTimeoutMs = 2000;
constexpr const char* kExitWithInput = "--exit-on-stdin-close";

} // namespace

SimulatorProcess::~SimulatorProcess() { Stop(); }

QString SimulatorProcess::FindProgram(const QString& programFolder) {
    const QDir folder(programFolder);
    // Tried in order: beside the program, then the build's sim folder. The first executable file
    // wins and is returned with links and ".." resolved.
    for (const QString& candidate : {folder.filePath(QString::fromLatin1(kProgramName)),
                                     folder.filePath(QStringLiteral("../sim/") + QString::fromLatin1(kProgramName))}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return info.canonicalFilePath();
    }
    return QString();
}

bool SimulatorProcess::Start(const QString& program, QString& error) {
    if (program.isEmpty()) {
        error = QStringLiteral("%1 was not found beside the program").arg(QString::fromLatin1(kProgramName));
        return false;
    }
    // The simulator's error output goes straight to this program's, so only its standard output
    // has to be read.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {QString::fromLatin1(kExitWithInput)});
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        error = m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired() ||
            !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // The last wait can deliver the line just as the process ends, so it is checked once
            // more before giving up.
            if (m_process.canReadLine()) break;
            error = QStringLiteral("%1 printed no device path").arg(program);
            Stop();
            return false;
        }
    }
    m_slavePath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    // Later output is not needed; reading it keeps the pipe from filling up.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { m_process.readAllStandardOutput(); });
    qputenv(kComVariable, m_slavePath.toLocal8Bit());
    return true;
}

void SimulatorProcess::Stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
}
