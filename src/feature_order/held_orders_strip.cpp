/*
 * Shows the orders as a row of chips that can be dragged into another order. Each rebuild merges
 * the saved id order with the current tabs, numbers the tabs by start stamp, makes new chips and
 * hands them to the reorder row. A drop comes back through handleReorder, which writes the new ids
 * to the provider the rebuild watches, so the saved state and not the widget holds the order.
 * Numbers come from the tabs as given, so dragging does not change them.
 */
#include "feature_order/held_orders_strip.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <numeric>

#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/glyphs.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_elevation.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "records/held_order_rules.h"
#include "toolkit/direction.h"
#include "toolkit/painted_control.h"
#include "toolkit/reorder_strip.h"

namespace kavro {

namespace {

constexpr qreal kChipHeight = 36;
constexpr qreal kChipRadius = 10;
constexpr qreal kTextCap = 112;  // a name or number is cut with an ellipsis here
constexpr qreal kPadding = 12;
constexpr qreal kActWidth = 24;
constexpr qreal kPressedScale = 0.97;

QList<QString> stampsOf(const QList<HeldOrderTab>& tabs) {
  QList<QString> stamps;
  for (const HeldOrderTab& t : tabs) stamps << t.startedAt;
  return stamps;
}

// The tabs' indices sorted by start stamp as text, equal stamps in their given order.
QList<int> startOrder(const QList<HeldOrderTab>& tabs) {
  QList<int> order(tabs.size());
  std::iota(order.begin(), order.end(), 0);
  // Text order equals time order only while all stamps share one ISO-8601 UTC form. An empty stamp
  // sorts before the others. The stable sort keeps equal stamps from trading places between
  // rebuilds.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return tabs[a].startedAt < tabs[b].startedAt; });
  return order;
}

}  // namespace

// ---- the order and the numbers --------------------------------------------------------------------

NotifierProvider<HeldStripOrderNotifier> heldStripOrderProvider;

QStringList HeldStripOrderNotifier::build(Ref&) { return {}; }

QStringList HeldStripOrderNotifier::setOrder(const QStringList& ids) {
  setState(ids);
  return state();
}

QHash<QString, int> heldTabNumbers(const QList<HeldOrderTab>& tabs) {
  // One number per stamp, in the order of the tabs and not in start order: the loop below reads it
  // with the tabs' own indices.
  const QList<int> numbers = held::tabNumbers(stampsOf(tabs));
  QHash<QString, int> byId;
  // A repeated id takes the number of its later place in start order.
  const QList<int> order = startOrder(tabs);
  for (int i : order) byId.insert(tabs[i].id, numbers[i]);
  return byId;
}

// With A, B and C started in that order and C, A saved, the saved ids give C, A; B then goes after
// A, its neighbour in start order, for C, A, B. With nothing saved the result is plain start
// order.
QList<HeldOrderTab> reconcileHeldTabs(const QStringList& saved, const QList<HeldOrderTab>& tabs) {
  QHash<QString, HeldOrderTab> byId;
  for (const HeldOrderTab& t : tabs) byId.insert(t.id, t);  // the later one wins
  QStringList shown;
  for (const QString& id : saved)
    if (byId.contains(id) && !shown.contains(id)) shown << id;
  const QList<int> order = startOrder(tabs);
  // Going in start order means the tab before is already in the list when its place is looked up,
  // either saved or just inserted. A repeated id is passed over here, so each id yields one chip.
  for (int k = 0; k < order.size(); ++k) {
    const QString& id = tabs[order[k]].id;
    if (shown.contains(id)) continue;
    qsizetype at = 0;
    if (k > 0) at = shown.indexOf(tabs[order[k - 1]].id) + 1;
    shown.insert(std::clamp<qsizetype>(at, 0, shown.size()), id);
  }
  QList<HeldOrderTab> result;
  for (const QString& id : shown) result << byId.value(id);
  return result;
}

// Moving the first of A, B, C to index 2 takes A out, leaving B, C, and inserts it at 2 for B, C,
// A; so `to` is clamped to the shortened list.
QStringList reorderedHeldIds(const QList<HeldOrderTab>& shown, int from, int to) {
  QStringList ids;
  for (const HeldOrderTab& t : shown) ids << t.id;
  // An index out of range returns the ids unchanged, which handleReorder takes as no move.
  if (from < 0 || from >= ids.size()) return ids;
  const QString moved = ids.takeAt(from);
  ids.insert(std::clamp<qsizetype>(to, 0, ids.size()), moved);
  return ids;
}

// ---- one chip -------------------------------------------------------------------------------------

// The chip's face: fill, the name or the number; a tap opens the order.
class HeldChip::Body : public PaintedControl {
 public:
  Body(QString text, bool number, bool live, QWidget* parent)
      : PaintedControl(parent), label_(this), number_(number), live_(live) {
    label_.setText(text);
    label_.setStyle(number ? KavroType::numMd() : KavroType::buttonSm());
    new TactileScale(this, false, kPressedScale);
    setOnLongPress([] {});  // the strip lifts the chip; a long press opens nothing
  }
  // Rounded up so that a fraction of a pixel does not cut the text. sizeHint and paintContent both
  // use this width and must agree.
  qreal textWidth() const { return std::min(kTextCap, std::ceil(label_.measure(kTextCap).size.width())); }
  // The glyph actions sit inside the pill, after the text, each in its own target.
  void addAct(QWidget* act) {
    act->setParent(this);
    acts_ << act;
    updateGeometry();
  }
  // A 50 wide text alone gives 50 + 24 = 74. With two actions 2 * 24 - 6 = 42 is added for 116:
  // the padding at the end shrinks from 12 to 6 beside the glyphs.
  QSize sizeHint() const override {
    const int acts = int(acts_.size() * kActWidth);
    return {int(textWidth() + 2 * kPadding) + (acts > 0 ? acts - int(kPadding) / 2 : 0), int(kChipHeight)};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    PaintedControl::resizeEvent(event);
    // Counted back from the end, the first of two actions in a 116 wide chip starts at 116 - 6 -
    // 48 = 62, right where a 50 wide text after its 12 of padding stops. mirrorRect swaps the
    // sides for right-to-left languages.
    int x = width() - int(kPadding) / 2 - int(acts_.size() * kActWidth);
    for (QWidget* act : acts_) {
      act->setGeometry(mirrorRect(this, QRectF(x, 0, kActWidth, kChipHeight)).toRect());
      x += int(kActWidth);
    }
  }

