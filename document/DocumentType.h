#pragma once
// Fields of the document-type string (resource 128): window title, filter
// name, extension and the desktop type names.

#include <QString>

#include "document/DocumentStringIds.h"

namespace sltx {

QString DocumentTypeField(str::DocTypeField field);

} // namespace sltx
