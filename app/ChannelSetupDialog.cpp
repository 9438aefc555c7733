/*
 * Runs the channel selection dialog: one button group picks a COM port or a board, a second picks
 * the baud rate, and a line edit holds the library for the other-maker choice. For a COM port, the
 * device line and the map-to list show which device name the port resolves to (environment, then a
 * mapping made in this dialog, then the stored setting) and which discovered ports it could be
 * mapped to. Mappings picked here stay in m_portMappings and leave the dialog only inside the
 * ChannelChoice built when OPEN is pressed. A connection test runs through m_probe while a timer
 * polls it, and each state change redraws the device line through UpdatePortDevice.
 */
#include "app/ChannelSetupDialog.h"

#include "app/AppSettings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/AppSettings.h"
#include "app/AppStringIds.h"
#include "comm/CameraConnection.h"
#include "platform/ChannelAddress.h"
#include "widgets/DialogBuilder.h"
#include "res/ChannelSetupLayout.h"
#include "res/StringTable.h"

namespace cs = sltx::commsetup;
using sltx::ui::FindControl;

namespace {

QString Text(int id) { return QString::fromUtf8(sltx::LoadString(id)); }

// Choice index of a button of the choice group, and back.
int ChoiceOfId(int id) {
    // The COM button ids are taken as consecutive, so the offset from kCom1 is the choice index;
    // any other id, including -1 when no button is checked, becomes the other-factory choice.
    if (id >= cs::kCom1 && id <= cs::kCom10) return id - cs::kCom1;
    if (id == cs::kEuresys) return cs::kChoiceEuresys;
    if (id == cs::kMatrox) return cs::kChoiceMatrox;
    return cs::kChoiceOtherFactory;
}

// A library name typed without extension is looked for as a shared object.
constexpr const char* kLibrarySuffix = "so";

// Texts of the COM port device line.
constexpr const char* kPresent = "present";
constexpr const char* kNotPresent = "not present";
// The %1 is filled with the COM number, so COM3 reads "set by SLTX_COM3".
constexpr const char* kFromEnvironment = "set by SLTX_COM%1";
constexpr const char* kNotDiscovered = "%1 (as set)";
constexpr const char* kDiscoveredPort = "%1  (%2)";
constexpr const char* kTesting = "testing the connection...";
constexpr const char* kReached = "reached";
constexpr const char* kNotReached = "not reached: %1";
// How often the dialog looks whether a connection test has ended.
constexpr int kProbePollMs = 50;

// Inverse of ChoiceOfId; an out-of-range choice lands on the other-factory button, so ShowChoice
// always finds a button to check.
int IdOfChoice(int choice) {
    if (choice >= cs::kChoiceCom1 && choice <= cs::kChoiceCom10) return cs::kCom1 + choice;
    if (choice == cs::kChoiceEuresys) return cs::kEuresys;
    if (choice == cs::kChoiceMatrox) return cs::kMatrox;
    return cs::kOtherFactory;
}

} // namespace