 protected:
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(live_ ? colors.accent : colors.surfaceSunken);
    p.drawRoundedRect(QRectF(rect()), kChipRadius, kChipRadius);
    p.setPen(live_ ? colors.onAccent : colors.text);
    // A number reads left to right whatever the language.
    const Qt::LayoutDirection direction = number_ ? Qt::LeftToRight : layoutDirection();
    label_.setOptions({.maxLines = 1, .alignment = Qt::AlignCenter, .direction = direction});
    label_.paint(p, mirrorRect(this, QRectF(kPadding, 0, textWidth(), height())));
  }

 private:
  QList<QWidget*> acts_;
  ClippedLabel label_;
  bool number_;
  bool live_;
};

// A glyph action in its own 24 x 36 target.
class HeldChip::Act : public PaintedControl {
 public:
  Act(KavroGlyph glyph, bool live, std::function<void()> onTap, QWidget* parent)
      : PaintedControl(parent), glyph_(glyph), live_(live) {
    setOnTap(std::move(onTap));
    setFixedSize(int(kActWidth), int(kChipHeight));
  }

 protected:
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    const QColor ink = live_ ? colors.onAccent : colors.textSecondary;
    paintGlyphFor(this, p, QRectF(4, (height() - 16) / 2.0, 16, 16), glyph_, ink, false);
  }

 private:
  KavroGlyph glyph_;
  bool live_;
};

