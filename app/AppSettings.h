#pragma once
// The program's stored settings: company "Norvale Imaging Ltd.", application
// " SL-TX(R)700_900NCK" (leading blank kept), native format under the XDG
// config folder.

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/ChannelOpener.h"

class QSettings;

namespace sltx::settings {

inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kComPortEntry = "COM Port";
inline constexpr int kComPortDefault = 1;
inline constexpr const char* kRecentSection = "Recent File List";
inline constexpr const char* kRecentEntry = "File%1";
inline constexpr const char* kPortsSection = "Ports";   // "COM<n>" = device path
// TLS of rfc2217+tls:// and tcp+tls:// names: CaFile, CertFile, KeyFile (PEM
// paths) and Insecure (true: any server certificate; warned about at start).
inline constexpr const char* kTlsSection = "Tls";

std::unique_ptr<QSettings> Open();

int ReadComPort();
void WriteComPort(int port);
std::vector<std::string> ReadRecentFiles(std::size_t count);
void WriteRecentFiles(const std::vector<std::string>& files, std::size_t count);
// Device path stored for COM n ("Ports"/"COM<n>"), empty when none.
std::string PortPath(int port);
// Stores the device name for COM n.
void WritePortPath(int port, const std::string& path);
// The TLS settings of network names ("Tls" group); defaults when none are stored.
ChannelOptions ReadChannelOptions();
// Removes every stored setting and the settings file; false when something stayed.
bool RemoveAll();

} // namespace sltx::settings
