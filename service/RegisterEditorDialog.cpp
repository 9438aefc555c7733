/*
 * Edits camera registers by hand, one page of rows at a time. Radio groups choose the mode (FPGA
 * or EEPROM), the area and the page. PageRows fills each row's address and data fields for the
 * chosen area and page. Row and all-rows buttons turn the fields into write or read messages,
 * which SendRows hands to the document's camera as one request that can be stopped; read replies
 * come back into the data fields. At opening, a write-enable message is requested before the rows
 * are filled.
 */
#include "service/RegisterEditorDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "widgets/DialogBuilder.h"
#include "widgets/ReturnPressesButton.h"
#include "camera/CameraSession.h"
#include "document/CameraDocument.h"
#include "document/StatusErrorBox.h"
#include "res/RegisterEditorLayout.h"
#include "camera/ServiceStringIds.h"

namespace id = sltx::idc::editor;
using sltx::editor::Area;
using sltx::editor::Mode;
using sltx::editor::RowOutcome;

namespace {

// Each radio group is found through one of its radios. A missing radio gives a null group.
QButtonGroup* GroupOf(const QWidget* dialog, int radioId) {
    auto* radio = sltx::ui::FindControl<QAbstractButton>(dialog, radioId);
    return radio ? radio->group() : nullptr;
}

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

RegisterEditorDialog::RegisterEditorDialog(CameraDocument& document, QWidget* parent)
    : QDialog(parent), m_document(document) {
    sltx::ui::BuildDialog(this, sltx::kRegisterEditorLayout);
    sltx::ui::ReturnPressesButton::InstallOn(this);
    m_modeGroup = GroupOf(this, id::kModeFpga);
    m_areaGroup = GroupOf(this, id::kAreaCommon);
    m_pageGroup = GroupOf(this, id::kFirstPage);

    for (int k = 0; k < id::kRowCount; ++k) {
        const auto row = static_cast<std::size_t>(k);
        // Controls of row k have ids offset by k from the first id of their kind, so the k-th
        // address, data, write and read controls belong together.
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

    // The opening write-enable message; a failure is reported and then ignored.
    m_document.Camera().Request<sltx::Status>(
        this, [](CameraSession& session, const sltx::RunControl&) { return sltx::editor::SendWriteEnable(session); },
        [](const sltx::Status& sent) {
            if (sent.Failed()) sltx::ShowStatusError(sent);
        });
    // The area group was found through the common-area radio, but DSP is the area checked at
    // opening.
    m_areaGroup->button(id::kAreaDsp)->setChecked(true);
    m_pageGroup->button(id::kFirstPage)->setChecked(true);
    m_modeGroup->button(id::kModeFpga)->setChecked(true);
    // Rows are filled only after all three groups have a choice, so they show the first page of
    // the DSP area.
    FillRows();
}

Mode RegisterEditorDialog::CurrentMode() const {
    // Any choice other than EEPROM, including none, is FPGA.
    return m_modeGroup->checkedId() == id::kModeEeprom ? Mode::Eeprom : Mode::Fpga;
}

Area RegisterEditorDialog::CurrentArea() const {
    const int checked = m_areaGroup->checkedId();
    // The position of the checked radio in kAreaRadios is the Area value; when no listed radio is
    // checked, DSP is used.
    for (std::size_t i = 0; i < id::kAreaRadios.size(); ++i) {
        if (id::kAreaRadios[i] == checked) return static_cast<Area>(i);
    }
    return Area::Dsp;
}

int RegisterEditorDialog::CurrentPageBase() const {
    // With nothing checked, checkedId is -1 and the page comes out negative, so page 0 is used; a
    // page past kPageCount falls back to 0 too.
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

// A single row runs with run text 0, while the all-rows buttons pass a reading or writing text to
// the run.
void RegisterEditorDialog::OnWriteRow(int row) { SendRows(row, 1, false, 0); }

void RegisterEditorDialog::OnReadRow(int row) { SendRows(row, 1, true, 0); }

void RegisterEditorDialog::OnWriteAll() { SendRows(0, id::kRowCount, false, sltx::str::service::kEditorWritingRows); }

void RegisterEditorDialog::OnReadAll() { SendRows(0, id::kRowCount, true, sltx::str::service::kEditorReadingRows); }

void RegisterEditorDialog::SendRows(int first, int count, bool read, int runTextId) {
    const Mode mode = CurrentMode();
    const Area area = CurrentArea();
    std::vector<std::string> payloads;
    sltx::editor::InputError inputError = sltx::editor::InputError::None;
    // Messages are built in row order and building stops at the first bad row. With rows 0 to 2
    // valid and row 3 bad, three messages are sent, and row 3's error is shown when the run ends.
    // Only when the first row is bad is nothing sent.
    for (int k = first; k < first + count; ++k) {
        const auto row = static_cast<std::size_t>(k);
        const std::string address = m_address[row]->text().toStdString();
        const sltx::editor::BuildResult message =
            read ? sltx::editor::BuildReadMessage(mode, area, address)
                 : sltx::editor::BuildWriteMessage(mode, area, address, m_data[row]->text().toStdString());
        if (!message.ok()) {
            inputError = message.error;
            break;
        }
        payloads.push_back(message.payload);
    }
    if (payloads.empty()) {
        sltx::editor::ShowInputError(inputError);
        return;
    }
    CameraController::Options options;
    options.runTextId = runTextId;
    const int total = count;
    m_document.Camera().Request<sltx::editor::RowsResult>(
        this,
        [payloads, read, area, total](CameraSession& session, const sltx::RunControl& run) {
            return sltx::editor::SendRows(
                session, payloads, read, area, [&run, total](int n, int) { run.Progress(n, total); },
                run.StopCheck());
        },
        [this, first, read, inputError, runTextId, total](const sltx::editor::RowsResult& result) {
            if (read) {
                // Reply i belongs to row first + i, because messages were built from first in
                // order. A stopped or failed run fills only the rows it reached.
                for (std::size_t i = 0; i < result.data.size(); ++i)
                    m_data[static_cast<std::size_t>(first) + i]->setText(Latin1(result.data[i]));
            }
            // A camera failure is reported first, then a stop; otherwise the input error held from
            // building is passed on.
            if (result.status.Failed()) sltx::ShowStatusError(result.status);
            else if (result.stopped) m_document.NoteStopped(runTextId, result.done, total);
            else sltx::editor::ShowInputError(inputError);
        },
        options);
}

void RegisterEditorDialog::keyPressEvent(QKeyEvent* event) {
    // Return or Enter closes the editor with accept rather than reaching the base dialog handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
