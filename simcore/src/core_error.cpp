/*
 * Writes an error to the wire as its kind, then the fields that kind carries, so a reader must
 * decode the kind first.
 */
#include "simcore/core_error.h"

namespace simcore {

void CoreError::encode(kavro::WireWriter& w) const {
  w.writeI32(static_cast<qint32>(kind));
  switch (kind) {
    case Kind::Forbidden:
    case Kind::Validation:
      w.writeString(first);
      w.writeString(second);
      return;
    case Kind::Server:
      w.writeU16(status);
      w.writeString(first);
      w.writeString(second);
      return;
    default:
      w.writeString(first);
  }
}

}  // namespace simcore