HeldChip::HeldChip(const HeldOrderTab& tab, int number, HeldChipStyle style, QWidget* parent)
    : QWidget(parent), tab_(tab) {
  setObjectName(QStringLiteral("held-chip-") + tab.id);
  const QString label = tab.label.value_or(QString()).trimmed();
  // A label of blanks only counts as none. In number style a parked order with a name shows its
  // number, say #3, while the live order shows its name.
  showsName_ = (tab.isCurrent || style == HeldChipStyle::full) && !label.isEmpty();
  shown_ = showsName_ ? label : QStringLiteral("#") + QString::number(number);
  body_ = new Body(shown_, !showsName_, tab.isCurrent, this);
  body_->setObjectName(QStringLiteral("held-tab-") + tab.id);
  const std::function<void()> open = tab.onOpen;
  body_->setOnTap([open] {
    KavroHaptics::selection();
    if (open) open();
  });
  // A chip showing its number is announced by its label when it has one.
  markAccessibleButton(body_, showsName_ || label.isEmpty() ? shown_ : label, true, tab.isCurrent);
  // Named by its label, the number it shows is said after it.
  if (!showsName_ && !label.isEmpty()) body_->setAccessibleDescription(shown_);
  KavroHoldHints::mark(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(body_);
  // Rename is offered on the live chip only, discard on each chip with a handler. The order of the
  // addAct calls is the order on screen, so close comes last.
  if (tab.isCurrent && tab.onRename) {
    rename_ = new Act(KavroGlyph::edit, tab.isCurrent, tab.onRename, this);
    markAccessibleButton(rename_, tab.renameLabel, true);
    rename_->setObjectName(QStringLiteral("held-rename-") + tab.id);
    body_->addAct(rename_);
  }
  if (tab.onDiscard) {
    close_ = new Act(KavroGlyph::close, tab.isCurrent, tab.onDiscard, this);
    markAccessibleButton(close_, tab.discardLabel, true);
    close_->setObjectName(QStringLiteral("held-close-") + tab.id);
    body_->addAct(close_);
  }
  setFixedHeight(int(kChipHeight));
}

QWidget* HeldChip::body() const { return body_; }

// ---- the strip ------------------------------------------------------------------------------------

HeldOrdersStrip::HeldOrdersStrip(QList<HeldOrderTab> tabs, HeldChipStyle style, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), tabs_(std::move(tabs)), style_(style) {
  setObjectName(QStringLiteral("held-strip"));
  setFixedHeight(kHeight);
  // The row keeps the two look functions below; with the strip gone they draw no shadow and give
  // an invalid colour.
  const QPointer<HeldOrdersStrip> self(this);
  row_ = new ReorderStrip(
      ReorderStripLook{
          .shadow =
              [self](QPainter& p, const QRectF& box, qreal radius) {
                if (!self) return;
                const bool dark = KavroThemeManager::forWidget(self).isDark();
                for (const BoxShadow& s : KavroElevationX::shadows(KavroElevation::raised, dark))
                  paintBoxShadow(p, box, radius, s);
              },
          // The row fades into whatever it sits on.
          .fadeColor = [self] { return self ? self->palette().color(QPalette::Window) : QColor(); }},
      this);
  row_->setOnReorder([this](int from, int to) { handleReorder(from, to); });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(row_);
  // The lifted chip says in full what its cut texts hide.
  new KavroRevealHints(row_);
}

HeldOrdersStrip::~HeldOrdersStrip() = default;

void HeldOrdersStrip::setTabs(QList<HeldOrderTab> tabs, HeldChipStyle style) {
  tabs_ = std::move(tabs);
  style_ = style;
  rebuild();
}

// The constructor makes no chips, and setTabs leaves the row alone while no state container is
// found, so showing the strip has to build them.
void HeldOrdersStrip::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  rebuild();
}

QList<HeldChip*> HeldOrdersStrip::chips() const {
  QList<HeldChip*> chips;
  for (QWidget* w : row_->items()) chips << static_cast<HeldChip*>(w);
  return chips;
}

void HeldOrdersStrip::rebuild() {
  // Without a container there is no saved order to watch; the row stays as it is until a later
  // rebuild.
  if (!containerFor(this)) return;
  shown_ = reconcileHeldTabs(ref_.watch(heldStripOrderProvider), tabs_);
  const QHash<QString, int> numbers = heldTabNumbers(tabs_);
  QList<QWidget*> items;
  int live = -1;
  for (const HeldOrderTab& tab : shown_) {
    if (tab.isCurrent) live = int(items.size());
    items << new HeldChip(tab, numbers.value(tab.id, 0), style_);
  }
  // The order in hand is never left out of sight.
  row_->setItems(items, live);
}

// Works on shown_, the list the chips were last built from, so the indices from the row match it.
void HeldOrdersStrip::handleReorder(int from, int to) {
  const QStringList ids = reorderedHeldIds(shown_, from, to);
  QStringList before;
  for (const HeldOrderTab& t : shown_) before << t.id;
  if (ids == before) return;  // dropped where it was
  ref_.notifier(heldStripOrderProvider).setOrder(ids);
}

}  // namespace kavro
