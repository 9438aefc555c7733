#include "app/DesktopRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "app/AppStringIds.h"
#include "document/DocumentType.h"

namespace sltx::desktop {
namespace {

constexpr const char* kMimeFolder = "mime";
constexpr const char* kPackagesFolder = "mime/packages";
constexpr const char* kApplicationsFolder = "applications";
constexpr const char* kUpdateMime = "update-mime-database";
constexpr const char* kUpdateDesktop = "update-desktop-database";
// The system-wide files of the installed package.
constexpr const char* kSystemDesktopEntryName = "sltx-remote.desktop";
// What update-desktop-database writes into a folder of desktop entries.
constexpr const char* kDesktopCacheName = "mimeinfo.cache";
// Data files start with the length byte 23 and the header text.
constexpr const char* kHeaderMagicOffset = "1";
constexpr const char* kHeaderMagic = "SL-Q90 Data Version1.00";

QString DataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString XmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// Writes the file only when its contents change; true when it holds them afterwards.
bool WriteIfChanged(const QString& path, const QByteArray& contents, bool& changed) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == contents) return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) return false;
    changed = true;
    return true;
}

bool RemoveIfPresent(const QString& path) { return !QFile::exists(path) || QFile::remove(path); }

// Rebuilds the desktop's caches in the background; a missing tool is no error.
void RefreshCaches() {
    const QString mimeTool = QStandardPaths::findExecutable(QString::fromLatin1(kUpdateMime));
    if (!mimeTool.isEmpty()) QProcess::startDetached(mimeTool, {DataHome() + u'/' + QString::fromLatin1(kMimeFolder)});
    const QString desktopTool = QStandardPaths::findExecutable(QString::fromLatin1(kUpdateDesktop));
    if (!desktopTool.isEmpty()) {
        QProcess::startDetached(desktopTool, {DataHome() + u'/' + QString::fromLatin1(kApplicationsFolder)});
    }
}

QString MimeFolder() { return DataHome() + u'/' + QString::fromLatin1(kMimeFolder); }
QString ApplicationsFolder() { return DataHome() + u'/' + QString::fromLatin1(kApplicationsFolder); }

// After our files are gone: the user's MIME database, when no package of any
// program is left in it, holds only what update-mime-database made from ours;
// the desktop cache likewise when no entry is left beside it. Both go, so
// that nothing a run wrote stays behind. Returns true when nothing is left to
// refresh.
bool RemoveEmptyCaches() {
    bool mimeGone = false;
    const QDir packages(DataHome() + u'/' + QString::fromLatin1(kPackagesFolder));
    if (!packages.exists() || packages.isEmpty()) mimeGone = QDir(MimeFolder()).removeRecursively();
    bool entriesGone = false;
    const QDir applications(ApplicationsFolder());
    if (applications.entryList({QStringLiteral("*.desktop")}, QDir::Files).isEmpty()) {
        entriesGone = RemoveIfPresent(ApplicationsFolder() + u'/' + QString::fromLatin1(kDesktopCacheName));
        if (applications.exists() && applications.isEmpty()) QDir().rmdir(ApplicationsFolder());
    }
    return mimeGone && entriesGone;
}

} // namespace

bool SystemWideRegistration() {
    const QString home = DataHome();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (dir == home) continue;
        if (QFile::exists(dir + u'/' + QString::fromLatin1(kApplicationsFolder) + u'/' +
                          QString::fromLatin1(kSystemDesktopEntryName)) &&
            QFile::exists(dir + u'/' + QString::fromLatin1(kPackagesFolder) + u'/' +
                          QString::fromLatin1(kMimePackageName))) {
            return true;
        }
    }
    return false;
}

QString MimePackagePath() {
    return DataHome() + u'/' + QString::fromLatin1(kPackagesFolder) + u'/' + QString::fromLatin1(kMimePackageName);
}

QString DesktopEntryPath() {
    return DataHome() + u'/' + QString::fromLatin1(kApplicationsFolder) + u'/' + QString::fromLatin1(kDesktopEntryName);
}

bool ExtensionClaimedByOtherType() {
    const QMimeDatabase db;
    const QString ours = QString::fromLatin1(kMimeType);
    // After the first run the database lists our own type for *.sl: that is no claim.
    for (const QMimeType& type : db.mimeTypesForFileName(QStringLiteral("x.sl"))) {
        if (type.name() != ours && !type.aliases().contains(ours)) return true;
    }
    return false;
}

QByteArray MimePackage(bool withGlob) {
    QString xml;
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(QString::fromLatin1(kMimeType));
    xml += QStringLiteral("    <comment>%1</comment>\n").arg(XmlEscaped(DocumentTypeField(str::kDocRegistryTypeName)));
    if (withGlob) xml += QStringLiteral("    <glob pattern=\"%1\"/>\n").arg(QString::fromLatin1(kGlob));
    xml += QStringLiteral("    <magic priority=\"50\"><match type=\"string\" offset=\"%1\" value=\"%2\"/></magic>\n")
               .arg(QString::fromLatin1(kHeaderMagicOffset), QString::fromLatin1(kHeaderMagic));
    xml += QStringLiteral("  </mime-type>\n</mime-info>\n");
    return xml.toUtf8();
}

QString QuoteExecArgument(const QString& path) {
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    // The desktop file's own string escapes: a backslash is written twice; '%' is a field code.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

QByteArray DesktopEntry(const QString& programPath) {
    QString entry;
    entry += QStringLiteral("[Desktop Entry]\n");
    entry += QStringLiteral("Type=Application\n");
    entry += QStringLiteral("Name=%1\n").arg(DocumentTypeField(str::kDocRegistryTypeName));
    entry += QStringLiteral("Comment=%1\n").arg(DocumentTypeField(str::kDocRegistryTypeId));
    entry += QStringLiteral("Exec=%1 %f\n").arg(QuoteExecArgument(programPath));
    entry += QStringLiteral("MimeType=%1;\n").arg(QString::fromLatin1(kMimeType));
    entry += QStringLiteral("Icon=sltx-remote\n");
    entry += QStringLiteral("NoDisplay=true\n");
    entry += QStringLiteral("Terminal=false\n");
    return entry.toUtf8();
}

bool Register(const QString& programPath) {
    // The installed package registers the type for every user.
    if (SystemWideRegistration()) return true;
    bool changed = false;
    const bool mimeOk = WriteIfChanged(MimePackagePath(), MimePackage(!ExtensionClaimedByOtherType()), changed);
    const bool entryOk = WriteIfChanged(DesktopEntryPath(), DesktopEntry(programPath), changed);
    if (changed) RefreshCaches();
    return mimeOk && entryOk;
}

bool Unregister() {
    const bool present = QFile::exists(MimePackagePath()) || QFile::exists(DesktopEntryPath());
    const bool removed = RemoveIfPresent(MimePackagePath()) & RemoveIfPresent(DesktopEntryPath());
    if (present && !RemoveEmptyCaches()) RefreshCaches();
    return removed;
}

} // namespace sltx::desktop
