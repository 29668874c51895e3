/*
 * Paints one menu item as a card: a picture or monogram above, name and price in a text area
 * below, a badge and a count disc over the corners. setData() is the way in: it drops equal data,
 * starts the animations, then refreshes the name's fit, the picture and the accessible label. The
 * boxes are worked out from the current size in left-to-right terms, and paintContent() mirrors
 * those of the name, price and disc for right-to-left. The thumbnail goes through a cached pixmap,
 * redrawn when its key changes.
 */
#include "feature_order/sell_tile.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "design_system/chips.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/money.h"
#include "design_system/playful.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "order_hub/menu_item_functions.h"
#include "platform/local_image.h"
#include "toolkit/animated_value.h"
#include "toolkit/curves.h"
#include "toolkit/direction.h"
#include "toolkit/lerp.h"
#include "toolkit/text_painter.h"
#include "toolkit/text_scaler.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

constexpr qreal kUnbounded = 120;  // a side the thumbnail is given no bound for

// Blanks at either end or in a row give no empty words; a name of blanks alone gives an empty
// list, for which widestWord() returns 0.
QStringList wordsOf(const QString& name) {
  static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
  return name.split(kBlanks, Qt::SkipEmptyParts);
}

// Worked out on each call because the text scale can change; relayout() stores the result for
// painting.
KavroTextStyle priceStyle() {
  return TextScaler::apply(styleWith(KavroType::money(), {.size = 16, .weight = QFont::DemiBold}));
}

bool darkTheme(const QWidget* widget) {
  return KavroThemeManager::forWidget(widget).isDark();
}

}  // namespace

// --- name ------------------------------------------------------------------------------------------------

KavroTextStyle SellTileName::style(qreal size) {
  return TextScaler::apply(styleWith(KavroType::title(), {.size = size, .height = kLineHeight}));
}

qreal SellTileName::widestWord(const QString& name, const KavroTextStyle& style, Qt::LayoutDirection direction) {
  TextOptions options;
  options.direction = direction;
  qreal widest = 0;
  // Lines break between words, so the widest single word decides whether the name fits. The huge
  // width limit keeps the measuring itself from wrapping.
  for (const QString& word : wordsOf(name)) {
    widest = std::max(widest, TextPainter::measure(word, style, std::numeric_limits<qreal>::max() / 4, options)
                                  .size.width());
  }
  return widest;
}

SellTileName::Fit SellTileName::fit(const QString& name, qreal boxWidth, Qt::LayoutDirection direction) {
  const qreal available = boxWidth - 1;
  if (!std::isfinite(available)) return {};
  const qreal widest = widestWord(name, style(), direction);
  if (widest <= available) return {};
  // The size shrinks in proportion: a word twice as wide as the room asks for half of kSize,
  // unless kMinSize is larger. Rounding down turns 13.7 into 13, towards fitting.
  const qreal size = std::floor(std::max(kMinSize, kSize * available / widest));
  // The word is measured again because kMinSize may have stopped the shrinking too early. If it is
  // still too wide, relayout() allows one line instead of two.
  return {size, widestWord(name, style(size), direction) <= available};
}

qreal SellTileName::boxHeight() {
  // Two full-size lines are reserved even for a short or shrunken name, so pictures and prices
  // line up between tiles of equal size.
  return 2 * TextScaler::scale(kSize * kLineHeight);
}

// --- count disc ------------------------------------------------------------------------------------------

KavroTextStyle CountDisc::style() {
  return TextScaler::apply(styleWith(KavroType::title(), {.size = 13, .weight = QFont::Bold}));
}

QSizeF CountDisc::size(int count) {
  TextOptions options;
  options.direction = Qt::LeftToRight;
  const QSizeF text = TextPainter::measure(QString::number(count), style(), 1e6, options).size;
  // The minimum applies both ways, so a short count gets a square box, painted as a circle, and a
  // longer one widens into a pill.
  return {std::max(kMinSide, text.width() + 2 * kPadding), std::max(kMinSide, text.height())};
}

