#pragma once
// Dialog 132 "Select Communication System": the first window of the program.
// The user picks a COM port and baud rate, or a Camera Link board maker or
// library; OPEN lets the program start, anything else ends it.

#include <QDialog>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "platform/ChannelProbe.h"
#include "platform/SerialPortDiscovery.h"

class QButtonGroup;
class QTimer;

class ChannelSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChannelSetupDialog(QWidget* parent = nullptr);

    bool m_open = false;       // ended by OPEN
    int m_kind = 0;            // 0 COM port, 1 Camera Link board
    int m_choice = 0;          // 0..9 COM 1..COM10, 10 Euresys, 11 Matrox, 12 Other Factory
    int m_baud = 0;            // 0 9600, 1 115200
    QString m_libraryPath;   // library for Other Factory
    // Device names chosen in the dialog for COM ports, by COM number; start-up
    // stores them as "Ports"/"COM<n>" once OPEN was pressed.
    std::map<int, std::string> m_portMappings;

    void OnChooseComPort();
    void OnChooseBoard();
    void OnChooseOtherBoard();
    void OnOpen();
    void OnCancelButton();
    void OnBrowse();

private:
    void OnChoiceClicked(int id);
    // Fields into the controls (true) or controls into the fields (false).
    void UpdateData(bool toControls);
    void EnableBaudControls(bool enable);
    void EnableLibraryControls(bool enable);
    // Shows the device the chosen COM port opens, whether it is there, and
    // the discovered ports to map it to.
    void UpdatePortDevice();
    void OnMapToActivated(int index);
    int ChosenComPort() const;   // 1..10, 0 for a board
    // The name the chosen COM port opens (environment, choice in the dialog, setting).
    std::string ChosenPortName(bool* fromEnvironment) const;
    // "NAME  -  STATE" on the device line, the middle of a long name giving way.
    void ShowDevice(const std::string& name, const QString& state);
    // Tries the chosen network name on a thread; the timer picks up the outcome.
    void OnTestConnection();
    void OnProbeTick();

    QButtonGroup* m_choiceGroup = nullptr;
    QButtonGroup* m_baudGroup = nullptr;
    bool m_browsing = false;
    sltx::SysfsRoots m_roots;
    std::vector<sltx::SerialPortInfo> m_ports;   // found once, when the dialog opens
    sltx::ChannelProbe m_probe;
    std::string m_probeName;                     // the name the running or last test tried
    QString m_probeOutcome;                      // its outcome, shown while that name is chosen
    QTimer* m_probeTimer = nullptr;
};
