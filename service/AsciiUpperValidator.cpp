/*
 * Filters the whole text and the part before the cursor in the same way, puts the cursor at the
 * filtered prefix's length, and always accepts the input.
 */
#include "service/AsciiUpperValidator.h"

#include "camera/ManualCommandText.h"

namespace sltx::ui {

QValidator::State AsciiUpperValidator::validate(QString& input, int& pos) const {
    const std::string before = manual::FilterTransmissionText(input.left(pos).toStdString());
    const std::string all = manual::FilterTransmissionText(input.toStdString());
    input = QString::fromLatin1(all.data(), static_cast<qsizetype>(all.size()));
    pos = static_cast<int>(before.size());
    return Acceptable;
}

} // namespace sltx::ui
