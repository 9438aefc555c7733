/*
 * Runs the Command Menu register editor. It builds the widgets from the layout, finds the mode,
 * area and page groups through one of their radios, and wires each row's W and R buttons to
 * single-row writes and reads on g_cameraData. Area and page clicks refill the 32 address and data
 * fields from sltx::editor::PageRows. Write all and Read all walk the rows in order and stop at
 * the first row that is not Done.
 */
#include "service/CCommandMenuDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/DialogBuilder.h"
#include "camera/CCameraData.h"
#include "res/CommandMenuLayout.h"

namespace id = sltx::idc::editor;
using sltx::editor::Area;
using sltx::editor::Mode;
using sltx::editor::RowOutcome;

namespace {

// Reaches a radio group through one of its radios, and gives null when no button with that id is
// found.
QButtonGroup* GroupOf(const QWidget* dialog, int radioId) {
    auto* radio = sltx::ui::FindControl<QAbstractButton>(dialog, radioId);
    return radio ? radio->group() : nullptr;
}

// Converts the string byte for byte as Latin-1, using its size rather than a terminator.
QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CCommandMenuDlg::CCommandMenuDlg(QWidget* parent) : QDialog(parent) {
    sltx::ui::BuildDialog(this, sltx::kCommandMenuLayout);
    // The groups must be found before the connects and the defaults below use them.
    m_pModeGroup = GroupOf(this, id::kModeFpga);
    m_pAreaGroup = GroupOf(this, id::kAreaCommon);
    m_pPageGroup = GroupOf(this, id::kFirstPage);

    for (int k = 0; k < id::kRowCount; ++k) {
        const auto row = static_cast<std::size_t>(k);
        m_address[row] = sltx::ui::FindControl<QLineEdit>(this, id::kFirstAddress + k);
        m_data[row] = sltx::ui::FindControl<QLineEdit>(this, id::kFirstData + k);
        connect(sltx::ui::FindControl<QPushButton>(this, id::kFirstWrite + k), &QPushButton::clicked, this,
                [this, k] { OnWriteRow(k); });
        connect(sltx::ui::FindControl<QPushButton>(this, id::kFirstRead + k), &QPushButton::clicked, this,
                [this, k] { OnReadRow(k); });
    }
    // A click on an area or page radio refills the rows, a click on the one
    // already chosen as well.
    connect(m_pAreaGroup, &QButtonGroup::idClicked, this, [this] { FillRows(); });
    connect(m_pPageGroup, &QButtonGroup::idClicked, this, [this] { FillRows(); });
    connect(sltx::ui::FindControl<QPushButton>(this, id::kWriteAll), &QPushButton::clicked, this,
            &CCommandMenuDlg::OnWriteAll);
    connect(sltx::ui::FindControl<QPushButton>(this, id::kReadAll), &QPushButton::clicked, this,
            &CCommandMenuDlg::OnReadAll);

    // Write enable is sent before the defaults are chosen. Because setChecked does not emit
    // idClicked, FillRows must be called here explicitly.
    sltx::editor::SendWriteEnable(g_cameraData);
    m_pAreaGroup->button(id::kAreaDsp)->setChecked(true);
    m_pPageGroup->button(id::kFirstPage)->setChecked(true);
    m_pModeGroup->button(id::kModeFpga)->setChecked(true);
    FillRows();
}

Mode CCommandMenuDlg::CurrentMode() const {
    return m_pModeGroup->checkedId() == id::kModeEeprom ? Mode::Eeprom : Mode::Fpga;
}

Area CCommandMenuDlg::CurrentArea() const {
    const int checked = m_pAreaGroup->checkedId();
    // The radio's position in kAreaRadios is used as the Area value. If no radio matches, DSP is
    // used.
    for (std::size_t i = 0; i < id::kAreaRadios.size(); ++i) {
        if (id::kAreaRadios[i] == checked) return static_cast<Area>(i);
    }
    return Area::Dsp;
}

int CCommandMenuDlg::CurrentPageBase() const {
    // The page comes from the checked id: id 1115 gives page 2. Anything outside 0 to 7, including
    // no checked radio (checkedId -1), falls back to page 0.
    const int page = m_pPageGroup->checkedId() - id::kFirstPage;
    return sltx::editor::PageBase(page >= 0 && page < id::kPageCount ? page : 0);
}

// Fills as many rows as PageRows returns, and that count must not exceed the 32 fields.
void CCommandMenuDlg::FillRows() {
    const auto rows = sltx::editor::PageRows(CurrentArea(), CurrentPageBase());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        m_address[k]->setText(Latin1(rows[k].address));
        m_data[k]->setText(Latin1(rows[k].data));
    }
}

// Reads the row's texts at the moment of the call, and returns the outcome so that OnWriteAll can
// stop.
RowOutcome CCommandMenuDlg::OnWriteRow(int row) {
    const auto k = static_cast<std::size_t>(row);
    return sltx::editor::WriteRow(g_cameraData, CurrentMode(), CurrentArea(), m_address[k]->text().toStdString(),
                                  m_data[k]->text().toStdString());
}

RowOutcome CCommandMenuDlg::OnReadRow(int row) {
    const auto k = static_cast<std::size_t>(row);
    std::string data;
    const RowOutcome outcome =
        sltx::editor::ReadRow(g_cameraData, CurrentMode(), CurrentArea(), m_address[k]->text().toStdString(), data);
    // A read that is not Done leaves the old data text in place.
    if (outcome == RowOutcome::Done) m_data[k]->setText(Latin1(data));
    return outcome;
}

// Stops at the first row that is not Done, and rows already written stay written.
void CCommandMenuDlg::OnWriteAll() {
    for (int k = 0; k < id::kRowCount; ++k) {
        if (OnWriteRow(k) != RowOutcome::Done) return;
    }
}

void CCommandMenuDlg::OnReadAll() {
    for (int k = 0; k < id::kRowCount; ++k) {
        if (OnReadRow(k) != RowOutcome::Done) return;
    }
}

// Return and Enter close the dialog with accept, whatever has focus. Other keys get the normal
// handling.
void CCommandMenuDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
