#pragma once
// How the front-end reads the printing area's records: the printer's command set, where a line's
// chit goes, and how a chit preview draws its lines. Pure functions shared by the print paths and
// the chit sheets.

#include <QString>

#include <optional>

#include "core_bridge/generated/api/printing.h"

namespace kavro::printing {

// Characters per line of every rendering.
inline constexpr qint32 kColumns = 32;

// Exactly "star" is the Star command set; any other text (another case, spaces), an empty one or
// none is Epson's.
PrinterBrand printerBrandOf(const std::optional<QString>& brandText);

// Where a line chit's bytes go.
enum class ChitRoute {
  activeTransport,  // the chit names no printer of its own
  ownPrinter,       // its target's host and port, through the core
  missingPort,      // a host without a port: the print fails and nothing is sent
};
ChitRoute chitRoute(const ChitPrinterTarget& target);

// How the preview draws one chit line on the chit paper.
struct ChitLineLook {
  bool centered = false;  // else aligned to the start
  int weight = 400;       // 800 when bold
  bool heading = false;   // the large heading text style, else the small body style
  bool operator==(const ChitLineLook&) const = default;
};
ChitLineLook chitLineLook(const ChitLineView& line);

}  // namespace kavro::printing