// The layout must be built before any FindControl call. The port list is discovered once, so later
// map-to lists show only the ports found when the dialog opened.
ChannelSetupDialog::ChannelSetupDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(cs::kDialogId));
    sltx::ui::BuildDialog(this, cs::Layout());
    // The groups are reached through one of their buttons, so the layout must have put kCom1 and
    // kBaud9600 into button groups.
    m_choiceGroup = FindControl<QAbstractButton>(this, cs::kCom1)->group();
    m_baudGroup = FindControl<QAbstractButton>(this, cs::kBaud9600)->group();

    connect(m_choiceGroup, &QButtonGroup::idClicked, this, &ChannelSetupDialog::OnChoiceClicked);
    connect(FindControl<QPushButton>(this, cs::kOpen), &QPushButton::clicked, this, &ChannelSetupDialog::OnOpen);
    connect(FindControl<QPushButton>(this, cs::kCancel), &QPushButton::clicked, this, &ChannelSetupDialog::OnCancelButton);
    connect(FindControl<QPushButton>(this, cs::kBrowse), &QPushButton::clicked, this, &ChannelSetupDialog::OnBrowse);
    connect(FindControl<QComboBox>(this, cs::kMapTo), &QComboBox::activated, this, &ChannelSetupDialog::OnMapToActivated);
    connect(FindControl<QPushButton>(this, cs::kTestConnection), &QPushButton::clicked, this,
            &ChannelSetupDialog::OnTestConnection);
    m_probeTimer = new QTimer(this);
    m_probeTimer->setInterval(kProbePollMs);
    connect(m_probeTimer, &QTimer::timeout, this, &ChannelSetupDialog::OnProbeTick);
    // Discovery reads sysfs only; no device is opened to find the ports.
    m_roots = sltx::SysfsRoots::FromEnvironment();
    m_ports = sltx::SerialPortDiscovery::List(m_roots);
    // A default ChannelChoice checks choice 0 and baud index 0 and empties the library field;
    // setChecked does not emit idClicked, so the enable handlers are not run by this.
    ShowChoice(sltx::ChannelChoice{});
    UpdatePortDevice();
}

// m_chosen is cleared first so a second run does not return the previous result; only OnOpen sets
// it, so any other way of ending exec returns empty.
std::optional<sltx::ChannelChoice> ChannelSetupDialog::Choose() {
    m_chosen.reset();
    exec();
    return m_chosen;
}

// With consecutive COM ids, kCom1 gives 1; a board button, or no checked button (-1), gives 0.
int ChannelSetupDialog::ChosenComPort() const {
    const int id = m_choiceGroup->checkedId();
    return id >= cs::kCom1 && id <= cs::kCom10 ? id - cs::kCom1 + 1 : 0;
}

// fromEnvironment is always written and must not be null. An environment path wins over a mapping
// picked in this dialog, which wins over the stored setting.
std::string ChannelSetupDialog::ChosenPortName(bool* fromEnvironment) const {
    const int port = ChosenComPort();
    const std::string environment = CameraConnection::PortPathFromEnvironment(port);
    *fromEnvironment = !environment.empty();
    const auto pending = m_portMappings.find(port);
    return !environment.empty()                ? environment
           : pending != m_portMappings.end() ? pending->second
                                             : CameraConnection::DevicePathForPort(port, sltx::settings::PortPath);
}

// Rebuilds the device line and the map-to list from scratch on every call, so each change (choice
// click, mapping, test start or end) calls it again.
void ChannelSetupDialog::UpdatePortDevice() {
    auto* mapTo = FindControl<QComboBox>(this, cs::kMapTo);
    auto* test = FindControl<QPushButton>(this, cs::kTestConnection);
    const int port = ChosenComPort();
    for (int id : {cs::kPortDeviceBox, cs::kPortDeviceCaption, cs::kPortDevice, cs::kMapToCaption}) {
        FindControl<QWidget>(this, id)->setEnabled(port != 0);
    }
    mapTo->clear();
    if (port == 0) {
        FindControl<QLabel>(this, cs::kPortDevice)->clear();
        mapTo->setEnabled(false);
        test->setEnabled(false);
        return;
    }
    bool fromEnvironment = false;
    const std::string name = ChosenPortName(&fromEnvironment);
    // A server's port is known only by connecting (Test); a device node by its presence.
    const std::string network = sltx::DescribeNetworkName(name);
    // A name that DescribeNetworkName recognises shows that description; any other name is checked
    // for presence under m_roots.
    QString state = !network.empty() ? QString::fromStdString(network)
                                     : QString::fromLatin1(sltx::SerialPortDiscovery::Exists(name, m_roots)
                                                               ? kPresent
                                                               : kNotPresent);
    // The test outcome shows only while the tested name is chosen: switching ports hides it, and
    // switching back shows it again until another test runs.
    if (name == m_probeName && !m_probeOutcome.isEmpty()) state += QStringLiteral("  -  ") + m_probeOutcome;
    if (fromEnvironment) state += QStringLiteral("  -  ") + QString::fromLatin1(kFromEnvironment).arg(port);
    ShowDevice(name, state);
    // Test is offered only for a name that parses as a channel address and while no test is
    // running.
    test->setEnabled(sltx::ParseChannelAddress(name).has_value() && !m_probe.Running());

    // The discovered ports by description; the one the name leads to is chosen.
    int current = -1;
    for (const sltx::SerialPortInfo& p : m_ports) {
        // Taking the count before addItem gives the index of the item about to be added; the
        // current < 0 check keeps the first match when several ports lead to the same device. Item
        // data is the port's stable name, which OnMapToActivated stores.
        if (current < 0 && sltx::SerialPortDiscovery::SameDevice(name, p.device, m_roots)) current = mapTo->count();
        mapTo->addItem(QString::fromLatin1(kDiscoveredPort)
                           .arg(QString::fromStdString(p.description), QString::fromStdString(p.name)),
                       QString::fromStdString(p.StableName()));
    }
    if (current < 0) {
        // A name that leads to no discovered port stays as the first entry.
        mapTo->insertItem(0, QString::fromLatin1(kNotDiscovered).arg(QString::fromStdString(name)),
                          QString::fromStdString(name));
        current = 0;
    }
    // setCurrentIndex does not emit activated, so showing the current name here records no
    // mapping.
    mapTo->setCurrentIndex(current);
    // SLTX_COM<n> wins over any stored mapping: nothing to choose then.
    mapTo->setEnabled(!fromEnvironment);
}

