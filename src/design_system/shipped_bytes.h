#pragma once
// The bytes of a file shipped inside the application (a Qt resource).

#include <QByteArray>
#include <QString>

namespace kavro {

// Where they lie in the application when stored as written: no copy on the heap, and only the pages
// read are ever loaded. A copy, inflated, when the resource is compressed; empty when there is none.
QByteArray shippedBytes(const QString& path);

}  // namespace kavro
