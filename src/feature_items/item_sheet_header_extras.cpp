/*
 * Lays out and paints the head of the item sheets. Data flows down: ItemSheetHeader::setData hands
 * the extras to ItemSheetHeaderExtras::setData, which hands an offer to the meal banner. Each
 * level stores what it got and shows, hides or fills widgets built once in its constructor, and
 * tap handlers read the stored data when tapped, so a new setData also replaces the actions. The
 * banner paints its own text: pieces() lists the words and flow() wraps them, both for measuring
 * the height and for painting, so the two agree.
 */
#include "feature_items/item_sheet_header_extras.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

#include <cmath>

#include "app_core/core_access.h"
#include "core_bridge/uitext.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/icons.h"
#include "design_system/money.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/navigator.h"
#include "toolkit/text_painter.h"
#include "toolkit/text_scaler.h"

namespace kavro {

// ---- meal banner -------------------------------------------------------------------------------------

namespace {

constexpr qreal kBannerIcon = 18;
constexpr qreal kBannerPadX = 12;
constexpr qreal kBannerPadY = 6;
constexpr qreal kBannerMinHeight = 32;
constexpr qreal kWrapGap = 8;
constexpr qreal kRunGap = 2;

// The text scale is applied here, so measuring and painting use the same scaled style.
KavroTextStyle bannerStyle(bool bold) {
  return TextScaler::apply(styleWith(KavroType::bodySm(), {.weight = bold ? QFont::Bold : QFont::Normal}));
}

}  // namespace

// One run of text in the banner. The colour is kept as a pointer to a KavroColors member, so it is
// looked up in the current colours at paint time.
struct ItemSheetMealBanner::Piece {
  QString text;
  KavroTextStyle style;
  QColor KavroColors::*role;
  bool clipped;  // one line with an ellipsis when the wrap is narrower
};

ItemSheetMealBanner::ItemSheetMealBanner(QWidget* parent) : PaintedControl(parent) {
  new TactileScale(this, true, 0.97);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setOnTap([this] {
    KavroHaptics::impact();
    if (onTap_) onTap_();
  });
}

// The action is stored before refresh(), which may return early on unchanged words; a new action
// then still takes effect.
void ItemSheetMealBanner::setData(const MealOffer& offer, const QString& currency, std::function<void()> onTap) {
  offer_ = offer;
  currency_ = currency;
  onTap_ = std::move(onTap);
  refresh();
}

void ItemSheetMealBanner::refresh() {
  // A layout direction change can arrive before the first setData, when there is no offer to show
  // yet.
  if (!offer_) return;
  KavroBridge& core = *ref_.read(bridgeProvider);
  const QString locale = KavroFormat::localeOf(this);
  const QString makeIt = trKey(core, QStringLiteral("meal.make_it"));
  const QString detail = offer_->label().trimmed();
  const QString price = QStringLiteral("+") + Money::format(offer_->upgradeMinor(), currency_, locale);
  // A saving of 0 or less gives an empty string, which makes pieces() and accessibleLabel() leave
  // it out.
  const QString saving =
      offer_->savingMinor() >= 1
          ? trKey(core, QStringLiteral("meal.save"))
                .replace(QStringLiteral("{amount}"), Money::format(offer_->savingMinor(), currency_, locale))
          : QString();
  // The sheet sets the offer on every rebuild: the same words keep the banner as painted.
  if (makeIt == makeIt_ && detail == detail_ && price == price_ && saving == saving_) return;
  // The fields must be set before accessibleLabel() is called, because it reads them and not the
  // locals. New words can also change the banner's size, hence updateGeometry() besides the
  // repaint.
  makeIt_ = makeIt;
  detail_ = detail;
  price_ = price;
  saving_ = saving;
  setAccessibleName(accessibleLabel());
  markAccessibleButton(this, accessibleLabel(), true);
  updateGeometry();
  update();
}

QString ItemSheetMealBanner::accessibleLabel() const {
  QStringList parts;
  for (const QString& part : {makeIt_, detail_, price_, saving_})
    if (!part.isEmpty()) parts << part;
  return parts.join(QLatin1Char(' '));
}

// The wording and the price may not be shortened; the detail and the saving may. The dot comes
// with the saving, so the list has two entries at least and five at most.
QList<ItemSheetMealBanner::Piece> ItemSheetMealBanner::pieces() const {
  QList<Piece> out{{makeIt_, bannerStyle(true), &KavroColors::text, false}};
  if (!detail_.isEmpty()) out.append({detail_, bannerStyle(false), &KavroColors::textSecondary, true});
  out.append({price_, bannerStyle(true), &KavroColors::text, false});
  if (!saving_.isEmpty()) {
    out.append({QStringLiteral("·"), bannerStyle(false), &KavroColors::textSecondary, false});
    out.append({saving_, bannerStyle(false), &KavroColors::success, true});
  }
  return out;
}

// Works in two passes: the first breaks the pieces into runs, the second centres each run and
// stacks them. Boxes come back in the order of pieces, which paintContent relies on to match them
// by index. height is written without a check and must not be null.
QList<QRectF> ItemSheetMealBanner::flow(const QList<Piece>& pieces, qreal width, qreal* height) const {
  QList<QRectF> boxes;
  TextOptions one;
  QList<QList<int>> runs{{}};
  QList<qreal> runWidths{0};
  for (int i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    // The huge width limit keeps the text from wrapping, so this is its natural width on one line.
    qreal w = TextPainter::measure(piece.text, piece.style, 1e6, one).size.width();
    if (piece.clipped) w = std::min(w, width);
    boxes.append(QRectF(0, 0, std::ceil(w), piece.style.lineHeight()));
    qreal& run = runWidths.last();
    // A run's first piece is never pushed on, so an overlong one cannot leave an empty run behind.
    // With width 200 and pieces of 90, 70 and 40: 90 + 8 + 70 = 168 fits, 168 + 8 + 40 = 216 does
    // not, so the third starts a new run.
    if (!runs.last().isEmpty() && run + kWrapGap + w > width) {
      runs.append(QList<int>());
      runWidths.append(0);
    }
    // The append above may move the list's storage, so the width is reached through last() again
    // and not through run.
    runWidths.last() += (runs.last().isEmpty() ? 0 : kWrapGap) + boxes.last().width();
    runs.last().append(i);
  }
  qreal y = 0;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (int r = 0; r < runs.size(); ++r) {
    qreal runHeight = 0;
    for (int i : runs[r]) runHeight = std::max(runHeight, boxes[i].height());
    // Centres the run: 168 wide in 200 starts at 16.
    qreal x = (width - runWidths[r]) / 2;
    for (int i : runs[r]) {
      QRectF& box = boxes[i];
      // Right-to-left mirrors the position within the wrap: in that run the 90-wide piece moves
      // from 16 to 200 - 16 - 90 = 94, and the 70-wide one after it from 114 to 16.
      const qreal left = rtl ? width - x - box.width() : x;
      box.moveTo(left, y + (runHeight - box.height()) / 2);
      x += box.width() + kWrapGap;
    }
    // The gap goes between runs and not after the last: two runs of 18 give 38.
    y += runHeight + (r + 1 < runs.size() ? kRunGap : 0);
  }
  *height = y;
  return boxes;
}

QSize ItemSheetMealBanner::sizeHint() const {
  TextOptions one;
  // The width that holds all pieces in one run, starting from 18 + 8 + 24 = 50 for icon, gap and
  // padding. Each piece adds a gap, one more than the run needs, and that spare covers the
  // rounding up of each box in flow().
  qreal w = kBannerIcon + kWrapGap + 2 * kBannerPadX;
  for (const Piece& piece : pieces()) w += TextPainter::measure(piece.text, piece.style, 1e6, one).size.width() + kWrapGap;
  return {int(std::ceil(w)), heightForWidth(int(std::ceil(w)))};
}

int ItemSheetMealBanner::heightForWidth(int width) const {
  qreal h = 0;
  // The wrap gets the width less 50, so 250 leaves 200. paintContent must subtract the same
  // amount, or the lines would break differently from the height reported here. The floor of 1
  // covers very narrow widths.
  flow(pieces(), std::max<qreal>(1, width - 2 * kBannerPadX - kBannerIcon - kWrapGap), &h);
  // Text 38 high gives 38 + 12 = 50; a single line of 18 gives 30 and is raised to the minimum of
  // 32.
  return int(std::ceil(std::max(kBannerMinHeight, h + 2 * kBannerPadY)));
}

void ItemSheetMealBanner::paintContent(QPainter& p) {
  const KavroColors& c = KavroColors::of(this);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(withOpacity(c.ink, 0.25), 1));
  p.setBrush(c.inkSoft);
  p.drawRoundedRect(box, 12, 12);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const qreal iconX = rtl ? width() - kBannerPadX - kBannerIcon : kBannerPadX;
  paintIconFor(this, p, QRectF(iconX, height() / 2.0 - kBannerIcon / 2, kBannerIcon, kBannerIcon), u"fork.knife",
               c.ink);
  const qreal wrapWidth = std::max<qreal>(1, width() - 2 * kBannerPadX - kBannerIcon - kWrapGap);
  // In right-to-left the icon sits on the right, so the text begins at the plain padding.
  const qreal wrapLeft = rtl ? kBannerPadX : kBannerPadX + kBannerIcon + kWrapGap;
  qreal h = 0;
  const QList<Piece> all = pieces();
  const QList<QRectF> boxes = flow(all, wrapWidth, &h);
  // flow() places boxes from 0, so the block is shifted to the middle of the actual height, which
  // may exceed the one asked for.
  const qreal top = (height() - h) / 2;
  TextOptions one;
  one.direction = layoutDirection();
  for (int i = 0; i < all.size(); ++i) {
    p.setPen(c.*all[i].role);
    TextPainter::paint(p, boxes[i].translated(wrapLeft, top), all[i].text, all[i].style, one);
  }
}

