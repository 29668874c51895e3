#pragma once
// The small pieces that tell the state of something: the status chip (a tinted pill with a dot or an
// icon), the status value with its pill, and the metric card.

#include <QString>
#include <QWidget>

#include <optional>

#include "design_system/clipped_text.h"
#include "design_system/glyphs.h"
#include "design_system/status_value.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_controls.h"

namespace kavro {

class StatusChip : public QWidget {
 public:
  StatusChip(const QString& label, ChipTone tone, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  void setTone(ChipTone tone);
  ChipTone tone() const { return tone_; }
  // A symbol-style icon name in place of the dot; empty for the dot.
  void setIcon(const QString& name);
  ClippedLabel& labelPiece() { return label_; }
  // Whether the 6 × 6 dot leads (no icon, or one that resolves to nothing).
  bool showsDot() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ClippedLabel label_;
  ChipTone tone_;
  QString icon_;
};

// The pill of a status: 26 high, the resolved glyph and the label in the tone's colours. Announced as
// its label alone.
class KavroStatusPill : public QWidget {
 public:
  explicit KavroStatusPill(const KavroStatus& status, QWidget* parent = nullptr);

  void setStatus(const KavroStatus& status);
  const KavroStatus& status() const { return status_; }
  ClippedLabel& labelPiece() { return label_; }

  // The pill's natural width for `label`.
  static qreal naturalWidth(const ClippedLabel& label);
  // Paints the pill of `status` filling `box` (its height 26), `label` holding the status's label.
  static void paint(QPainter& painter, const QWidget* host, const QRectF& box, const KavroStatus& status,
                    ClippedLabel& label);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KavroStatus status_;
  ClippedLabel label_;
};

// A metric: a header (glyph, label in capitals, status pill), the value — an amount or a text, scaled
// down to fit — and a caption, on a card.
class KavroStatCard : public QWidget {
 public:
  explicit KavroStatCard(const QString& label, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  void setValue(const QString& value);
  // Wins over the value text when both are given.
  void setAmount(std::optional<qint64> amount, const QString& currency = {});
  void setCaption(const QString& caption);
  void setGlyph(std::optional<KavroGlyph> glyph);
  void setStatus(std::optional<KavroStatus> status);
  void setCompact(bool compact);

  // The value as painted: the money text of the amount, else the value text.
  QString shownValue() const;
  const KavroTextStyle& valueStyle() const;
  // The scale the value is painted at (below 1 when it is wider than the card).
  qreal valueScale() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const KavroStatCardSpec& spec() const;
  qreal padding() const;
  qreal headerHeight() const;
  qreal valueNaturalWidth() const;

  ClippedLabel label_;
  ClippedLabel pillLabel_;
  ClippedLabel caption_;
  QString value_;
  std::optional<qint64> amount_;
  QString currency_;
  std::optional<KavroGlyph> glyph_;
  std::optional<KavroStatus> status_;
  bool compact_ = false;
};

}  // namespace kavro
