#include "slip.h"

#include <QStringList>

#include "core_bridge/generated/api/error.h"
#include "printer_text.h"

namespace simcore {

using kavro::PrinterBrand;

namespace {

// The two command sets, as far as a slip uses them.
struct Commands {
  QByteArray init;
  QByteArray codePage864;
  QByteArray (*align)(bool centered);
  QByteArray (*bold)(bool on);
  QByteArray (*large)(bool on);
  QByteArray end;  // feed past the tear bar and cut
  // "%" from code page 437 (864 has only the Arabic percent sign), then back to 864.
  QByteArray latinPercent;
};

const Commands& commandsFor(PrinterBrand brand) {
  // ESC @; ESC t 37; ESC a n; ESC E n; GS ! n (0x11: double width and height); ESC d 4, GS V 1.
  static const Commands epson{
      QByteArray("\x1B\x40", 2),
      QByteArray("\x1B\x74\x25", 3),
      [](bool centered) { return QByteArray("\x1B\x61", 2) + char(centered ? 1 : 0); },
      [](bool on) { return QByteArray("\x1B\x45", 2) + char(on ? 1 : 0); },
      [](bool on) { return QByteArray("\x1D\x21", 2) + char(on ? 0x11 : 0); },
      QByteArray("\x1B\x64\x04\x1D\x56\x01", 6),
      QByteArray("\x1B\x74\x00%\x1B\x74\x25", 7),
  };
  // ESC @; ESC GS t 14; ESC GS a n; ESC E / ESC F; ESC i n1 n2 (height, width); ESC d 3.
  static const Commands star{
      QByteArray("\x1B\x40", 2),
      QByteArray("\x1B\x1D\x74\x0E", 4),
      [](bool centered) { return QByteArray("\x1B\x1D\x61", 3) + char(centered ? 1 : 0); },
      [](bool on) { return on ? QByteArray("\x1B\x45", 2) : QByteArray("\x1B\x46", 2); },
      [](bool on) { return on ? QByteArray("\x1B\x69\x01\x01", 4) : QByteArray("\x1B\x69\x00\x00", 4); },
      QByteArray("\x1B\x64\x03", 3),
      QByteArray("\x1B\x1D\x74\x01%\x1B\x1D\x74\x0E", 9),
  };
  return brand == PrinterBrand::star ? star : epson;
}

// Words that fit `columns`, in order; a word longer than a line is cut into pieces. Leading spaces
// indent every line.
QStringList wrapWords(const QString& text, int columns);

QStringList wrap(const QString& text, int columns) {
  qsizetype indent = 0;
  while (indent < text.size() && text[indent] == QLatin1Char(' ')) ++indent;
  indent = qMin<qsizetype>(indent, columns / 2);
  const QString prefix(indent, QLatin1Char(' '));
  QStringList lines = wrapWords(text.mid(indent), columns - int(indent));
  for (QString& line : lines) line.prepend(prefix);
  return lines;
}

QStringList wrapWords(const QString& text, int columns) {
  QStringList lines;
  QString current;
  int used = 0;  // the columns `current` takes: a space adds one, and nothing prints joined across it
  for (QStringView word : QStringView(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    int wordColumns = printer_text::columns(word);
    if (wordColumns > columns) {
      if (!current.isEmpty()) {
        lines << current;
        current.clear();
      }
      // Cut in one pass: a word of any length costs its length, not its length squared.
      qsizetype at = 0;
      for (qsizetype end = printer_text::fit(word, at, columns); end < word.size();
           end = printer_text::fit(word, at, columns)) {
        lines << word.mid(at, end - at).toString();
        at = end;
      }
      word = word.mid(at);
      wordColumns = printer_text::columns(word);
    }
    if (word.isEmpty()) continue;
    const int candidate = current.isEmpty() ? wordColumns : used + 1 + wordColumns;
    if (candidate <= columns) {
      if (!current.isEmpty()) current += QLatin1Char(' ');
      current += word;
      used = candidate;
    } else {
      lines << current;
      current = word.toString();
      used = wordColumns;
    }
  }
  if (!current.isEmpty() || lines.isEmpty()) lines << current;
  return lines;
}

QString spaces(int n) {
  return QString(qMax(n, 0), QLatin1Char(' '));
}

}  // namespace

Slip::Slip(int width, bool rtl) : width_(width), rtl_(rtl) {
  if (width < kMinWidth || width > kMaxWidth)
    throw kavro::KavroError::validation(
        QStringLiteral("width"), QStringLiteral("must be between %1 and %2").arg(kMinWidth).arg(kMaxWidth));
}

void Slip::add(const QString& logical, const QString& visual, Style style) {
  rows_.append({visual, style});
  preview_.append(kavro::ChitLineView(logical, style.centered, style.bold, style.large));
}

void Slip::text(const QString& text, Style style) {
  const int columns = columnsFor(style);
  for (const QString& line : wrap(printer_text::clean(text), columns)) {
    const QString visual = printer_text::visual(line, rtl_);
    // A right-to-left line starts at the right edge.
    const QString padded =
        rtl_ && !style.centered ? spaces(columns - printer_text::columns(line)) + visual : visual;
    add(line, padded, style);
  }
}

void Slip::pair(const QString& rawLabel, const QString& rawAmount, bool bold) {
  const Style style{false, bold, false};
  const QString label = printer_text::clean(rawLabel);
  const QString amount = printer_text::clean(rawAmount);
  const int amountColumns = printer_text::columns(amount);
  // An amount with an Arabic currency label ("45.00 ر.س") is shaped and ordered like any line.
  const QString amountVisual = printer_text::hasArabic(amount) ? printer_text::visual(amount, rtl_) : amount;
  const QStringList lines = wrap(label, qMax(width_ - amountColumns - 1, 1));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const QString right = i == 0 ? amount : QString();
    const QString rightVisual = i == 0 ? amountVisual : QString();
    const int gap = width_ - printer_text::columns(line) - printer_text::columns(right);
    const QString visualLabel = printer_text::visual(line, rtl_);
    // The amount sits at the end of the line: on the left in a right-to-left slip.
    const QString visual = rtl_ ? rightVisual + spaces(gap) + visualLabel : visualLabel + spaces(gap) + rightVisual;
    if (right.isEmpty())
      add(line, rtl_ ? visual : visualLabel, style);
    else
      add(line + spaces(gap) + right, visual, style);
  }
}

void Slip::rule() {
  const QString dashes(width_, QLatin1Char('-'));
  add(dashes, dashes, {});
}

void Slip::blank() {
  add(QString(), QString(), {});
}

QByteArray Slip::bytes(PrinterBrand brand) const {
  const Commands& c = commandsFor(brand);
  QByteArray out = c.init + c.codePage864;
  Style current;  // what the printer does after its initialisation
  for (const Row& row : rows_) {
    if (row.style.centered != current.centered) out += c.align(row.style.centered);
    if (row.style.bold != current.bold) out += c.bold(row.style.bold);
    if (row.style.large != current.large) out += c.large(row.style.large);
    current = row.style;
    out += printer_text::encode(row.visual, c.latinPercent);
    out += '\n';
  }
  return out + c.end;
}

QByteArray Slip::drawerKick(PrinterBrand brand) {
  // ESC p 0 25 250: a pulse on drawer pin 2, 50 ms on and 500 ms off. Star: BEL opens drawer 1.
  return brand == PrinterBrand::star ? QByteArray("\x07", 1) : QByteArray("\x1B\x70\x00\x19\xFA", 5);
}

QString printedMoney(qint64 minor) {
  const bool negative = minor < 0;
  const quint64 magnitude = negative ? quint64(0) - quint64(minor) : quint64(minor);
  QString whole = QString::number(magnitude / 100);
  for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
  return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
         QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace simcore
