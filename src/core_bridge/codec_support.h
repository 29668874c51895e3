#pragma once
// What the generated encoders and decoders need beyond the wire reader and writer.

#include "core_bridge/wire/wire_reader.h"
#include "core_bridge/wire/wire_writer.h"

namespace kavro::codec {

using kavro::WireReader;
using kavro::WireWriter;

// An item this side always sends absent (its value type is the core's): a present one is refused.
void expectAbsent(WireReader& reader, const char* what);

// An enumeration index the core defines but this side never uses.
[[noreturn]] void refuseReservedEnumValue(const char* enumName, qint32 index);

}  // namespace kavro::codec
