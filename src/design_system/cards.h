#pragma once
// The containers and list pieces that settings pages, sheets and forms are made of: the card, the
// settings row, the money bar (a verb with an amount), the section header, and the shadows of raised
// pieces.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/glyphs.h"
#include "design_system/tokens/kavro_controls.h"
#include "design_system/tokens/kavro_elevation.h"
#include "toolkit/painted_control.h"

class QVBoxLayout;

namespace kavro {

class AnimationController;
class MoneyTransition;
class TactileScale;
struct KavroColors;

// The card's look behind `box`: `surface`, a 1-wide `hairline` border, radius 16, no shadow.
void paintCardBox(QPainter& painter, const QRectF& box, const KavroColors& colors);

// The shadows of raised pieces: none, in both themes.
QList<BoxShadow> elevationShadows(const QWidget* context);

// Insets that follow the reading direction.
struct KavroInsets {
  qreal start = 0;
  qreal top = 0;
  qreal end = 0;
  qreal bottom = 0;
  static KavroInsets all(qreal v) { return {v, v, v, v}; }
  bool operator==(const KavroInsets&) const = default;
  bool isZero() const { return start == 0 && top == 0 && end == 0 && bottom == 0; }
};

// The rounded, bordered surface that groups content. Its children stack in a column stretched to its
// width. Padding 20 unless given; `flush` runs the content to the edge with no gaps and clips it to the
// rounded shape; `clip` clips without removing the padding.
class KavroCard : public QWidget {
 public:
  explicit KavroCard(QWidget* child = nullptr, QWidget* parent = nullptr);
  KavroCard(const QList<QWidget*>& children, qreal spacing, QWidget* parent = nullptr);
  ~KavroCard() override;

  void addChild(QWidget* child);
  void setSpacing(qreal spacing);
  void setPadding(std::optional<KavroInsets> padding);
  void setFlush(bool flush);
  void setClip(bool clip);
  bool clipsContent() const { return flush_ || clip_; }
  // The padding in force now.
  KavroInsets padding() const;

  // At the width it has, as high as its content needs there: a card takes no more height than its
  // content (its policy), and wrapping text inside it needs more than the widest line's height.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Border;
  void relayout();

  QVBoxLayout* column_;
  Border* border_;
  qreal spacing_ = 12;
  std::optional<KavroInsets> padding_;
  bool flush_ = false;
  bool clip_ = false;
};

// A settings row: a leading glyph (or view), a title and subtitle, an optional value and trailing
// view, and a chevron when it opens something. With an action it springs to 0.985 when pressed and a
// tap gives the selection pulse before the action.
class KavroRow : public PaintedControl {
  Q_OBJECT

 public:
  explicit KavroRow(const QString& title, QWidget* parent = nullptr);
  ~KavroRow() override;

  void setTitle(const QString& title);
  void setSubtitle(const QString& subtitle);
  void setGlyph(std::optional<KavroGlyph> glyph);
  // Used only without a glyph; the row takes ownership.
  void setLeading(QWidget* leading);
  // A figure before the trailing piece: text is painted in the money style and `text`.
  void setValueText(const QString& value);
  void setValue(QWidget* value);
  void setTrailing(QWidget* trailing);
  void setAction(std::function<void()> onTap);
  // Unset: shown exactly when the row has an action.
  void setChevron(std::optional<bool> chevron);
  bool showsChevron() const;
  void setCompact(bool compact);
  void setTitleStyle(std::optional<KavroTextStyle> style);

  ClippedLabel& titlePiece() { return title_; }
  ClippedLabel& subtitlePiece() { return subtitle_; }
  const KavroTextStyle& valueStyle() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void describe();
  struct Geometry {
    QRectF leading;
    QRectF text;
    QRectF value;
    QRectF trailing;
    QRectF chevron;
  };
  Geometry geometry(qreal width) const;
  void place();
  void rewire();
  qreal textBlockHeight() const;
  void adopt(QPointer<QWidget>& slot, QWidget* widget);

  ClippedLabel title_;
  ClippedLabel subtitle_;
  std::optional<KavroGlyph> glyph_;
  QPointer<QWidget> leading_;
  QString valueText_;
  QPointer<QWidget> value_;
  QPointer<QWidget> trailing_;
  std::function<void()> onTap_;
  std::optional<bool> chevron_;
  bool compact_ = false;
  std::optional<KavroTextStyle> titleStyle_;
  TactileScale* tactile_;
};

// The full-width bottom action pairing a verb with an amount: the amount changes with a fade and
// slide, a spinner replaces it while busy, and a note explains a disabled bar.
class KavroMoneyBar : public PaintedControl {
  Q_OBJECT

 public:
  KavroMoneyBar(const QString& label, qint64 amount, const QString& currency, std::function<void()> onTap,
                QWidget* parent = nullptr);
  ~KavroMoneyBar() override;

  void setLabel(const QString& label);
  void setAmount(qint64 amount, const QString& currency);
  void setAction(std::function<void()> onTap);
  // `bar` gives the slimmer form; any other size the regular one.
  void setBarSize(KavroButtonSize size);
  void setBarEnabled(bool enabled);
  bool isBarEnabled() const { return enabled_; }
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  void setNote(const QString& note);
  // Every caller passes primary; the bar paints the primary pair whatever it is given.
  void setVariant(KavroButtonVariant variant) { variant_ = variant; }

  bool isInteractive() const { return enabled_ && !busy_; }
  bool showsNote() const { return !enabled_ && !note_.isEmpty(); }
  bool isBarForm() const { return size_ == KavroButtonSize::bar; }
  // Fill and content of the current state.
  KavroButtonColors colors() const;
  const MoneyTransition& amountTransition() const { return *amount_; }
  ClippedLabel& labelPiece() { return label_; }
  // The scale the amount is painted at (below 1 when squeezed in the bar form).
  qreal amountScale() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString spokenText() const;
  const KavroMoneyBarSpec& form() const;
  void rewire();
  QRectF amountBox() const;

  ClippedLabel label_;
  ClippedLabel noteLabel_;
  QString note_;
  MoneyTransition* amount_;
  std::function<void()> onTap_;
  KavroButtonSize size_ = KavroButtonSize::regular;
  KavroButtonVariant variant_ = KavroButtonVariant::primary;
  bool enabled_ = true;
  bool busy_ = false;
  TactileScale* tactile_;
  std::unique_ptr<AnimationController> spinner_;
};

// The small capitalised caption above a group, with an optional glyph (or icon) and trailing view.
class KavroSectionHeader : public QWidget {
 public:
  explicit KavroSectionHeader(const QString& label, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  // The label as shown: in capitals (scripts without case are unchanged).
  QString shownLabel() const { return label_.text(); }
  void setGlyph(std::optional<KavroGlyph> glyph);
  // Used only without a glyph.
  void setIcon(const QString& name);
  void setTrailing(QWidget* trailing);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool hasMark() const;
  void place();

  ClippedLabel label_;
  std::optional<KavroGlyph> glyph_;
  QString icon_;
  QPointer<QWidget> trailing_;
};

}  // namespace kavro
