#include "service/RegisterEditorDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "widgets/DialogBuilder.h"
#include "widgets/ReturnPressesButton.h"
#include "camera/CameraSession.h"
#include "document/RunProgress.h"
#include "widgets/BusyScope.h"
#include "res/RegisterEditorLayout.h"
#include "camera/ServiceStringIds.h"

namespace id = sltx::idc::editor;
using sltx::editor::Area;
using sltx::editor::Mode;
using sltx::editor::RowOutcome;

namespace {

QButtonGroup* GroupOf(const QWidget* dialog, int radioId) {
    auto* radio = sltx::ui::FindControl<QAbstractButton>(dialog, radioId);
    return radio ? radio->group() : nullptr;
}

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

RegisterEditorDialog::RegisterEditorDialog(CameraSession& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    sltx::ui::BuildDialog(this, sltx::kRegisterEditorLayout);
    sltx::ui::ReturnPressesButton::InstallOn(this);
    m_modeGroup = GroupOf(this, id::kModeFpga);
    m_areaGroup = GroupOf(this, id::kAreaCommon);
    m_pageGroup = GroupOf(this, id::kFirstPage);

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
    connect(m_areaGroup, &QButtonGroup::idClicked, this, [this] { FillRows(); });
    connect(m_pageGroup, &QButtonGroup::idClicked, this, [this] { FillRows(); });
    connect(sltx::ui::FindControl<QPushButton>(this, id::kWriteAll), &QPushButton::clicked, this,
            &RegisterEditorDialog::OnWriteAll);
    connect(sltx::ui::FindControl<QPushButton>(this, id::kReadAll), &QPushButton::clicked, this,
            &RegisterEditorDialog::OnReadAll);

    sltx::editor::SendWriteEnable(m_session);
    m_areaGroup->button(id::kAreaDsp)->setChecked(true);
    m_pageGroup->button(id::kFirstPage)->setChecked(true);
    m_modeGroup->button(id::kModeFpga)->setChecked(true);
    FillRows();
}

Mode RegisterEditorDialog::CurrentMode() const {
    return m_modeGroup->checkedId() == id::kModeEeprom ? Mode::Eeprom : Mode::Fpga;
}

Area RegisterEditorDialog::CurrentArea() const {
    const int checked = m_areaGroup->checkedId();
    for (std::size_t i = 0; i < id::kAreaRadios.size(); ++i) {
        if (id::kAreaRadios[i] == checked) return static_cast<Area>(i);
    }
    return Area::Dsp;
}

int RegisterEditorDialog::CurrentPageBase() const {
    const int page = m_pageGroup->checkedId() - id::kFirstPage;
    return sltx::editor::PageBase(page >= 0 && page < id::kPageCount ? page : 0);
}

void RegisterEditorDialog::FillRows() {
    const auto rows = sltx::editor::PageRows(CurrentArea(), CurrentPageBase());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        m_address[k]->setText(Latin1(rows[k].address));
        m_data[k]->setText(Latin1(rows[k].data));
    }
}

RowOutcome RegisterEditorDialog::OnWriteRow(int row) {
    const auto k = static_cast<std::size_t>(row);
    return sltx::editor::WriteRow(m_session, CurrentMode(), CurrentArea(), m_address[k]->text().toStdString(),
                                  m_data[k]->text().toStdString());
}

RowOutcome RegisterEditorDialog::OnReadRow(int row) {
    const auto k = static_cast<std::size_t>(row);
    std::string data;
    const RowOutcome outcome =
        sltx::editor::ReadRow(m_session, CurrentMode(), CurrentArea(), m_address[k]->text().toStdString(), data);
    if (outcome == RowOutcome::Done) m_data[k]->setText(Latin1(data));
    return outcome;
}

void RegisterEditorDialog::OnWriteAll() {
    // One run of exchanges: the channel stays busy from the first row to the last report.
    const sltx::BusyScope busy;
    sltx::RunProgress progress(sltx::str::service::kEditorWritingRows, id::kRowCount);
    for (int k = 0; k < id::kRowCount; ++k) {
        progress.Show(k + 1);
        if (OnWriteRow(k) != RowOutcome::Done) return;
    }
}

void RegisterEditorDialog::OnReadAll() {
    const sltx::BusyScope busy;
    sltx::RunProgress progress(sltx::str::service::kEditorReadingRows, id::kRowCount);
    for (int k = 0; k < id::kRowCount; ++k) {
        progress.Show(k + 1);
        if (OnReadRow(k) != RowOutcome::Done) return;
    }
}

void RegisterEditorDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
