#pragma once
// Amounts on screen: `MoneyText` paints one formatted amount; `AnimatedMoneyText` fades and slides a
// new amount or currency in over the old one. Both lay the text out right to left in Arabic, where the
// figures keep their order inside a left-to-right isolate.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "design_system/text_access.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/first_baseline.h"

class QPainter;
class QTextLayout;

namespace kavro {

class AnimationController;

// What a money text shows and how.
struct MoneyLook {
  qint64 amount = 0;
  QString currency;
  bool signedAmount = false;
  // The currency label smaller (the `num` size) and at 75 % of the colour's opacity.
  bool split = false;
  const KavroTextStyle* style = nullptr;  // KavroType::money() when none
  std::optional<QColor> color;            // the palette's ink when none

  bool operator==(const MoneyLook&) const = default;
  const KavroTextStyle& textStyle() const;
};

// The text of `look` laid out for `language`, ready to measure and paint.
class MoneyLayout {
 public:
  MoneyLayout(const MoneyLook& look, const QString& language);

  const QString& text() const { return text_; }
  bool rightToLeft() const { return rtl_; }
  QSizeF naturalSize() const;
  // Paints in `box`, scaled down (never up) to its width, placed by `alignment` (leading and trailing
  // follow the text's own direction) and vertically centred.
  void paint(QPainter& painter, const QRectF& box, const QColor& color, Qt::Alignment alignment) const;
  // Where paint() puts the baseline, as a y in `box`'s coordinates.
  qreal firstBaseline(const QRectF& box) const;

 private:
  // Sets the label's face (and colour) and lays out the one line; returns its natural width.
  qreal lay(QTextLayout& layout, const QColor& color) const;
  QString text_;
  qsizetype labelStart_ = -1;  // the split label run
  qsizetype labelLength_ = 0;
  const KavroTextStyle* style_;
  bool rtl_;
};

class MoneyText : public QWidget, public FirstBaseline, public ShownText {
 public:
  QString shownText() const override;
  explicit MoneyText(const MoneyLook& look = {}, QWidget* parent = nullptr);

  void setLook(const MoneyLook& look);
  const MoneyLook& look() const { return look_; }
  void setAmount(qint64 amount);
  // Leading by default; the text is scaled down when the widget is narrower than it.
  void setAlignment(Qt::Alignment alignment);
  // The text painted now, for the widget's language.
  QString text() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  qreal firstBaseline(const QSize& size) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  MoneyLook look_;
  Qt::Alignment alignment_ = Qt::AlignLeading;
};

// The cross-fade of money texts shared by the animated money text and the money bar: a change of
// amount or currency keeps the old text as the outgoing side and fades the new one in, sliding up
// from a quarter of its height, over 220 ms (at once under reduced motion).
class MoneyTransition : public QObject {
 public:
  explicit MoneyTransition(QWidget* host);
  ~MoneyTransition() override;

  // Without `animate` the new look shows at once.
  void setLook(const MoneyLook& look, bool animate = true);
  const MoneyLook& look() const { return look_; }
  bool isRunning() const;
  QSizeF naturalSize() const;
  // Paints both sides in `box` as MoneyLayout::paint does.
  void paint(QPainter& painter, const QRectF& box, const QColor& color, Qt::Alignment alignment) const;

 private:
  QWidget* host_;
  MoneyLook look_;
  std::optional<MoneyLook> outgoing_;
  AnimationController* fade_;
};

class AnimatedMoneyText : public QWidget, public ShownText {
 public:
  QString shownText() const override;
  explicit AnimatedMoneyText(const MoneyLook& look = {}, QWidget* parent = nullptr);

  // Never signed: `signedAmount` is ignored.
  void setLook(MoneyLook look);
  const MoneyLook& look() const { return transition_->look(); }
  void setAmount(qint64 amount);
  void setAlignment(Qt::Alignment alignment);
  const MoneyTransition& transition() const { return *transition_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MoneyTransition* transition_;
  Qt::Alignment alignment_ = Qt::AlignLeading;
};

}  // namespace kavro
