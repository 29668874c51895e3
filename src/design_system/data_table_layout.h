#pragma once
// The data table's arithmetic, apart from its widgets: the layout choice, column fitting, the grid's
// slots, the phone-row mapping, placeholder widths, figures, and the extents of a lazily built list.

#include <QList>
#include <QString>

#include <map>
#include <optional>

#include "design_system/data_table_description.h"
#include "toolkit/text_style.h"

namespace kavro::table_detail {

// The grid's fixed slots: the row inset at each end, the gaps between columns, the trailing slot
// after a 12 gap, the chevron slot after a 12 gap.
constexpr qreal kRowInset = 20;
constexpr qreal kColumnGap = 16;
constexpr qreal kSlotGap = 12;
constexpr qreal kTrailingSlot = 44;
constexpr qreal kChevronSlot = 20;
// What the fitting assumes for a column without a fixed width.
constexpr qreal kFittingWidth = 88;
constexpr qreal kPhoneBelow = 600;

constexpr qreal kRowHeight = 64;
constexpr qreal kHeaderHeight = 44;  // and its 1-unit line
constexpr qreal kStateBoxHeight = 300;
constexpr qreal kFooterHeight = 56;
constexpr qreal kHairline = 1;

// Phone rows when forced, else on a phone or below 600 (a width that is not a number is not below).
bool usesPhoneRows(std::optional<bool> phoneLayout, bool phoneDevice, qreal width);

// 40, plus 56 with a trailing slot, plus 32 with a chevron slot.
qreal fixedChrome(bool trailing, bool chevronSlot);

// The header caption's style (the label style, letter spacing 0.8) and the width its caption takes
// on one line, upper-cased; no width for an empty label.
const KavroTextStyle& captionStyle();
qreal captionWidth(const QString& label);

// The style of a text cell: figures, strong or plain.
const KavroTextStyle& cellStyle(const Column& column);
// For each column, the width its widest cell takes on one line among the first rows: a text, a status
// pill or an amount (in `language`); 0 for a column of built cells. What a flexible column is given,
// room allowing, before the others share; what a fixed column may give up.
QList<qreal> contentWidths(const QList<Column>& columns, int rowCount, const QString& language = {});

// What a column needs to be kept: its fixed width, or 88 for a flexible one, and never less than its
// caption, so a kept column's header is never cut. A fixed column whose every cell was measured
// (`content` above 0) needs only that content, when narrower: its width is room it can give.
qreal neededWidth(const Column& column, qreal content);

// The columns kept in `width`, by index and in order: while they need more than the width less the
// chrome, the droppable column (priority 1 or more) of the highest priority goes, the later one of
// equal priorities first. One column always stays, and so do undroppable ones. `contents` (by column
// as given) are the measured widths above.
QList<int> fitColumns(const QList<Column>& columns, qreal width, bool trailing, bool chevronSlot,
                      const QList<qreal>& contents = {});

// How many lines a text cell of the grid may take (a name beside a narrow column wraps, and its row
// grows) and the room kept above and below the tallest cell.
constexpr int kCellLines = 3;
constexpr qreal kCellPadding = 10;

// Horizontal slots of a grid row `width` wide, left to right (mirror them for right-to-left). A fixed
// column is as wide as it says (or its caption, if wider); the flexible ones share what is left by
// their flex, none below its caption or its content (`contents`, by column as given) while the
// others can give it room. A flexible column that is still narrower than its content or its caption
// then takes the room a measured fixed column (text, status or amount) holds beyond its content and
// caption.
struct GridSlots {
  struct Span {
    qreal x = 0;
    qreal width = 0;
  };
  QList<Span> columns;
  std::optional<Span> trailing;
  std::optional<Span> chevron;
};
GridSlots gridSlots(const QList<const Column*>& columns, qreal width, bool trailing, bool chevronSlot,
                    const QList<qreal>& contents = {});

// The width factor of placeholder row `index`: 0.45, 0.82, 0.79, 0.76 ...
qreal skeletonWidthFactor(int index);

// A numeric cell's text: isolated left to right, unless it holds an Arabic letter (U+0600..U+06FF).
QString tableFigure(const QString& text);

// What the columns become in a phone row (-1: none).
struct PhoneMapping {
  int title = -1;
  int value = -1;
  int status = -1;
  QList<int> meta;
};
PhoneMapping phoneMapping(const QList<Column>& columns);
// The non-empty meta texts of `row` joined with " · "; none when nothing is left.
std::optional<QString> phoneSubtitle(const QList<Column>& columns, const PhoneMapping& mapping, int row);

// Extents of a list whose entries are measured only once built: unmeasured ones count the estimate.
// Costs grow with the entries measured to differ from the estimate, not with the count.
class LazyExtents {
 public:
  void reset(int count, qreal estimate);
  int count() const { return count_; }
  qreal estimate() const { return estimate_; }
  void setExtent(int index, qreal extent);
  qreal extent(int index) const;
  // Where entry `index` starts (the total for `count`).
  qreal offset(int index) const;
  qreal total() const;
  // The entry covering `y`, clamped to the list; -1 when it is empty.
  int indexAt(qreal y) const;

 private:
  int count_ = 0;
  qreal estimate_ = 0;
  std::map<int, qreal> measured_;  // only those that differ from the estimate
  qreal delta_ = 0;                // their sum of differences
};

}  // namespace kavro::table_detail
