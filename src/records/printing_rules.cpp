#include "records/printing_rules.h"

namespace kavro::printing {

// The setting's text to the wire's brand: this is that conversion, and any text but "star" is epson.
PrinterBrand printerBrandOf(const std::optional<QString>& brandText) {
  return brandText == QStringLiteral("star") ? PrinterBrand::star : PrinterBrand::epson;
}

ChitRoute chitRoute(const ChitPrinterTarget& target) {
  // Any host counts, even an empty one: the chit asked for its own printer.
  if (!target.host()) return ChitRoute::activeTransport;
  return target.port() ? ChitRoute::ownPrinter : ChitRoute::missingPort;
}

ChitLineLook chitLineLook(const ChitLineView& line) {
  return {line.centered(), line.bold() ? 800 : 400, line.large()};
}

}  // namespace kavro::printing