// --- tile ------------------------------------------------------------------------------------------------

SellTile::SellTile(Data data, std::function<void(QPointF)> onTap, std::function<void()> onLongPress,
                   QWidget* parent)
    : PaintedControl(parent),
      data_(std::move(data)),
      name_(this),
      badge_(this),
      priceStyle_(priceStyle()),
      tactile_(new TactileScale(this, true, kPressedScale)),
      nudge_(std::make_unique<NudgeMotion>(0, NudgeKind::pop, this)),
      card_(std::make_unique<AnimatedValue<double>>(data_.inCart > 0 ? 1.0 : 0.0, 220ms, curves::easeOut())) {
  setObjectName(QStringLiteral("sell-tile.") + data_.item.id());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // A long press anywhere, also on a cut name, is the tile's own.
  KavroHoldHints::mark(this);
  badge_.setStyle(tagSpec().labelStyle);
  card_->controller().setMotionScope(this);
  // Neither animation paints anything itself; each step asks the tile to repaint, and the paint
  // code reads the current value.
  connect(&card_->controller(), &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
  connect(nudge_.get(), &NudgeMotion::changed, this, qOverload<>(&QWidget::update));
  setActions(std::move(onTap), std::move(onLongPress));
  // The tile is handed its own data, yet this call runs in full, because built_ is still false and
  // the equality test is skipped.
  setData(data_);
}

SellTile::~SellTile() = default;

void SellTile::setActions(std::function<void(QPointF)> onTap, std::function<void()> onLongPress) {
  onTap_ = std::move(onTap);
  onLongPress_ = std::move(onLongPress);
  // The wrappers look at the members when they run, so an empty function is fine: the tap does
  // nothing, and the long press still gives its haptic.
  setOnTap([this] {
    if (onTap_) onTap_(tapPoint());
  });
  setOnLongPress([this] {
    KavroHaptics::impact();
    if (onLongPress_) onLongPress_();
  });
}

void SellTile::setData(Data data) {
  // The grid hands every shown tile its data again whenever the cart or the menu changes: a tile whose
  // data is the same repaints nothing.
  if (built_ && data == data_) return;
  // The old count and item id must be read before data_ is overwritten below.
  const int before = data_.inCart;
  // A tile the grid hands to another item starts afresh: no pop, no border animation.
  const bool first = !built_ || data.item.id() != data_.item.id();
  built_ = true;
  data_ = std::move(data);
  setObjectName(QStringLiteral("sell-tile.") + data_.item.id());
  // A change in either direction pops: 3 to 2 raises the trigger number just as 2 to 3 does.
  if (!first && data_.inCart != before) nudge_->setTrigger(++countChanges_);
  if (first) {
    card_->jumpTo(data_.inCart > 0 ? 1.0 : 0.0);
  } else {
    // The target depends only on whether the count is above zero, so going from 1 to 2 pops the
    // disc but leaves the border as it is.
    card_->animateTo(data_.inCart > 0 ? 1.0 : 0.0);
  }
  name_.setText(data_.item.name());
  badge_.setText(data_.badge ? KavroTag::shownFor(*data_.badge) : QString());
  markAccessibleButton(this, accessibleLabel(), true, data_.inCart > 0);
  relayout();
  refreshPicture();
  update();
}

qreal SellTile::textAreaHeight() {
  return 2 * kTextInsetY + SellTileName::boxHeight() + kPriceGap + priceStyle().lineHeight();
}

QRectF SellTile::pictureArea() const {
  // The picture gets what the text leaves: 200 high with a text area of 80 gives 120. A tile
  // shorter than its text area gets an empty picture, which is neither loaded nor painted.
  return QRectF(0, 0, width(), std::max(0.0, height() - textAreaHeight()));
}

std::optional<QRectF> SellTile::badgeBox() const {
  if (!data_.badge) return std::nullopt;
  // With a count showing, the badge stops earlier to leave the disc its corner. A long badge is
  // cut to the room left, and at width 0 paintContent() leaves it out.
  const qreal end = data_.inCart > 0 ? kBadgeEndBesideDisc : kBadgeInset;
  const qreal room = std::max(0.0, width() - kBadgeInset - end);
  const qreal w = std::min(room, KavroTag::naturalWidth(badge_));
  return QRectF(kBadgeInset, kBadgeInset, w, tagSpec().height);
}

std::optional<QRectF> SellTile::discBox() const {
  if (data_.inCart <= 0) return std::nullopt;
  const QSizeF size = CountDisc::size(data_.inCart);
  // Anchored at the right edge, the disc grows leftwards as the count gains digits.
  return QRectF(QPointF(width() - kDiscInset - size.width(), kDiscInset), size);
}

QRectF SellTile::nameBox() const {
  const qreal top = pictureArea().bottom() + kTextInsetY;
  return QRectF(kTextInsetX, top, std::max(0.0, width() - 2 * kTextInsetX), SellTileName::boxHeight());
}

QRectF SellTile::priceBox() const {
  const QRectF name = nameBox();
  return QRectF(name.left(), name.bottom() + kPriceGap, name.width(), priceStyle_.lineHeight());
}

qreal SellTile::borderWidth() const {
  return lerp(1.0, 2.0, card_->value());
}

QColor SellTile::borderColor() const {
  const KavroColors& c = KavroColors::of(this);
  return lerpColor(c.hairline, c.accent, card_->value());
}

QPointF SellTile::tapPoint() const {
  // The tile's centre, in global coordinates, stands for the tap wherever the finger was; a tile
  // that is hidden or has no size reports (0, 0).
  if (!isVisible() || width() <= 0 || height() <= 0) return {0, 0};
  return mapToGlobal(QRectF(rect()).center());
}

QString SellTile::accessibleLabel() const {
  QStringList parts{data_.item.name()};
  if (data_.badge) parts << *data_.badge;
  parts << Money::format(data_.item.priceMinor(), data_.currency, KavroFormat::localeOf(this));
  // How many are in the cart, as its badge shows.
  if (data_.inCart > 0) parts << QString::number(data_.inCart) + QStringLiteral("\u00D7");
  return parts.join(QStringLiteral(", "));
}

QSize SellTile::sizeHint() const {
  return QSize(int(kUnbounded + 40), int(std::ceil(kUnbounded + textAreaHeight())));
}

void SellTile::relayout() {
  // The fit depends on name, width, direction and text scale, so new data, a resize and a change
  // of direction all come through here.
  priceStyle_ = priceStyle();
  fit_ = SellTileName::fit(data_.item.name(), nameBox().width(), layoutDirection());
  name_.setStyle(SellTileName::style(fit_.size));
  TextOptions options;
  options.maxLines = fit_.wraps ? 2 : 1;
  options.alignment = Qt::AlignLeading | Qt::AlignTop;
  options.direction = layoutDirection();
  name_.setOptions(options);
}

void SellTile::refreshPicture() {
  const std::optional<QString>& path = data_.item.imagePath();
  const QRectF area = pictureArea();
  if (!path || path->isEmpty() || area.isEmpty()) {
    // The key is cleared with the picture, so that the same path is read again once there is an
    // area to fill.
    picture_.reset();
    pictureKey_.clear();
    return;
  }
  const qreal ratio = devicePixelRatioF();
  // The key is the path and the width in device pixels: 150 wide at ratio 2 ends in "@300". Height
  // is left out, as the read does not depend on it.
  const QString key = QStringLiteral("%1@%2").arg(*path).arg(std::lround(area.width() * ratio));
  if (key == pictureKey_) return;
  // The key is kept whatever the read gives, so a path without a usable picture is not tried again
  // on every refresh.
  pictureKey_ = key;
  picture_ = LocalImages::read(*path, area.width(), ratio);
}

void SellTile::resizeEvent(QResizeEvent* event) {
  PaintedControl::resizeEvent(event);
  relayout();
  refreshPicture();
}

void SellTile::changeEvent(QEvent* event) {
  PaintedControl::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) relayout();
  // The label contains a price formatted for the locale, so it has to be put together again.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
    markAccessibleButton(this, accessibleLabel(), true, data_.inCart > 0);
}

