/*
 * Offers the two sell layouts as selectable cards with painted miniatures, on tablets only. The
 * section builds its card when the layout is a tablet's and drops it otherwise, watching window
 * resizes to notice the switch. A tap only writes the choice to sellLayoutProvider; the rebuild
 * reads it back and tells both options whether they are selected. Each option turns that into a
 * value between 0 and 1, from which its border, tint and radio dot are painted.
 */
#include "feature_settings/sell_layout_section.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app_core/appearance_state.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/control_row.h"
#include "design_system/responsive.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "design_system/view_pieces.h"
#include "feature_settings/page_pieces.h"
#include "state/wiring.h"
#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"
#include "toolkit/direction.h"

namespace kavro {

namespace {

// Measuring and painting an option both use these sizes, so a change to the arrangement in
// paintContent needs the same change in heightForWidth.
constexpr qreal kPad = 12;
constexpr qreal kPreviewHeight = 150;
constexpr qreal kRadio = 22;
constexpr qreal kDot = 10;
constexpr Millis kLookTime{300};

QString layoutName(SellLayout layout) {
  return layout == SellLayout::fast ? QStringLiteral("fast") : QStringLiteral("standard");
}

}  // namespace

// Every part is worked out left to right and then passed through mirrorRect for the host's
// direction. The box itself is not mirrored, so the caller should place it with equal margins left
// and right, as paintContent does.
void paintSellLayoutPreview(QPainter& p, const QWidget* host, const QRectF& box, SellLayout layout) {
  const KavroColors& colors = KavroColors::of(host);
  const auto at = [&](const QRectF& r) { return mirrorRect(host, r); };
  const QPen thin(colors.line, 1);
  p.save();
  QPainterPath clip;
  clip.addRoundedRect(box, 10, 10);
  // Square fills at the edges would otherwise stick out of the rounded corners.
  p.setClipPath(clip);
  p.fillRect(box, colors.canvas);
  p.setPen(Qt::NoPen);
  p.setBrush(colors.chrome);
  p.drawRect(at(QRectF(box.left(), box.top(), 12, box.height())));
  p.drawRect(at(QRectF(box.left() + 12, box.top(), box.width() - 12, 10)));

  const QRectF panes(box.left() + 12, box.top() + 10, box.width() - 12, box.height() - 10);
  // The menu takes 66 percent and the cart the rest. A 236 wide box leaves panes of 224, so the
  // menu is 147.84 and the cart 76.16 wide. The fast layout swaps their sides, not their widths.
  const qreal menuWidth = panes.width() * 66 / 100;
  const bool cartFirst = layout == SellLayout::fast;
  const QRectF menu(cartFirst ? panes.right() - menuWidth : panes.left(), panes.top(), menuWidth, panes.height());
  const QRectF cart(cartFirst ? panes.left() : menu.right(), panes.top(), panes.width() - menuWidth, panes.height());

  // The menu's tiles.
  const int columns = cartFirst ? 3 : 4;
  const int count = cartFirst ? 6 : 12;
  const qreal gap = 4;
  const QRectF grid = menu.adjusted(6, 6, -6, -6);
  // The gaps between columns are taken off before dividing. With a 147.84 wide menu the grid is
  // 135.84, so four columns give tiles of 30.96 and three give about 42.61. Standard tiles are
  // square; fast ones are wider than tall.
  const qreal tileWidth = (grid.width() - gap * (columns - 1)) / columns;
  const qreal tileHeight = cartFirst ? tileWidth / 1.3 : tileWidth;
  for (int i = 0; i < count; ++i) {
    const QRectF tile(grid.left() + (i % columns) * (tileWidth + gap), grid.top() + (i / columns) * (tileHeight + gap),
                      tileWidth, tileHeight);
    p.setPen(thin);
    // Even tiles are tinted in the fast layout. With three columns that is the outer two of the
    // first row and the middle one of the second, a chequered pattern.
    p.setBrush(cartFirst && i % 2 == 0 ? withOpacity(colors.accent, 0.12) : colors.surface);
    p.drawRoundedRect(at(tile.adjusted(0.5, 0.5, -0.5, -0.5)), 3, 3);
  }

  // The cart: its borders, a header, three lines and the charge button.
  p.fillRect(at(cart), colors.surface);
  p.setPen(thin);
  // A rectangle of zero width stands for each vertical line so that mirrorRect can place it. Its
  // left and right edges coincide, so taking the left corners is right in both directions.
  p.drawLine(at(QRectF(cart.left(), cart.top(), 0, cart.height())).topLeft(),
             at(QRectF(cart.left(), cart.top(), 0, cart.height())).bottomLeft());
  p.drawLine(at(QRectF(cart.right(), cart.top(), 0, cart.height())).topLeft(),
             at(QRectF(cart.right(), cart.top(), 0, cart.height())).bottomLeft());
  const QRectF inner = cart.adjusted(6, 6, -6, -6);
  p.setPen(Qt::NoPen);
  p.setBrush(colors.line);
  p.drawRoundedRect(at(QRectF(inner.left(), inner.top(), inner.width() * 0.55, 6)), 2, 2);
  p.setBrush(colors.surfaceSunken);
  // Each line is 10 high and starts 14 after the one before, at 10, 24 and 38 below the inner top,
  // which leaves gaps of 4.
  for (int i = 0; i < 3; ++i) p.drawRoundedRect(at(QRectF(inner.left(), inner.top() + 10 + i * 14, inner.width(), 10)), 2, 2);
  p.setBrush(colors.accent);
  p.drawRoundedRect(at(QRectF(inner.left(), inner.bottom() - 14, inner.width(), 14)), 3, 3);
  p.restore();

  // The outline is drawn after the restore, when the clip is gone and cannot shave its edge. The
  // half-pixel inset keeps the 1 wide stroke inside the box.
  p.save();
  p.setPen(thin);
  p.setBrush(Qt::NoBrush);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  p.restore();
}

// ---- one option ----------------------------------------------------------------------------------------

SellLayoutOption::SellLayoutOption(SellLayout layout, std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent),
      layout_(layout),
      title_(this),
      description_(this),
      look_(std::make_unique<AnimationController>(AnimationController::Config{kLookTime})) {
  setObjectName(QStringLiteral("sell-layout-") + layoutName(layout));
  new TactileScale(this, false, MotionSpec::pressScale);
  title_.setStyle(KavroType::title());
  description_.setStyle(KavroType::bodySm());
  description_.setOptions({.maxLines = 6, .alignment = Qt::AlignLeading | Qt::AlignTop});
  title_.setOptions({.maxLines = 2, .alignment = Qt::AlignLeading | Qt::AlignTop});
  look_->setMotionScope(this);
  // The animation only changes a number; this repaint is what makes each step of it visible.
  connect(look_.get(), &AnimationController::valueChanged, this, [this] { update(); });
  setOnTap([onTap = std::move(onTap)] {
    KavroHaptics::selection();
    onTap();
  });
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag the surrounding layouts would not ask heightForWidth, and descriptions that
  // wrap onto more lines in a narrow card would not get the height they need.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  markAccessibleButton(this, QString(), true, false);
}

SellLayoutOption::~SellLayoutOption() = default;

void SellLayoutOption::setTexts(const QString& title, const QString& description) {
  title_.setText(title);
  description_.setText(description);
  setAccessibleName(title);
  markAccessibleButton(this, title, true, selected_);
  // New texts can wrap differently and change the height, so the layout has to ask again; a
  // repaint alone would keep the old size.
  updateGeometry();
  update();
}

void SellLayoutOption::setSelected(bool selected, bool animated) {
  // Only an animated call may stop here. An unanimated one goes on even when nothing changed, so
  // that it puts the look straight at its end value.
  if (selected_ == selected && animated) return;
  selected_ = selected;
  if (!animated) {
    look_->setValue(selected ? 1.0 : 0.0);
  } else if (selected) {
    look_->animateTo(1.0, kLookTime, curves::easeInOut());
  } else {
    look_->animateBack(0.0, kLookTime, curves::easeInOut());
  }
  markAccessibleButton(this, title_.text(), true, selected_);
}

// Adds up what paintContent draws. At width 260 the text gets 260 - 24 - 22 - 12 = 202, the same
// as there. With a title of 20 and a description of 36 the text is 58 high, so the result is 12 +
// 150 + 12 + 58 + 12 = 244. Text shorter than the radio and its offset of 2 counts as 24, and the
// sum is rounded up so that no fraction is cut off.
int SellLayoutOption::heightForWidth(int width) const {
  const qreal textWidth = std::max<qreal>(0, width - 2 * kPad - kRadio - 12);
  const qreal text = title_.measure(textWidth).size.height() + 2 + description_.measure(textWidth).size.height();
  return int(std::ceil(kPad + kPreviewHeight + 12 + std::max(kRadio + 2, text) + kPad));
}

QSize SellLayoutOption::sizeHint() const {
  // The height depends on the width, so the hint uses the current one, and 260 while the width is
  // still zero.
  const int w = width() > 0 ? width() : 260;
  return {260, heightForWidth(w)};
}

QSize SellLayoutOption::minimumSizeHint() const {
  return {160, heightForWidth(width() > 0 ? width() : 260)};
}

void SellLayoutOption::paintContent(QPainter& p) {
  const KavroColors& colors = KavroColors::of(this);
  const double t = look_->value();
  p.setRenderHint(QPainter::Antialiasing);
  // The border grows from 1 to 2 with the selection. Insetting by half of it keeps the whole
  // stroke inside the widget at every step.
  const qreal border = 1 + t;
  const QRectF card = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  p.setPen(QPen(lerpColor(colors.line, colors.accent, t), border));
  p.setBrush(colors.surface);
  p.drawRoundedRect(card, 16, 16);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(colors.accent, 0.08 * t));
  p.drawRoundedRect(card, 16, 16);

