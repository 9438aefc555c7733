#pragma once
// The engineer windows of the Interface menu: runs Manual Command modally and
// keeps one instance each of the modeless register editor and Defects
// Correction dialogs, owned by the main window.

#include <QPointer>

class CameraDocument;
class QDialog;
class QWidget;

class ServiceDialogs {
public:
    ServiceDialogs(CameraDocument* document, QWidget* owner);

    // Runs the Manual Command dialog modally, then reads every register back
    // (the user may have changed any of them by hand).
    void OnManualCommand();
    // Single instance: a visible window is brought to the front; a hidden one
    // is destroyed and built anew; otherwise one is created and shown.
    void OnCommandMenu();
    void OnDefectsCorrection();

    QDialog* RegisterEditorWindow() const { return m_registerEditor; }
    QDialog* DefectsWindow() const { return m_defectsDialog; }

private:
    CameraDocument* m_document;
    QPointer<QWidget> m_owner;
    QPointer<QDialog> m_registerEditor;
    QPointer<QDialog> m_defectsDialog;
};
