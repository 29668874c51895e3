/*
 * Turns two kinds of wire input this side does not accept into exceptions, one found by reading a
 * presence marker, the other reported for an index passed in.
 */
#include "core_bridge/codec_support.h"

#include "core_bridge/wire/failure.h"

namespace kavro::codec {

void expectAbsent(WireReader& reader, const char* what) {
  if (reader.readPresence())
    throw FormatFailure(QStringLiteral("%1 must be absent").arg(QString::fromLatin1(what)));
}

void refuseReservedEnumValue(const char* enumName, qint32 index) {
  throw RangeFailure(QStringLiteral("%1 index %2 is not used").arg(QString::fromLatin1(enumName)).arg(index));
}

}  // namespace kavro::codec