void SellTile::showEvent(QShowEvent* event) {
  PaintedControl::showEvent(event);
  // The screen (and its pixel ratio) is known now.
  refreshPicture();
}

void SellTile::paintThumb(QPainter& p, const QRectF& area) const {
  // Pressed (scaled) or between pixels, it is drawn afresh: a copy would blur.
  const QTransform& t = p.deviceTransform();
  const qreal ratio = p.device()->devicePixelRatioF();
  // True when the copy would land pixel on pixel: no scaling or rotation, and whole offsets. An
  // offset of 12 passes, 12.5 does not.
  const bool whole = t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) &&
                     t.dy() == std::round(t.dy()) && area.topLeft() == area.topLeft().toPoint();
  if (!whole || area.isEmpty() || p.device()->devType() == QInternal::Printer) {
    drawThumb(p, area);
    return;
  }
  const KavroColors& colors = KavroColors::of(this);
  // A part row at the bottom stays part see-through in the copy, as it blends when drawn afresh.
  const QSize pixels(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
  // With a picture the name stays out of the key, and without one the picture's part is 0, so a
  // new name redraws only a monogram.
  ThumbKey key{pixels,
               ratio,
               colors.surfaceSunken.rgba(),
               data_.color.rgba(),
               darkTheme(this),
               layoutDirection(),
               picture_ ? picture_->cacheKey() : 0,
               picture_ ? QString() : data_.item.name()};
  if (thumb_.isNull() || !(key == thumbKey_)) {
    thumb_ = QPixmap(key.pixels);
    thumb_.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined contents, so it is cleared first. Setting the pixel ratio before
    // painting lets drawThumb() work in the same logical units here as on the tile.
    thumb_.fill(Qt::transparent);
    QPainter into(&thumb_);
    into.setRenderHints(p.renderHints());
    into.setFont(p.font());
    // Moves the area's corner to the pixmap's origin, as the pixmap holds the area alone.
    into.translate(-area.topLeft());
    drawThumb(into, area);
    into.end();
    thumbKey_ = std::move(key);
  }
  p.drawPixmap(area.topLeft(), thumb_);
}

