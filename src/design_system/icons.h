#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "design_system/glyphs.h"

class QPainter;

namespace kavro {

// What a symbol-style icon name ("xmark", "fork.knife", "chef-hat") shows.
struct ResolvedIcon {
  enum class Kind { none, glyph, font };
  Kind kind = Kind::none;
  KavroGlyph glyph = KavroGlyph::close;  // when kind is glyph
  char32_t codepoint = 0;                // when kind is font: the icon in the outline icon font

  bool operator==(const ResolvedIcon&) const = default;
};

// The glyph a name stands for, if the glyph table has it.
std::optional<KavroGlyph> glyphForIconName(QStringView name);
// The outline font icon a name stands for, if the font table has it; `fontName` receives the font's
// own name of the icon.
std::optional<char32_t> fontIconForName(QStringView name, QString* fontName = nullptr);
// Every name the font table answers, in table order (for galleries and tests).
QStringList fontIconNames();
// Every name the glyph table answers.
QStringList glyphIconNames();

// Glyph table first; then, right to left, a directional name swaps with its partner; then the font;
// otherwise nothing.
ResolvedIcon resolveIcon(QStringView name, bool rtl);

// Whether `widget` lays out right to left.
bool isRtlLayout(const QWidget* widget);

// Paints the outline font's icon `codepoint` in the largest square centred in `area`.
void paintFontIcon(QPainter& painter, const QRectF& area, char32_t codepoint, const QColor& color);

// Paints the icon `name` resolves to for `host` (its direction and theme) in the largest square centred
// in `area`; a name that resolves to nothing paints nothing.
void paintIconFor(const QWidget* host, QPainter& painter, const QRectF& area, QStringView name,
                  const QColor& color);

// An icon by symbol-style name, `size` × `size`; a name that resolves to nothing (or no name) takes no
// space. Follows the layout direction as it changes.
class KavroIcon : public QWidget {
  Q_OBJECT

 public:
  explicit KavroIcon(const QString& name = {}, qreal size = 24, QWidget* parent = nullptr);

  QString name() const { return name_; }
  void setName(const QString& name);
  qreal iconSize() const { return size_; }
  void setIconSize(qreal size);
  std::optional<QColor> color() const { return color_; }
  void setColor(std::optional<QColor> color);

  // What the icon shows in its current layout direction.
  ResolvedIcon resolved() const { return resolved_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void resolve();

  QString name_;
  qreal size_;
  std::optional<QColor> color_;
  ResolvedIcon resolved_;
};

}  // namespace kavro
