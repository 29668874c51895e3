#pragma once
// One menu item in the selling grid: its picture (or a coloured monogram), its name fitted to the tile,
// its price, an optional badge and, while the cart holds it, a count disc and an accent border. One
// painted control: the thumbnail, name, price and disc are painted parts of it.

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/catalog.h"
#include "design_system/clipped_text.h"
#include "toolkit/painted_control.h"

namespace kavro {

class NudgeMotion;
class TactileScale;
template <class T>
class AnimatedValue;

// The name, fitted so that no word is broken: the widest word laid out alone decides the size.
struct SellTileName {
  static constexpr qreal kSize = 15;
  static constexpr qreal kMinSize = 12;
  static constexpr qreal kLineHeight = 1.25;

  struct Fit {
    qreal size = kSize;  // before the text scaler
    bool wraps = true;   // wrapping on two lines, else one line
    bool operator==(const Fit&) const = default;
  };

  // The style at `size`, grown by the text scaler.
  static KavroTextStyle style(qreal size = kSize);
  // The widest word of `name` laid out alone in `style` (0 without words).
  static qreal widestWord(const QString& name, const KavroTextStyle& style, Qt::LayoutDirection direction);
  // The fit in a box `boxWidth` wide (the width available is one less).
  static Fit fit(const QString& name, qreal boxWidth, Qt::LayoutDirection direction);
  // The box's height: two lines at the scaled line height.
  static qreal boxHeight();
};

// The count disc's pill for `count` in the `host`'s font measures.
struct CountDisc {
  static constexpr qreal kMinSide = 26;
  static constexpr qreal kPadding = 8;
  static constexpr qreal kBorder = 1.5;
  static KavroTextStyle style();
  static QSizeF size(int count);
};

class SellTile : public PaintedControl {
  Q_OBJECT

 public:
  struct Data {
    MenuItemView item;
    QString currency;
    int inCart = 0;
    QColor color;
    std::optional<QString> badge;
    bool operator==(const Data&) const = default;
  };

  static constexpr qreal kRadius = 16;
  static constexpr qreal kBadgeInset = 8;
  static constexpr qreal kBadgeEndBesideDisc = 32;
  static constexpr qreal kDiscInset = 8;
  static constexpr qreal kTextInsetX = 12;
  static constexpr qreal kTextInsetY = 10;
  static constexpr qreal kPriceGap = 4;
  static constexpr qreal kPressedScale = 0.97;

  SellTile(Data data, std::function<void(QPointF)> onTap, std::function<void()> onLongPress,
           QWidget* parent = nullptr);
  ~SellTile() override;

  // The grid's rebuild: the same tile takes the item's new state; a new count plays the disc's pop.
  void setData(Data data);
  const Data& data() const { return data_; }
  void setActions(std::function<void(QPointF)> onTap, std::function<void()> onLongPress);

  // The text area's height for the present text scaler (the grid's cell formulas use the same).
  static qreal textAreaHeight();

  // What is laid out now, in left-to-right coordinates (mirrored when painted in right to left).
  QRectF pictureArea() const;
  std::optional<QRectF> badgeBox() const;
  std::optional<QRectF> discBox() const;
  QRectF nameBox() const;
  QRectF priceBox() const;
  SellTileName::Fit nameFit() const { return fit_; }
  // The border painted now: width and colour.
  qreal borderWidth() const;
  QColor borderColor() const;
  // Whether the item's picture is shown (else the monogram), and its decoded size in pixels.
  bool showsPicture() const { return picture_.has_value(); }
  QSize pictureSize() const { return picture_ ? picture_->size() : QSize(); }
  const NudgeMotion& discNudge() const { return *nudge_; }
  // The point a tap reports: the tile's centre in global coordinates, the origin while not laid out.
  QPointF tapPoint() const;
  QString accessibleLabel() const;

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void relayout();
  void refreshPicture();
  void paintThumb(QPainter& painter, const QRectF& area) const;
  void drawThumb(QPainter& painter, const QRectF& area) const;
  void paintDisc(QPainter& painter, const QRectF& box) const;

  Data data_;
  std::function<void(QPointF)> onTap_;
  std::function<void()> onLongPress_;
  SellTileName::Fit fit_;
  ClippedLabel name_;
  ClippedLabel badge_;
  KavroTextStyle priceStyle_;
  std::optional<QPixmap> picture_;
  QString pictureKey_;
  // The thumbnail as last drawn at rest, with what it was drawn from: a tile repaints far more often
  // (a sheet's scrim, the cart's changes) than its picture or monogram changes.
  struct ThumbKey {
    QSize pixels;
    qreal ratio = 0;
    QRgb ground = 0;
    QRgb tint = 0;
    bool dark = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    qint64 picture = 0;
    QString name;
    bool operator==(const ThumbKey&) const = default;
  };
  mutable QPixmap thumb_;
  mutable ThumbKey thumbKey_;
  int countChanges_ = 0;
  bool built_ = false;
  TactileScale* tactile_;
  std::unique_ptr<NudgeMotion> nudge_;
  std::unique_ptr<AnimatedValue<double>> card_;  // 0 at rest, 1 in the cart
};

}  // namespace kavro
