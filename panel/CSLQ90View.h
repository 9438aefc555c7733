#pragma once
// The control panel: the main window's one view, a fixed form that shows
// every user-facing register and writes each change to the camera at once.

#include <QWidget>

class CSLQ90Doc;

class CSLQ90View : public QWidget {
    Q_OBJECT
public:
    explicit CSLQ90View(CSLQ90Doc* doc, QWidget* parent = nullptr);
    ~CSLQ90View() override;

    CSLQ90Doc* GetDocument() const { return m_pDoc; }

    // Initial update after New/Open: set up the panel and refresh it.
    void InitializePanel();
    // Full refresh from the stored values.
    void UpdatePanel();

private:
    CSLQ90Doc* m_pDoc;
};
