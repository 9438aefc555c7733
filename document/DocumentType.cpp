/*
 * Splits the newline-separated document-type string and returns one field, or an empty string when
 * fewer fields exist.
 */
#include "document/DocumentType.h"

#include <QStringList>

#include "res/StringTable.h"

namespace sltx {

QString DocumentTypeField(str::DocTypeField field) {
    const QStringList fields = QString::fromUtf8(LoadString(str::kDocumentType)).split(QLatin1Char('\n'));
    return field < fields.size() ? fields.at(field) : QString();
}

} // namespace sltx
