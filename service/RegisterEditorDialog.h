#pragma once
// The raw register editor: reads and writes single camera registers by mode,
// area and address, 32 addresses a page, with payloads of its own through
// g_camera. Modeless; closing only hides it. It never changes the stored
// register values or the document.

#include <QDialog>
#include <array>

#include "service/RegisterEditorIo.h"
#include "camera/RegisterEditorMessages.h"

class CameraSession;
class QButtonGroup;
class QLineEdit;

class RegisterEditorDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the window and runs the opening sequence: the write-enable
    // message, then DSP, page 00-1F, FPGA.
    explicit RegisterEditorDialog(CameraSession& session, QWidget* parent = nullptr);

    sltx::editor::Mode CurrentMode() const;
    sltx::editor::Area CurrentArea() const;
    int CurrentPageBase() const;

    void FillRows();
    sltx::editor::RowOutcome OnWriteRow(int row);
    sltx::editor::RowOutcome OnReadRow(int row);
    void OnWriteAll();
    void OnReadAll();

protected:
    // Enter in a field acts as the dialog's OK: the window hides.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CameraSession& m_session;
    QButtonGroup* m_modeGroup = nullptr;
    QButtonGroup* m_areaGroup = nullptr;
    QButtonGroup* m_pageGroup = nullptr;
    std::array<QLineEdit*, sltx::editor::kRowsPerPage> m_address{};
    std::array<QLineEdit*, sltx::editor::kRowsPerPage> m_data{};
};
