#pragma once
// A printed slip (receipt, kitchen or recipe chit) laid out at a fixed number of columns, and its
// bytes in either printer command set. The lines are kept twice: as the preview draws them
// (logical text) and as the printer prints them (visual text, padded to the columns).

#include <QByteArray>
#include <QList>
#include <QString>

#include "core_bridge/generated/api/printing.h"

namespace simcore {

struct SlipStyle {
  bool centered = false;
  bool bold = false;
  bool large = false;  // double width and height: half the columns
};

class Slip {
 public:
  // Narrower than this, no line of ours fits; wider than any roll.
  static constexpr int kMinWidth = 16;
  static constexpr int kMaxWidth = 64;
  // A width held within those (for what cannot refuse one).
  static constexpr int boundedWidth(qint32 width) { return width < kMinWidth ? kMinWidth : width > kMaxWidth ? kMaxWidth : int(width); }

  // `rtl`: the slip's language runs right to left (lines start at the right edge). A width outside
  // kMinWidth..kMaxWidth is refused with KavroError.validation.
  Slip(int width, bool rtl);

  using Style = SlipStyle;
  // Wrapped at spaces to the columns (a word longer than a line is cut).
  void text(const QString& text, Style style = {});
  // A label at the start and an amount at the end of the same line; a long label wraps and the
  // amount stays on its first line.
  void pair(const QString& label, const QString& amount, bool bold = false);
  void rule();
  void blank();

  const QList<kavro::ChitLineView>& preview() const { return preview_; }
  // Initialise, choose code page 864, the lines, feed and cut.
  QByteArray bytes(kavro::PrinterBrand brand) const;

  // Opens the drawer wired to the printer's drawer port.
  static QByteArray drawerKick(kavro::PrinterBrand brand);

 private:
  struct Row {
    QString visual;  // what the printer prints, in print order
    Style style;
  };
  void add(const QString& logical, const QString& visual, Style style);
  int columnsFor(Style style) const { return style.large ? width_ / 2 : width_; }

  int width_;
  bool rtl_;
  QList<Row> rows_;
  QList<kavro::ChitLineView> preview_;
};

// Money as a printer takes it: "1,234.50", "-5.00" (ASCII minus, no currency, no direction marks).
QString printedMoney(qint64 minor);

}  // namespace simcore