  paintSellLayoutPreview(p, this, QRectF(kPad, kPad, width() - 2 * kPad, kPreviewHeight), layout_);

  const qreal top = kPad + kPreviewHeight + 12;
  const QRectF radio(kPad, top + 2, kRadio, kRadio);
  p.setPen(QPen(lerpColor(colors.line, colors.accent, t), 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(mirrorRect(this, radio.adjusted(1, 1, -1, -1)));
  // The dot grows from the radio's centre: at 0.5 it is 5 across, at 1 it is 10. At zero it is
  // skipped.
  if (t > 0) {
    const qreal dot = kDot * t;
    p.setPen(Qt::NoPen);
    p.setBrush(colors.accent);
    p.drawEllipse(mirrorRect(this, QRectF(radio.center().x() - dot / 2, radio.center().y() - dot / 2, dot, dot)));
  }
  const qreal textLeft = kPad + kRadio + 12;
  const qreal textWidth = std::max<qreal>(0, width() - textLeft - kPad);
  const qreal titleHeight = title_.measure(textWidth).size.height();
  // The direction is set at each paint, so the text follows a change of layout direction without
  // being told about it.
  TextOptions options = title_.options();
  options.direction = layoutDirection();
  title_.setOptions(options);
  options = description_.options();
  options.direction = layoutDirection();
  description_.setOptions(options);
  p.setPen(colors.text);
  title_.paint(p, mirrorRect(this, QRectF(textLeft, top, textWidth, titleHeight)));
  p.setPen(colors.textMuted);
  description_.paint(p, mirrorRect(this, QRectF(textLeft, top + titleHeight + 2, textWidth, height() - top - titleHeight)));
}

// ---- the section ---------------------------------------------------------------------------------------

SellLayoutSection::SellLayoutSection(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("settings.sell_layout"));
  pageColumn(this, 0);
  // The filter has to wait for placement: window() on a widget without a parent returns the widget
  // itself, and resizes of the real window would be missed.
  whenPlaced(this, [this] {
    window()->installEventFilter(this);
    ref_.rebuildNow();
  });
}

// Null once the section has dropped its card on a phone, so callers must check the result.
SellLayoutOption* SellLayoutSection::option(SellLayout layout) const {
  return layout == SellLayout::fast ? fast_ : standard_;
}

// Most resizes do nothing: a rebuild runs only when being a tablet and being shown disagree, as
// when a shown section finds itself on a phone. The event is passed on and not consumed.
bool SellLayoutSection::eventFilter(QObject* watched, QEvent* event) {
  // Turning a device can make it a phone or a tablet; hidden on a phone, the section watches the window.
  if (event->type() == QEvent::Resize && (layoutOf(this) == KavroLayout::tablet) != isShown()) ref_.rebuildNow();
  return QWidget::eventFilter(watched, event);
}

// Creates the widgets with empty texts for rebuild() to fill. It may run several times in the
// section's life, once for each return to a tablet, and must run only while card_ is null.
void SellLayoutSection::build() {
  header_ = new KavroSectionHeader(QString());
  header_->setObjectName(QStringLiteral("settings.sell_layout_header"));
  tag_ = new KavroTag(QString(), KavroTone::neutral);
  header_->setTrailing(tag_);
  auto* body = new QWidget();
  auto* column = pageColumn(body, 16);
  body_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted);
  column->addWidget(body_);
  options_ = new QWidget();
  options_->setObjectName(QStringLiteral("sell-layout"));
  auto* row = new QHBoxLayout(options_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  // Makes one tap handler for each layout. It moves no selection itself; the mark follows when
  // rebuild() sees the provider's new value.
  const auto choose = [this](SellLayout layout) { return [this, layout] { ref_.notifier(sellLayoutProvider).set(layout); }; };
  standard_ = new SellLayoutOption(SellLayout::standard, choose(SellLayout::standard));
  fast_ = new SellLayoutOption(SellLayout::fast, choose(SellLayout::fast));
  // Equal stretch shares the width between the options, and top alignment lets each keep its own
  // height when one description is longer.
  row->addWidget(standard_, 1, Qt::AlignTop);
  row->addWidget(fast_, 1, Qt::AlignTop);
  column->addWidget(options_);
  hint_ = new NoticeBanner(QString(), ChipTone::info);
  hint_->setIcon(QStringLiteral("exclamationmark.circle"));
  hint_->setObjectName(QStringLiteral("settings.sell_layout_hint"));
  column->addWidget(hint_);
  card_ = pageSection(header_, new KavroCard(body));
  layout()->addWidget(card_);
}

void SellLayoutSection::rebuild() {
  const SellLayout current = ref_.watch(sellLayoutProvider);
  const bool tablet = layoutOf(this) == KavroLayout::tablet;
  if (!tablet) {
    // card_ tells whether the widgets exist. Deletion is deferred, so the card is hidden first and
    // its pointer cleared at once. The header, tag, body and options pointers are not cleared
    // here; they may be used only after build() has set them again.
    if (card_) {
      card_->hide();
      card_->deleteLater();
    }
    card_ = nullptr;
    standard_ = fast_ = nullptr;
    hint_ = nullptr;
    // Hidden, so the page's spacing does not count it.
    hide();
    return;
  }
  // Options just built jump to their state, so opening the page plays no animation. Later changes
  // are animated.
  const bool fresh = !card_;
  if (fresh) build();
  show();
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  header_->setLabel(tr("settings.sell_layout"));
  tag_->setLabel(tr("settings.this_till_only"));
  body_->setText(tr("settings.sell_layout_body"));
  options_->setAccessibleName(tr("settings.sell_layout"));
  standard_->setTexts(tr("settings.sell_layout_standard"), tr("settings.sell_layout_standard_desc"));
  fast_->setTexts(tr("settings.sell_layout_fast"), tr("settings.sell_layout_fast_desc"));
  standard_->setSelected(current == SellLayout::standard, !fresh);
  fast_->setSelected(current == SellLayout::fast, !fresh);
  hint_->setText(tr("settings.sell_layout_hint"));
  hint_->setVisible(current == SellLayout::fast);
}

}  // namespace kavro
