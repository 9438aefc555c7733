#pragma once
// The desktop file-type registration of the data files (*.sl): a
// shared-mime-info package for application/x-sltx-document and a hidden
// .desktop entry that opens such a file with this program, both written under
// $XDG_DATA_HOME on every start and removed again by "Unregister". When the
// installed package's system-wide entry and type are found in $XDG_DATA_DIRS,
// nothing is written for the user.

#include <QString>

namespace sltx::desktop {

inline constexpr const char* kMimeType = "application/x-sltx-document";
inline constexpr const char* kGlob = "*.sl";
inline constexpr const char* kMimePackageName = "sltx-remote.xml";
inline constexpr const char* kDesktopEntryName = "sltx-remote-document.desktop";

QString MimePackagePath();    // $XDG_DATA_HOME/mime/packages/sltx-remote.xml
QString DesktopEntryPath();   // $XDG_DATA_HOME/applications/sltx-remote-document.desktop

// True when a MIME type other than ours already claims *.sl.
bool ExtensionClaimedByOtherType();

// The shared-mime-info package; the *.sl glob only when withGlob.
QByteArray MimePackage(bool withGlob);
// The .desktop entry whose Exec runs programPath (quoted) with the file (%f).
QByteArray DesktopEntry(const QString& programPath);
// Exec-line form of a path: double quotes, with ", `, $ and \ escaped.
QString QuoteExecArgument(const QString& path);

// True when a folder of $XDG_DATA_DIRS holds the package's
// applications/sltx-remote.desktop and mime/packages/sltx-remote.xml.
bool SystemWideRegistration();

// Writes both files when their contents differ and refreshes the desktop's
// caches; writes nothing when the system-wide registration is there.
bool Register(const QString& programPath);
// Removes both files, and the user's MIME database and desktop cache when
// nothing but ours made them; true when neither file is left.
bool Unregister();

} // namespace sltx::desktop
