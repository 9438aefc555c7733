/*
 * Lets the user pick a COM port with a baud rate, one of two fixed boards, or another board's
 * library. It keeps the choice in public members that the caller reads after exec. Button ids and
 * choice indexes convert through ChoiceOfId and IdOfChoice. UpdateData copies the members into the
 * controls at construction and the controls into the members on Open. Each choice handler enables
 * the baud or the library controls and sets m_nKind: 0 for a COM port, 1 for any board.
 */
#include "app/CCommSetupDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/AppStringIds.h"
#include "app/DialogBuilder.h"
#include "res/CommSetupLayout.h"
#include "res/StringTable.h"

namespace cs = sltx::commsetup;
using sltx::ui::FindControl;

namespace {

QString Text(int id) { return QString::fromUtf8(sltx::LoadString(id)); }

// Choice index of a button of the choice group, and back.
int ChoiceOfId(int id) {
    // A COM button gives its offset from kCom1; e.g. the third gives 2, which the application
    // opens as COM3 (m_nChoice + 1). Any other id, including -1 when nothing is checked, counts as
    // the other-board choice.
    if (id >= cs::kCom1 && id <= cs::kCom10) return id - cs::kCom1;
    if (id == cs::kEuresys) return cs::kChoiceEuresys;
    if (id == cs::kMatrox) return cs::kChoiceMatrox;
    return cs::kChoiceOtherFactory;
}

// A library name typed without extension is looked for as a shared object.
constexpr const char* kLibrarySuffix = "so";

int IdOfChoice(int choice) {
    // The reverse of ChoiceOfId; any unlisted choice checks the other-board button.
    if (choice >= cs::kChoiceCom1 && choice <= cs::kChoiceCom10) return cs::kCom1 + choice;
    if (choice == cs::kChoiceEuresys) return cs::kEuresys;
    if (choice == cs::kChoiceMatrox) return cs::kMatrox;
    return cs::kOtherFactory;
}

} // namespace

CCommSetupDlg::CCommSetupDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(cs::kDialogId));
    sltx::ui::BuildDialog(this, cs::Layout());
    // Each group is reached through one of its buttons, so this relies on the layout putting the
    // choice buttons and the baud buttons into button groups.
    m_pChoiceGroup = FindControl<QAbstractButton>(this, cs::kCom1)->group();
    m_pBaudGroup = FindControl<QAbstractButton>(this, cs::kBaud9600)->group();

    connect(m_pChoiceGroup, &QButtonGroup::idClicked, this, &CCommSetupDlg::OnChoiceClicked);
    connect(FindControl<QPushButton>(this, cs::kOpen), &QPushButton::clicked, this, &CCommSetupDlg::OnOpen);
    connect(FindControl<QPushButton>(this, cs::kCancel), &QPushButton::clicked, this, &CCommSetupDlg::OnCancelButton);
    connect(FindControl<QPushButton>(this, cs::kBrowse), &QPushButton::clicked, this, &CCommSetupDlg::OnBrowse);
    // Pushes the members' starting values into the controls.
    UpdateData(true);
}

void CCommSetupDlg::OnChoiceClicked(int id) {
    if (id >= cs::kCom1 && id <= cs::kCom10) OnChooseComPort();
    else if (id == cs::kEuresys || id == cs::kMatrox) OnChooseBoard();
    else if (id == cs::kOtherFactory) OnChooseOtherBoard();
}

void CCommSetupDlg::EnableBaudControls(bool enable) {
    for (int id : {cs::kBaud9600, cs::kBaud115200, cs::kBaudBox}) FindControl<QWidget>(this, id)->setEnabled(enable);
}

void CCommSetupDlg::EnableLibraryControls(bool enable) {
    for (int id : {cs::kLibraryPath, cs::kLibraryExtension, cs::kBrowse}) {
        FindControl<QWidget>(this, id)->setEnabled(enable);
    }
}

void CCommSetupDlg::OnChooseComPort() {
    EnableBaudControls(true);
    EnableLibraryControls(false);
    m_nKind = 0;
}

void CCommSetupDlg::OnChooseBoard() {
    EnableBaudControls(false);
    EnableLibraryControls(false);
    // Both fixed boards get their library names from the application, so the path and browse
    // controls stay off; only the other-board choice enables them.
    m_nKind = 1;
}

void CCommSetupDlg::OnChooseOtherBoard() {
    EnableBaudControls(false);
    EnableLibraryControls(true);
    m_nKind = 1;
}

void CCommSetupDlg::OnOpen() {
    m_bOpen = true;
    // The controls are read into the members before the dialog closes, because the caller only
    // looks at the members.
    UpdateData(false);
    accept();
}

void CCommSetupDlg::OnCancelButton() {
    m_bOpen = false;
    reject();
}

void CCommSetupDlg::UpdateData(bool toControls) {
    auto* edit = FindControl<QLineEdit>(this, cs::kLibraryPath);
    if (toControls) {
        m_pChoiceGroup->button(IdOfChoice(m_nChoice))->setChecked(true);
        // Any baud index other than kBaudIndex115200 checks the 9600 button.
        m_pBaudGroup->button(m_nBaud == cs::kBaudIndex115200 ? cs::kBaud115200 : cs::kBaud9600)->setChecked(true);
        edit->setText(m_strLibraryPath);
        return;
    }
    m_nChoice = ChoiceOfId(m_pChoiceGroup->checkedId());
    // A checked id other than the 115200 button, or none, gives the 9600 index.
    m_nBaud = m_pBaudGroup->checkedId() == cs::kBaud115200 ? cs::kBaudIndex115200 : cs::kBaudIndex9600;
    m_strLibraryPath = edit->text();
}

void CCommSetupDlg::OnBrowse() {
    // Keeps a second browse from starting while the modal file dialog's own event loop is running.
    if (m_bBrowsing) return;
    m_bBrowsing = true;
    // Camera Link serial libraries are shared objects here; ".dll" names are still offered.
    QFileDialog dialog(this, Text(sltx::str::kBrowseTitle));
    dialog.setObjectName(QStringLiteral("browseDialog"));
    dialog.setNameFilters({Text(sltx::str::kBrowseSoFilter), Text(sltx::str::kBrowseDllFilter),
                           Text(sltx::str::kBrowseAllFilter)});
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QString::fromLatin1(kLibrarySuffix));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().constFirst();
        // The path goes into both the member and the edit field, so UpdateData(false) on Open
        // reads the same text back.
        if (!chosen.isEmpty()) {
            m_strLibraryPath = chosen;
            FindControl<QLineEdit>(this, cs::kLibraryPath)->setText(chosen);
        }
    }
    m_bBrowsing = false;
}