void ChannelSetupDialog::OnTestConnection() {
    bool fromEnvironment = false;
    const std::string name = ChosenPortName(&fromEnvironment);
    // The button is disabled in both of these cases, so this guard only catches a call that
    // bypasses it.
    if (m_probe.Running() || !sltx::ParseChannelAddress(name)) return;
    // Name and "testing" text are set before the start so that the refresh below shows them and
    // disables Test.
    m_probeName = name;
    m_probeOutcome = QString::fromLatin1(kTesting);
    m_probe.Start(name, sltx::settings::ReadChannelOptions());
    m_probeTimer->start();
    UpdatePortDevice();
}

// Polled every kProbePollMs; Finished stays false while the test runs, then its outcome replaces
// the "testing" text.
void ChannelSetupDialog::OnProbeTick() {
    bool opened = false;
    std::string cause;
    if (!m_probe.Finished(&opened, &cause)) return;
    m_probeTimer->stop();
    m_probeOutcome = opened ? QString::fromLatin1(kReached)
                            : QString::fromLatin1(kNotReached).arg(QString::fromStdString(cause));
    UpdatePortDevice();
}

void ChannelSetupDialog::ShowDevice(const std::string& name, const QString& state) {
    auto* device = FindControl<QLabel>(this, cs::kPortDevice);
    const QString separator = QStringLiteral("  -  ");
    const QString full = QString::fromStdString(name) + separator + state;
    // A by-id name may be longer than the line: its middle gives way, the
    // state stays readable; the tip shows it all.
    const int room = device->contentsRect().width() - device->fontMetrics().horizontalAdvance(separator + state) -
                     device->fontMetrics().averageCharWidth();
    // The room for the name is the line width minus the separator and state and one average
    // character of margin: a 400 px line with a 150 px state part and 7 px characters leaves 243
    // px for the elided name.
    const QString shown =
        device->fontMetrics().horizontalAdvance(full) <= device->contentsRect().width()
            ? full
            : device->fontMetrics().elidedText(QString::fromStdString(name), Qt::ElideMiddle, room) + separator + state;
    device->setText(shown);
    device->setToolTip(full);
}

