#pragma once
// Dialog 132 "Select Communication System": the first window of the program.
// The user picks a COM port and baud rate, or a Camera Link board maker or
// library; OPEN lets the program start, anything else ends it. Choose()
// runs it and returns what was chosen with OPEN.

#include <QDialog>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ChannelChoice.h"
#include "platform/ChannelProbe.h"
#include "platform/SerialPortDiscovery.h"

class QButtonGroup;
class QTimer;

class ChannelSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChannelSetupDialog(QWidget* parent = nullptr);

    // Runs the dialog modally: the choice when it ended by OPEN, empty when
    // it was cancelled or closed.
    std::optional<sltx::ChannelChoice> Choose();
    // What the dialog ended with, read after exec(): as Choose() returns it.
    const std::optional<sltx::ChannelChoice>& Chosen() const { return m_chosen; }

private:
    void OnChooseComPort();
    void OnChooseBoard();
    void OnChooseOtherBoard();
    void OnOpen();
    void OnCancelButton();
    void OnBrowse();
    void OnChoiceClicked(int id);
    // The controls set to show a choice.
    void ShowChoice(const sltx::ChannelChoice& choice);
    // The choice the controls show.
    sltx::ChannelChoice ReadChoice() const;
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
    // Device names chosen in the dialog for COM ports, by COM number.
    std::map<int, std::string> m_portMappings;
    std::optional<sltx::ChannelChoice> m_chosen;
    sltx::SysfsRoots m_roots;
    std::vector<sltx::SerialPortInfo> m_ports;   // found once, when the dialog opens
    sltx::ChannelProbe m_probe;
    std::string m_probeName;                     // the name the running or last test tried
    QString m_probeOutcome;                      // its outcome, shown while that name is chosen
    QTimer* m_probeTimer = nullptr;
};