void ItemSheetMealBanner::changeEvent(QEvent* event) {
  PaintedControl::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) {
    refresh();
    // refresh() returns early when the words are the same, but the mirrored layout still has to be
    // painted.
    update();
  }
}

// ---- extras ------------------------------------------------------------------------------------------

ItemSheetHeaderExtras::ItemSheetHeaderExtras(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  repeat_ = new KavroChip(QString(), [this] {
    if (data_.onRepeatLast) data_.onRepeatLast();
  });
  repeat_->setObjectName(QStringLiteral("item-last-config"));
  repeat_->setGlyph(KavroGlyph::refresh);
  column->addWidget(repeat_, 0, Qt::AlignLeading);
  // The space is a widget of its own because the column has no spacing; it can then be hidden when
  // the chip or the banner is missing.
  gap_ = new QWidget(this);
  gap_->setFixedHeight(8);
  column->addWidget(gap_);
  meal_ = new ItemSheetMealBanner(this);
  meal_->setObjectName(QStringLiteral("make-it-a-meal"));
  column->addWidget(meal_);
}

void ItemSheetHeaderExtras::setData(ItemSheetHeaderExtrasData data) {
  // Stored first, because the tap handlers of both the chip and the banner read data_ when they
  // run.
  data_ = std::move(data);
  repeat_->setVisible(data_.last.has_value());
  // The label is set just when there is a configuration; otherwise the hidden chip keeps its old
  // one.
  if (data_.last) repeat_->setLabel(data_.last->summary());
  meal_->setVisible(data_.meal.has_value());
  if (data_.meal)
    meal_->setData(*data_.meal, data_.currency, [this] {
      if (data_.onMakeMeal) data_.onMakeMeal();
    });
  gap_->setVisible(data_.last && data_.meal);
}

