/*
 * Reads and writes the program's settings through a new QSettings opened on each call, named by
 * the company and title texts of the string table. Keys are "group/entry" in groups such as
 * Settings, Recent File List, Ports and Tls.
 */
#include "app/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "app/AppStringIds.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

namespace sltx::settings {
namespace {

// Joins group and entry with a slash, e.g. Key("Settings", "COM Port") gives "Settings/COM Port".
QString Key(const char* section, const QString& entry) { return QString::fromUtf8(section) + u'/' + entry; }

} // namespace

std::unique_ptr<QSettings> Open() {
    return std::make_unique<QSettings>(QString::fromUtf8(LoadString(str::kCompanyKey)),
                                       QString::fromUtf8(LoadString(str::kAppTitle)));
}

int ReadComPort() {
    // kComPortDefault when no port is stored.
    return Open()->value(Key(kSettingsSection, QString::fromUtf8(kComPortEntry)), kComPortDefault).toInt();
}

void WriteComPort(int port) { Open()->setValue(Key(kSettingsSection, QString::fromUtf8(kComPortEntry)), port); }

std::vector<std::string> ReadRecentFiles(std::size_t count) {
    const auto s = Open();
    std::vector<std::string> files;
    // Numbering starts at 1, and a missing entry reads as an empty string, so the vector always
    // holds count items.
    for (std::size_t i = 1; i <= count; ++i) {
        files.push_back(s->value(Key(kRecentSection, QString::fromUtf8(kRecentEntry).arg(i))).toString().toStdString());
    }
    return files;
}

void WriteRecentFiles(const std::vector<std::string>& files, std::size_t count) {
    const auto s = Open();
    for (std::size_t i = 1; i <= count; ++i) {
        const QString key = Key(kRecentSection, QString::fromUtf8(kRecentEntry).arg(i));
        // Slots past the end of files are removed, so a shorter list leaves no stale FileN behind;
        // files beyond count are not stored.
        if (i <= files.size()) s->setValue(key, QString::fromStdString(files[i - 1]));
        else s->remove(key);
    }
}

std::string PortPath(int port) {
    // Port 3 reads the key "Ports/COM3".
    return Open()->value(Key(kPortsSection, QStringLiteral("COM%1").arg(port))).toString().toStdString();
}

ChannelOptions ReadChannelOptions() {
    const std::unique_ptr<QSettings> stored = Open();
    const auto text = [&](const char* entry) {
        return stored->value(Key(kTlsSection, QString::fromLatin1(entry))).toString().toStdString();
    };
    ChannelOptions options;
    // Missing path entries read as empty strings; Insecure is false unless stored.
    options.tlsCaFile = text("CaFile");
    options.tlsCertFile = text("CertFile");
    options.tlsKeyFile = text("KeyFile");
    options.tlsInsecure = stored->value(Key(kTlsSection, QStringLiteral("Insecure")), false).toBool();
    return options;
}

void WritePortPath(int port, const std::string& path) {
    Open()->setValue(Key(kPortsSection, QStringLiteral("COM%1").arg(port)), QString::fromStdString(path));
}

bool RemoveAll() {
    const auto s = Open();
    const QString file = s->fileName();
    // The store is emptied and synced first, so the values are gone even when the file cannot be
    // deleted.
    s->clear();
    s->sync();
    const bool synced = s->status() == QSettings::NoError;
    // A file that still exists and cannot be removed makes the result false; otherwise the sync
    // status decides it, whatever rmdir does.
    if (QFile::exists(file) && !QFile::remove(file)) return false;
    QDir().rmdir(QFileInfo(file).absolutePath());   // the company folder, when nothing else is in it
    return synced;
}

} // namespace sltx::settings
