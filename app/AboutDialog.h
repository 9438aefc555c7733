#pragma once
// The About box (dialog 100): the program's icon, name and version, and OK.

#include <QDialog>

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};
