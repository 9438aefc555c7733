#pragma once
// The raw register editor: reads and writes single camera registers by mode,
// area and address, 32 addresses a page, with payloads of its own through
// the desktop's camera, in its turn. Modeless; closing only hides it. It never
// changes the stored register values or the document.

#include <QDialog>
#include <array>

#include "service/RegisterEditorIo.h"
#include "camera/RegisterEditorMessages.h"

class CameraDocument;
class QButtonGroup;
class QLineEdit;

class RegisterEditorDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the window and runs the opening sequence: the write-enable
    // message, then DSP, page 00-1F, FPGA.
    explicit RegisterEditorDialog(CameraDocument& document, QWidget* parent = nullptr);

    sltx::editor::Mode CurrentMode() const;
    sltx::editor::Area CurrentArea() const;
    int CurrentPageBase() const;

    void FillRows();
    void OnWriteRow(int row);
    void OnReadRow(int row);
    void OnWriteAll();
    void OnReadAll();

protected:
    // Enter in a field acts as the dialog's OK: the window hides.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Rows first.. of count, up to the first whose text does not make a
    // message, go to the camera in one request; then the failure, or the
    // input error of that row, is shown. A run shows "n of N" and can be stopped.
    void SendRows(int first, int count, bool read, int runTextId);

    CameraDocument& m_document;
    QButtonGroup* m_modeGroup = nullptr;
    QButtonGroup* m_areaGroup = nullptr;
    QButtonGroup* m_pageGroup = nullptr;
    std::array<QLineEdit*, sltx::editor::kRowsPerPage> m_address{};
    std::array<QLineEdit*, sltx::editor::kRowsPerPage> m_data{};
};