// ---- header ------------------------------------------------------------------------------------------

HeaderIconButton::HeaderIconButton(const QString& icon, qreal iconSize, std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent), icon_(icon), iconSize_(iconSize) {
  new TactileScale(this, true, 0.97);
  setFixedSize(32, 32);
  // The action is fixed at construction, so the header passes handlers that look up their target
  // at tap time.
  setOnTap(std::move(onTap));
}

void HeaderIconButton::setLook(bool filled, bool bordered) {
  if (filled == filled_ && bordered == bordered_) return;
  filled_ = filled;
  bordered_ = bordered;
  update();
}

void HeaderIconButton::paintContent(QPainter& p) {
  const KavroColors& c = KavroColors::of(this);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The border follows bordered_ alone, while filled_ wins over bordered_ for the fill and the
  // icon colour.
  p.setPen(bordered_ ? QPen(c.line, 1) : Qt::NoPen);
  p.setBrush(filled_ ? c.ink : bordered_ ? c.surfaceSunken : c.inkSoft);
  p.drawRoundedRect(box, 10, 10);
  const QRectF icon(width() / 2.0 - iconSize_ / 2, height() / 2.0 - iconSize_ / 2, iconSize_, iconSize_);
  paintIconFor(this, p, icon, icon_, filled_ ? c.onInk : bordered_ ? c.text : c.ink);
}

