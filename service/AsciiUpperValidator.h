#pragma once
// Line-edit validator that keeps printable ASCII only and turns letters into
// upper case while the user types or pastes, moving the cursor with the text.

#include <QValidator>

namespace sltx::ui {

class AsciiUpperValidator : public QValidator {
    Q_OBJECT
public:
    explicit AsciiUpperValidator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};

} // namespace sltx::ui