void ChannelSetupDialog::OnMapToActivated(int index) {
    const int port = ChosenComPort();
    if (port == 0 || index < 0) return;
    // The data is a discovered port's stable name or the raw name of the "(as set)" entry. Picking
    // the stored setting again drops the pending mapping, so ReadChoice carries only real changes.
    const std::string chosen = FindControl<QComboBox>(this, cs::kMapTo)->itemData(index).toString().toStdString();
    // Choosing what is stored already leaves nothing to store.
    if (chosen == CameraConnection::DevicePathForPort(port, sltx::settings::PortPath)) m_portMappings.erase(port);
    else m_portMappings[port] = chosen;
    UpdatePortDevice();
}

void ChannelSetupDialog::OnChoiceClicked(int id) {
    if (id >= cs::kCom1 && id <= cs::kCom10) OnChooseComPort();
    else if (id == cs::kEuresys || id == cs::kMatrox) OnChooseBoard();
    else if (id == cs::kOtherFactory) OnChooseOtherBoard();
    // Refreshed after every choice, since the device line is enabled only for COM ports.
    UpdatePortDevice();
}

void ChannelSetupDialog::EnableBaudControls(bool enable) {
    for (int id : {cs::kBaud9600, cs::kBaud115200, cs::kBaudBox}) FindControl<QWidget>(this, id)->setEnabled(enable);
}

void ChannelSetupDialog::EnableLibraryControls(bool enable) {
    for (int id : {cs::kLibraryPath, cs::kLibraryExtension, cs::kBrowse}) {
        FindControl<QWidget>(this, id)->setEnabled(enable);
    }
}

void ChannelSetupDialog::OnChooseComPort() {
    EnableBaudControls(true);
    EnableLibraryControls(false);
}

void ChannelSetupDialog::OnChooseBoard() {
    EnableBaudControls(false);
    EnableLibraryControls(false);
}

void ChannelSetupDialog::OnChooseOtherBoard() {
    EnableBaudControls(false);
    EnableLibraryControls(true);
}

// The choice is read before accept because accept ends exec and Choose then returns m_chosen.
void ChannelSetupDialog::OnOpen() {
    m_chosen = ReadChoice();
    accept();
}

void ChannelSetupDialog::OnCancelButton() {
    m_chosen.reset();
    reject();
}

void ChannelSetupDialog::ShowChoice(const sltx::ChannelChoice& choice) {
    m_choiceGroup->button(IdOfChoice(choice.choice))->setChecked(true);
    m_baudGroup->button(choice.baudIndex == cs::kBaudIndex115200 ? cs::kBaud115200 : cs::kBaud9600)->setChecked(true);
    FindControl<QLineEdit>(this, cs::kLibraryPath)->setText(QString::fromStdString(choice.libraryPath));
}

// The mappings of every COM port changed in the dialog are copied, not only that of the checked
// port.
sltx::ChannelChoice ChannelSetupDialog::ReadChoice() const {
    sltx::ChannelChoice choice;
    choice.choice = ChoiceOfId(m_choiceGroup->checkedId());
    choice.baudIndex = m_baudGroup->checkedId() == cs::kBaud115200 ? cs::kBaudIndex115200 : cs::kBaudIndex9600;
    choice.libraryPath = FindControl<QLineEdit>(this, cs::kLibraryPath)->text().toStdString();
    choice.portMappings = m_portMappings;
    return choice;
}

void ChannelSetupDialog::OnBrowse() {
    // Guards against a second browse starting while this file dialog's exec is still running.
    if (m_browsing) return;
    m_browsing = true;
    // Camera Link serial libraries are shared objects here; ".dll" names are still offered.
    QFileDialog dialog(this, Text(sltx::str::kBrowseTitle));
    dialog.setObjectName(QStringLiteral("browseDialog"));
    dialog.setNameFilters({Text(sltx::str::kBrowseSoFilter), Text(sltx::str::kBrowseDllFilter),
                           Text(sltx::str::kBrowseAllFilter)});
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromLatin1(kLibrarySuffix));
    // Only an accepted, non-empty selection replaces the field; Cancel keeps what was typed.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().constFirst();
        if (!chosen.isEmpty()) FindControl<QLineEdit>(this, cs::kLibraryPath)->setText(chosen);
    }
    m_browsing = false;
}