namespace {

// The price pill: the soft tint behind a plain money text.
class PricePill : public QWidget {
 public:
  explicit PricePill(QWidget* parent) : QWidget(parent) { setFixedHeight(32); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(KavroColors::of(this).inkSoft);
    // The radius is half the fixed height of 32, which makes the ends half circles.
    p.drawRoundedRect(QRectF(rect()), 16, 16);
  }
};

KavroTextStyle titleStyle() {
  return styleWith(KavroType::h3(), {.size = 18, .weight = QFont::Black});
}

}  // namespace

ItemSheetHeader::ItemSheetHeader(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  column->addLayout(row);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  badge_ = new StatusChip(QString(), ChipTone::accent, this);
  texts->addWidget(badge_, 0, Qt::AlignLeading);
  title_ = new KavroRoleText(QString(), titleStyle(), &KavroColors::text, 1000, this);
  texts->addWidget(title_);
  subtitle_ = new KavroRoleText(QString(), KavroType::label(), &KavroColors::textSecondary, 2, this);
  texts->addWidget(subtitle_);
  // The texts take all the spare width; the pill and the buttons keep their own size and stay at
  // the top when the title runs over several lines.
  row->addLayout(texts, 1);

  pill_ = new PricePill(this);
  auto* pillRow = new QHBoxLayout(pill_);
  pillRow->setContentsMargins(12, 0, 12, 0);
  price_ = new MoneyText({}, pill_);
  pillRow->addWidget(price_);
  row->addWidget(pill_, 0, Qt::AlignTop);

  recipe_ = new HeaderIconButton(QStringLiteral("list.bullet.rectangle"), 18, [this] {
    KavroHaptics::selection();
    if (data_.onToggleRecipe) data_.onToggleRecipe();
  }, this);
  recipe_->setObjectName(QStringLiteral("item-sheet-recipe"));
  row->addWidget(recipe_, 0, Qt::AlignTop);
  // The route is looked up at tap time, and without a route or navigator the tap does nothing.
  close_ = new HeaderIconButton(QStringLiteral("xmark"), 16, [this] {
    // The route may refuse (a sheet asks first).
    if (Route* route = Route::of(this); route && route->navigator()) route->navigator()->maybePop();
  }, this);
  close_->setObjectName(QStringLiteral("item-sheet-close"));
  // This look is set once; setData changes the recipe button's look but not this one.
  close_->setLook(false, true);
  row->addWidget(close_, 0, Qt::AlignTop);

  extras_ = new ItemSheetHeaderExtras(this);
  column->addWidget(extras_);
  column->addWidget(new KavroHairline(false, this));
}

// Optional parts are hidden when absent and filled when present, so an empty optional is never
// read.
void ItemSheetHeader::setData(ItemSheetHeaderData data) {
  data_ = std::move(data);
  badge_->setVisible(data_.badge.has_value());
  if (data_.badge) badge_->setLabel(*data_.badge);
  title_->setText(data_.title);
  // An empty subtitle counts as none, so it leaves no blank line under the title.
  const bool subtitle = data_.subtitle && !data_.subtitle->isEmpty();
  subtitle_->setVisible(subtitle);
  if (subtitle) subtitle_->setText(*data_.subtitle);
  // The test is for presence, not value: a price of 0 still shows the pill.
  pill_->setVisible(data_.priceMinor.has_value());
  if (data_.priceMinor) {
    MoneyLook look;
    look.amount = *data_.priceMinor;
    look.currency = data_.currency;
    price_->setLook(look);
  }
  // The button is there just when the owner supplied an action for it.
  recipe_->setVisible(bool(data_.onToggleRecipe));
  recipe_->setLook(data_.recipeShown, false);
  // Repeated on each setData, so the spoken label and state keep up with recipeShown.
  markAccessibleButton(recipe_, data_.recipeLabel, true, data_.recipeShown);
  markAccessibleButton(close_, data_.closeLabel, true);
  extras_->setVisible(data_.extras.has_value());
  if (data_.extras) extras_->setData(*data_.extras);
}

}  // namespace kavro