void SellTile::drawThumb(QPainter& p, const QRectF& area) const {
  const KavroColors& colors = KavroColors::of(this);
  p.fillRect(area, colors.surfaceSunken);
  if (picture_) {
    // Covering the area, centred.
    const QSizeF size = picture_->deviceIndependentSize();
    // The larger ratio wins, so no gap is left: a 200 by 100 picture in a 100 by 100 area keeps
    // scale 1 and loses 50 at each side.
    const qreal scale = std::max(area.width() / size.width(), area.height() / size.height());
    const QSizeF shown = size * scale;
    const QRectF target(area.center() - QPointF(shown.width(), shown.height()) / 2, shown);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(area, Qt::IntersectClip);
    // The source rectangle counts the pixmap's own pixels, hence size() here and the
    // device-independent size for the target.
    p.drawPixmap(target, *picture_, QRectF(QPointF(0, 0), picture_->size()));
    p.restore();
    return;
  }
  const qreal w = area.width() > 0 ? area.width() : kUnbounded;
  const qreal h = area.height() > 0 ? area.height() : kUnbounded;
  const qreal d = std::min(w, h);
  const bool dark = darkTheme(this);
  const Qt::LayoutDirection dir = layoutDirection();
  const QColor& color = data_.color;

  QLinearGradient gradient(mirrorPoint(this, area.topLeft()), mirrorPoint(this, area.bottomRight()));
  // The tint deepens towards the end corner in a light theme and fades towards it in a dark one.
  gradient.setColorAt(0, withOpacity(color, dark ? 0.22 : 0.12));
  gradient.setColorAt(1, withOpacity(color, dark ? 0.12 : 0.22));
  p.fillRect(area, gradient);

  p.save();
  p.setClipRect(area, Qt::IntersectClip);
  // With d at 100 the ring is 90 across and reaches 31.5 past the right and bottom edges; the clip
  // cuts that part off.
  const qreal ring = 0.9 * d;
  const qreal beyond = 0.35 * ring;
  const QRectF ringBox(area.left() + w + beyond - ring, area.top() + h + beyond - ring, ring, ring);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withOpacity(color, 0.18), 2));
  p.drawEllipse(mirrorRect(this, ringBox).adjusted(1, 1, -1, -1));

  // The letters follow the height up to a cap: 80 high gives 27.2, and from 100 upwards they stay
  // at 34.
  const KavroTextStyle letters =
      styleWith(KavroType::h1(), {.size = std::min(0.34 * h, 34.0), .weight = QFont::DemiBold, .letterSpacing = 0.5});
  TextOptions options;
  options.alignment = Qt::AlignCenter;
  options.direction = dir;
  p.setPen(withOpacity(color, dark ? 0.8 : 0.7));
  TextPainter::paint(p, area, monogram(data_.item.name()), letters, options);
  p.restore();
}

