#pragma once
// The rows that lists and totals are built from: the full-width list row in its four variants
// (navigation, cash movement, bill, choice) and one line of a totals block.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "design_system/clipped_text.h"
#include "design_system/glyphs.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/painted_control.h"

namespace kavro {

class KavroButton;
class TactileScale;

enum class KavroListRowVariant { nav, ledger, bill, pick };

// The colour of a tone's text and marks, and of its fill.
QColor toneForeground(KavroTone tone, const KavroColors& colors);
QColor toneFill(KavroTone tone, const KavroColors& colors);

// What a list row shows. The two views are handed to the row, which owns them from then on.
struct KavroListRowData {
  KavroListRowVariant variant = KavroListRowVariant::nav;
  QString title{};
  std::optional<QString> subtitle{};
  std::optional<KavroGlyph> glyph{};  // nav and pick
  std::optional<qint64> amount{};     // ledger and bill, in minor units
  QString currency{};
  std::optional<QString> value{};  // nav; bill without an amount
  QWidget* valueView = nullptr;  // bill: replaces amount and value
  std::optional<KavroStatus> status{};
  std::optional<KavroTone> tone{};
  std::optional<QColor> stripe{};  // wins over the tone
  std::optional<QString> actionLabel{};
  std::function<void()> onAction{};
  std::function<void()> onTap{};
  bool selected = false;
  QWidget* trailing = nullptr;  // before the chevron
  bool showChevron = true;
};

// A full-width row, at least 64 high, mirrored in right-to-left. With `onTap` it springs to 0.985
// while pressed, gives the selection pulse and is announced as a button with its selected state; the
// inline action and tappable trailing content take their own taps.
class KavroListRow : public PaintedControl {
  Q_OBJECT

 public:
  explicit KavroListRow(KavroListRowData data, QWidget* parent = nullptr);
  ~KavroListRow() override;

  void setData(KavroListRowData data);
  const KavroListRowData& data() const { return data_; }

  bool showsChevron() const;
  // The leading mark: a glyph (nav, pick) or the plus/minus badge (ledger).
  bool hasLeadingMark() const;
  // The trailing value, as painted; none when there is no value, status or view.
  bool hasTrailingValue() const;
  // The text of a painted trailing value (money or text), empty for a view or none.
  QString trailingText() const;
  QColor trailingColor() const;
  std::optional<QColor> stripeColor() const;
  std::optional<QColor> background() const;
  // Ledger: the badge's glyph and colours.
  KavroGlyph badgeGlyph() const;
  ToneColors badgeColors() const;
  KavroButton* actionButton() const { return action_; }

  ClippedLabel& titlePiece() { return title_; }
  ClippedLabel& subtitlePiece() { return subtitle_; }

  // On one line each when they fit; a title or subtitle that does not takes a second line rather than
  // being cut (a reference, a name, a time must read whole), and the row grows to hold it.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Geometry {
    QRectF leading;
    QRectF text;
    QRectF value;  // the value column: value over the pill
    QRectF action;
    QRectF trailing;
    QRectF chevron;
  };
  Geometry geometry() const { return geometryAt(size()); }
  Geometry geometryAt(QSizeF size) const;
  // The lines the title and the subtitle take in a text column `width` wide (one or two; none without
  // a subtitle), and the height of the two together.
  struct TextLines {
    int title = 1;
    int subtitle = 0;
  };
  TextLines textLines(qreal width) const;
  qreal textHeight(TextLines lines) const;
  int rowHeight(TextLines lines) const;
  QSizeF valueSize() const;
  QSizeF valueTextSize() const;
  bool paintsValueText() const;
  void place();
  void rewire();

  KavroListRowData data_;
  ClippedLabel title_;
  ClippedLabel subtitle_;
  ClippedLabel pillLabel_;
  QPointer<QWidget> valueView_;
  QPointer<QWidget> trailing_;
  KavroButton* action_ = nullptr;
  TactileScale* tactile_;
};

struct KavroSummaryLineData {
  QString label{};
  std::optional<qint64> amount{};
  QString currency{};
  std::optional<QString> value{};
  bool isSigned = false;  // a plus on positive amounts
  std::optional<KavroTone> tone{};
  bool emphasis = false;  // the total line
  bool muted = false;
  bool struck = false;
};

// One line of a totals block: the label at the start, the amount or text at the end.
class KavroSummaryLine : public QWidget {
 public:
  explicit KavroSummaryLine(KavroSummaryLineData data, QWidget* parent = nullptr);

  void setData(KavroSummaryLineData data);
  const KavroSummaryLineData& data() const { return data_; }

  QString valueText() const;
  QColor valueColor() const;
  QColor labelColor() const;
  const KavroTextStyle& valueStyle() const;
  ClippedLabel& labelPiece() { return label_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QSizeF valueSize() const;
  void restyle();

  KavroSummaryLineData data_;
  ClippedLabel label_;
};

}  // namespace kavro