void SellTile::paintDisc(QPainter& p, const QRectF& box) const {
  const KavroColors& colors = KavroColors::of(this);
  p.save();
  const qreal scale = nudge_->scale();
  // Moving the centre to the origin and back makes the disc pop in place instead of sliding away
  // from its corner.
  p.translate(box.center());
  p.scale(scale, scale);
  p.translate(-box.center());
  p.setRenderHint(QPainter::Antialiasing);
  // The stroke is centred on its path, so the shape is drawn in by half the border to keep its
  // edge inside the box.
  const qreal half = CountDisc::kBorder / 2;
  const QRectF pill = box.adjusted(half, half, -half, -half);
  p.setPen(QPen(colors.surface, CountDisc::kBorder));
  p.setBrush(colors.accent);
  p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  TextOptions options;
  options.alignment = Qt::AlignCenter;
  options.direction = Qt::LeftToRight;
  p.setPen(colors.onAccent);
  TextPainter::paint(p, box, QString::number(data_.inCart), CountDisc::style(), options);
  p.restore();
}

void SellTile::paintContent(QPainter& p) {
  const KavroColors& colors = KavroColors::of(this);
  const QRectF bounds(rect());
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(bounds, kRadius, kRadius);
  p.save();
  // The clip gives the picture the card's rounded corners.
  p.setClipPath(card);
  p.fillRect(bounds, colors.surface);
  const QRectF picture = pictureArea();
  if (!picture.isEmpty()) paintThumb(p, picture);

  if (const std::optional<QRectF> badge = badgeBox(); badge && badge->width() > 0)
    KavroTag::paintTag(p, this, *badge, badge_, KavroTone::accent);

  p.setPen(colors.text);
  name_.paint(p, mirrorRect(this, nameBox()));
  MoneyLook look;
  look.amount = data_.item.priceMinor();
  look.currency = data_.currency;
  look.style = &priceStyle_;
  MoneyLayout(look, KavroFormat::localeOf(this))
      .paint(p, mirrorRect(this, priceBox()), colors.text, Qt::AlignLeading);
  p.restore();

  // Painted after the clip is lifted, so the disc is not cut at the card's edge when it pops
  // larger.
  if (const std::optional<QRectF> disc = discBox()) paintDisc(p, mirrorRect(this, *disc));

  // The border comes last, to lie over the picture's edge. At width 2 it is inset by 1 and its
  // radius shrinks by 1, so the outer edge stays on the card's outline.
  const qreal border = borderWidth();
  p.setPen(QPen(borderColor(), border));
  p.setBrush(Qt::NoBrush);
  const qreal inset = border / 2;
  p.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), kRadius - inset, kRadius - inset);
}

}  // namespace kavro
