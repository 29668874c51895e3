/*
 * Shows one group of extras as a row with a summary of the choice, and as a sheet page with a
 * lettered grid where the choice is made. The row opens the page with its own item arguments, so
 * both look up the same item configuration. A cell's tap goes to that configuration's notifier,
 * and the rebuild handed to each widget's ref reads the quantities back into summary, chips and
 * cells. The page sorts the extras into letter sections when built, and the rail scrolls to a
 * section's first cell. Translated texts wait for whenPlaced.
 */
#include "feature_items/extras_page.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "app_core/core_access.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/sheet.h"
#include "design_system/status.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_items/item_sheet_addon_chips.h"
#include "toolkit/animation_controller.h"
#include "toolkit/curves.h"
#include "toolkit/direction.h"
#include "toolkit/keyboard_focus.h"
#include "state/wiring.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

// The bare alef. Sort key and index letter both fold to it, so a name sorts beside the letter it
// is filed under.
constexpr QChar kAlef(0x0627);
constexpr Millis kBorderChange{300};
constexpr int kGap = 8;
constexpr qreal kRadius = 12;

// Alef with hamza above, hamza below, madda, and wasla. The bare alef needs no entry, being the
// result of the fold.
bool isAlefForm(char32_t c) {
  return c == 0x0623 || c == 0x0625 || c == 0x0622 || c == 0x0671;
}

// Scans the whole string because upper-casing one character can give two ("ß" gives "SS").
// Accented capitals such as "É" do not count.
bool hasLatinCapital(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch >= u'A' && ch <= u'Z'; });
}

TextOptions lines(int maxLines, Qt::LayoutDirection direction,
                  Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter) {
  TextOptions o;
  o.maxLines = maxLines;
  o.direction = direction;
  o.alignment = alignment;
  return o;
}

// A group with no entry reads as an empty map, so callers treat "not touched yet" and "nothing
// chosen" alike.
OrderedMap<qint64> chosenOf(const ItemConfigState& state, const QString& groupId) {
  const OrderedMap<qint64>* found = state.multi.find(groupId);
  return found ? *found : OrderedMap<qint64>{};
}

const KavroTextStyle& capsStyle() {
  static const KavroTextStyle style = styleWith(KavroType::label(), {.weight = QFont::Bold, .letterSpacing = 0.8});
  return style;
}

}  // namespace

// ---- letters and order ----------------------------------------------------------------------------

QString extrasSortKey(const QString& name) {
  // Used for ordering, not for display: "  Ketchup " becomes "ketchup", and a name with a hamza on
  // its alef sorts with the bare spelling.
  QString key = name.trimmed().toLower();
  for (QChar& ch : key)
    if (isAlefForm(ch.unicode())) ch = kAlef;
  // Drops the tatweel, the stroke that only stretches a word, so a stretched spelling gets the
  // same key as the plain one.
  key.remove(QChar(0x0640));
  return key;
}

// Gives the heading a name is filed under: "tahini" gives "T", "1000 Island" and a blank name give
// "#". An Arabic letter stands for itself once the alef forms are folded.
QString extrasIndexLetter(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("#");
  // Read as UCS-4 so that a character stored as a surrogate pair counts as one, not as half of
  // one.
  const char32_t first = trimmed.toUcs4().first();
  // Must come before the Arabic range test below: three of these forms lie inside that range and
  // would otherwise get headings of their own.
  if (isAlefForm(first)) return QString(kAlef);
  const QString c = QString::fromUcs4(&first, 1);
  const QString upper = c.toUpper();
  if (hasLatinCapital(upper)) return upper;
  if (first >= 0x0621 && first <= 0x064A) return c;
  return QStringLiteral("#");
}

// Sorts by key, then files by letter in order of first appearance. "Tomato", "1000 Island" and
// "Tahini" give "#" with 1000 Island, then "T" with Tahini and Tomato.
QList<ExtrasSection> extrasSections(const QList<ItemAddonView>& addons) {
  QList<std::pair<QString, ItemAddonView>> keyed;
  keyed.reserve(addons.size());
  for (const ItemAddonView& a : addons) keyed.append({extrasSortKey(a.name()), a});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    // Names with equal keys fall back to the id, so their order does not hang on the order of the
    // incoming list.
    return x.second.id() < y.second.id();
  });
  QList<ExtrasSection> sections;
  std::optional<ExtrasSection> other;
  for (const auto& [key, addon] : keyed) {
    const QString letter = extrasIndexLetter(addon.name());
    // Gathered apart because these names do not sort together: digits come before "a" but "é"
    // comes after "z". Kept in one section, they go to the front at the end.
    if (letter == QLatin1String("#")) {
      if (!other) other = ExtrasSection{letter, {}};
      other->addons.append(addon);
      continue;
    }
    // Looks through the sections so far instead of just the last one, which keeps a letter to a
    // single section even if its names are not neighbours.
    auto it = std::find_if(sections.begin(), sections.end(), [&](const ExtrasSection& s) { return s.letter == letter; });
    if (it == sections.end()) {
      sections.append({letter, {addon}});
    } else {
      it->addons.append(addon);
    }
  }
  if (other) sections.prepend(*other);
  return sections;
}

// Follows the group's order, not the order of picking. Two of Cheese and one Bacon read "Cheese
// ×2, Bacon"; an id in the map that the group lacks is left out.
QString extrasChosenSummary(TextLookup tr, const AddonGroup& group, const OrderedMap<qint64>& chosen) {
  QStringList parts;
  for (const ItemAddonView& a : group.addons) {
    const qint64* qty = chosen.find(a.id());
    if (!qty) continue;
    parts << (*qty >= 2 ? a.name() + QStringLiteral(" ×") + QString::number(*qty) : a.name());
  }
  return parts.isEmpty() ? tr(QStringLiteral("order.none_chosen")) : parts.join(QStringLiteral(", "));
}

// One column for each full 150 of width, held between 2 and 5: a width of 200 still gives 2, 480
// gives 3, and 900 gives 5.
int extrasColumns(qreal width) {
  return std::clamp(int(std::floor(width / 150)), 2, 5);
}

// Shares the height among the letters, with rows from 14 to 36 high, and centres the block. A
// height of 600 with 10 letters would give 60, so rows stay at 36 and top is (600 - 360) / 2 =
// 120.
IndexRailRows IndexRailRows::of(qreal height, int letters) {
  IndexRailRows rows;
  rows.count = letters;
  if (letters <= 0) return rows;
  rows.rowHeight = std::clamp(height / letters, 14.0, 36.0);
  rows.top = (height - rows.rowHeight * letters) / 2;
  return rows;
}

// Maps a height to a row index. With top 120 and rows of 36, y 200 gives 80 / 36, so row 2. Above
// the first row or below the last one the nearest end is taken, so a drag may overshoot.
int IndexRailRows::hit(qreal y) const {
  // Also keeps std::clamp from getting an upper bound below its lower one, which is undefined.
  if (count <= 0) return -1;
  return std::clamp(int(std::floor((y - top) / rowHeight)), 0, count - 1);
}

// ---- the step row ---------------------------------------------------------------------------------

ExtrasStepRow::ExtrasStepRow(ItemSheetArgs args, AddonGroup group, QString currency, ChargedOf charged, bool focused,
                             QWidget* parent)
    : PaintedControl(parent),
      ref_(this, [this] { rebuild(); }),
      args_(std::move(args)),
      group_(std::move(group)),
      currency_(std::move(currency)),
      charged_(std::move(charged)),
      focused_(focused),
      border_(new AnimationController(AnimationController::Config{kBorderChange}, this)) {
  setObjectName(QStringLiteral("extras-step-") + group_.id);
  new TactileScale(this, true, 0.99);
  border_->setMotionScope(this);
  // Set directly, so a row built in focus starts with the full border and does not animate in.
  border_->setValue(focused_ ? 1.0 : 0.0);
  connect(border_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(12);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  auto* title = new KavroClippedText(group_.label.toUpper(), capsStyle(), this);
  head->addWidget(title);
  count_ = new StatusChip(QString(), ChipTone::accent, this);
  count_->setObjectName(QStringLiteral("extras-step-count"));
  head->addWidget(count_);
  head->addStretch(1);
  column->addLayout(head);
  summary_ = new KavroClippedText(QString(), KavroType::bodySm(), this);
  // Names may be Arabic or Latin whatever the app's language, so the direction is taken from the
  // text itself.
  summary_->label().setOptions(lines(2, Qt::LayoutDirectionAuto));
  summary_->setObjectName(QStringLiteral("extras-step-summary"));
  column->addWidget(summary_);
  row->addLayout(column, 1);
  seeAll_ = new KavroClippedText(QString(), KavroType::label(), this);
  KavroClippedText* seeAll = seeAll_;
  seeAll->setColor(KavroColors::of(this).textSecondary);
  row->addWidget(seeAll, 0, Qt::AlignVCenter);
  auto* chevron = new KavroGlyphIcon(KavroGlyph::chevronForward, 16, this);
  chevron->setColorRole(&KavroColors::textSecondary);
  row->addWidget(chevron, 0, Qt::AlignVCenter);
  // Lets a press on a label, chip or chevron reach the row behind it. It covers the children that
  // exist at this point, so a widget added to the row has to be created above this loop.
  for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  markAccessibleButton(this, group_.label, true);

  setOnTap([this] {
    KavroHaptics::selection();
    launch(openExtrasPage(this, args_, charged_, currency_, group_), "extras.open");
  });
  // The count, summary and "see all" texts were created empty; this first rebuild fills them.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

ExtrasStepRow::~ExtrasStepRow() = default;

QString ExtrasStepRow::tr(const char* key) {
  return trKey(*ref_.read(bridgeProvider), QString::fromLatin1(key));
}

// Brings the row in line with the configuration. The selector narrows the state to this group's
// map, and holds the group id by value, so it keeps no reference to the row.
void ExtrasStepRow::rebuild() {
  ++rebuilds_;
  const OrderedMap<qint64> chosen =
      ref_.select(itemConfigProvider(args_), [id = group_.id](const ItemConfigState& s) { return chosenOf(s, id); });
  seeAll_->setText(tr("order.extras_see_all").replace(QStringLiteral("{count}"), QString::number(group_.addons.size())));
  count_->setVisible(!chosen.isEmpty());
  // Counts different extras, not portions: three of one and one of another show 2.
  count_->setLabel(QString::number(chosen.size()));
  summary_->setText(
      extrasChosenSummary([this](const QString& key) { return trKey(*ref_.read(bridgeProvider), key); }, group_, chosen));
  summary_->setColor(chosen.isEmpty() ? KavroColors::of(this).textMuted : KavroColors::of(this).text);
}

QString ExtrasStepRow::summaryText() const {
  return summary_->label().text();
}

// The early return keeps a repeated call with the same value from starting the border animation
// again.
void ExtrasStepRow::setFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  border_->animateTo(focused ? 1.0 : 0.0, kBorderChange, curves::easeInOut());
  update();
}

// Runs from 1 at rest to 2 in focus, following the animation: halfway the border is 1.5 wide.
qreal ExtrasStepRow::borderWidth() const {
  return 1.0 + border_->value();
}

void ExtrasStepRow::paintContent(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  const qreal w = borderWidth();
  p.setPen(QPen(lerpColor(c.line, c.ink, border_->value()), w));
  p.setBrush(c.surface);
  // The pen is centred on the outline, so the box moves in by half its width. At width 2 that is 1
  // on each side, and the stroke stays within the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), kRadius, kRadius);
}

// ---- opening --------------------------------------------------------------------------------------

QCoro::Task<> openExtrasPage(QWidget* context, ItemSheetArgs args, ChargedOf charged, QString currency,
                             AddonGroup group) {
  // The builder holds its own copies, so the page it makes does not depend on the row's members.
  SheetBuilder body = [args, charged, currency, group] { return new ExtrasPage(args, group, currency, charged); };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(context, std::move(body), SheetOptions{.size = SheetSize::large, .maxWidth = 820});
  // Waits for the sheet and drops its result: taps on the page write to the item configuration at
  // once, so there is nothing to carry back.
  co_await std::move(sheet);
}

// ---- a cell ---------------------------------------------------------------------------------------

namespace {

// The chosen quantity: an ink pill that takes no touches.
class QtyBadge : public QWidget {
 public:
  explicit QtyBadge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  // Resizes the pill to its number, so the owner must place it again afterwards to keep it at the
  // end edge; ExtraCell::refresh does so.
  void setQty(qint64 qty) {
    text_ = QString::number(qty);
    // Measured against a very large width so that the number cannot wrap.
    const qreal w = TextPainter::measure(text_, style(), 1e6, lines(1, Qt::LeftToRight)).size.width();
    // At least 24 wide, which with the corner radius of 12 makes a circle for a short number. A
    // text 18.3 wide gives 19 + 12 = 31.
    resize(std::max(24, int(std::ceil(w)) + 12), 24);
    setAccessibleName(text_);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KavroColors& c = KavroColors::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.setPen(c.onInk);
    TextPainter::paint(p, QRectF(rect()), text_, style(), lines(1, Qt::LeftToRight, Qt::AlignCenter));
  }

 private:
  static const KavroTextStyle& style() {
    static const KavroTextStyle s = styleWith(KavroType::label(), {.weight = QFont::Black});
    return s;
  }
  QString text_;
};

// The minus: a 44 × 44 touch area around a 28 circle.
class LessButton : public PaintedControl {
 public:
  LessButton(const QString& name, std::function<void()> onLess, QWidget* parent) : PaintedControl(parent) {
    new TactileScale(this, true, 0.9);
    setFixedSize(44, 44);
    setOnTap(std::move(onLess));
    // The extra's name is part of the label, since a grid can show several minus buttons at once.
    markAccessibleButton(this, QStringLiteral("\u2212 ") + name, true);
    setAccessibleName(QStringLiteral("\u2212 ") + name);
  }

 protected:
  void paintContent(QPainter& p) override {
    p.setRenderHint(QPainter::Antialiasing);
    const KavroColors& c = KavroColors::of(this);
    // Centred in the touch area: (44 - 28) / 2 = 8, and for the glyph below (44 - 14) / 2 = 15. A
    // change of the fixed size has to move both.
    const QRectF circle(8, 8, 28, 28);
    p.setPen(QPen(c.line, 1));
    p.setBrush(c.surfaceRaised);
    p.drawEllipse(circle);
    paintGlyphShapes(p, QRectF(15, 15, 14, 14), glyphShapes(KavroGlyph::minus), c.text, c.accent, false, false);
  }
};

}  // namespace

ExtraCell::ExtraCell(const ItemAddonView& addon, QString letter, qint64 chargedMinor, const QString& currency,
                     std::function<void()> onTap, std::function<void()> onLess, QWidget* parent)
    : PaintedControl(parent),
      id_(addon.id()),
      name_(addon.name()),
      letter_(std::move(letter)),
      price_(chargedMinor >= 1 ? addon_chip::priceText(chargedMinor, currency, parent) : QString()),
      nameLabel_(std::make_unique<ClippedLabel>(this)),
      badge_(new QtyBadge(this)),
      less_(new LessButton(addon.name(), std::move(onLess), this)) {
  setObjectName(QStringLiteral("extra-") + id_);
  badge_->setObjectName(QStringLiteral("extra-qty-") + id_);
  less_->setObjectName(QStringLiteral("extra-less-") + id_);
  new TactileScale(this, true, 0.97);
  setOnTap(std::move(onTap));
  // A hold reads a cut name (the label's own hint); it never adds.
  setOnLongPress([] {});
  nameLabel_->setText(name_);
  nameLabel_->setStyle(styleWith(KavroType::bodySm(), {.weight = QFont::DemiBold}));
  setAccessibleName(name_);
  // Called directly because setQty returns early on an unchanged quantity and would leave badge
  // and minus in their initial state.
  refresh();
}

ExtraCell::~ExtraCell() = default;

bool ExtraCell::nameIsCut() const {
  return nameLabel_->isCut();
}

KavroHoldHint* ExtraCell::nameHint() const {
  return nameLabel_->hint();
}

// The page calls this for its whole grid on a rebuild; the early return limits the repaint to
// cells whose quantity changed.
void ExtraCell::setQty(qint64 qty) {
  if (qty == qty_) return;
  qty_ = qty;
  refresh();
}

// The badge takes its number first, as that sets its width, and place() then works from the new
// width.
void ExtraCell::refresh() {
  static_cast<QtyBadge*>(badge_)->setQty(qty_);
  badge_->setVisible(qty_ > 0);
  less_->setVisible(qty_ > 0);
  markAccessibleButton(this, name_, true, qty_ > 0);
  place();
  update();
}

void ExtraCell::resizeEvent(QResizeEvent* event) {
  PaintedControl::resizeEvent(event);
  place();
}

// Rects are written for left to right. The minus sits 2 from the corner and its circle 8 further
// in, so the visible circle ends 10 from the edges.
void ExtraCell::place() {
  placeMirrored(this, badge_, QRect(width() - 8 - badge_->width(), 8, badge_->width(), badge_->height()));
  placeMirrored(this, less_, QRect(width() - 44 - 2, height() - 44 - 2, 44, 44));
}

void ExtraCell::paintContent(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  const bool chosen = qty_ > 0;
  // Inset by half of the 2 wide pen. The width is the same chosen or not, so a tap changes the
  // colour without moving the edge.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(QPen(chosen ? c.ink : c.hairline, 2));
  p.setBrush(c.surface);
  p.drawRoundedRect(box, kRadius, kRadius);

  const Qt::LayoutDirection dir = layoutDirection();
  const qreal pad = 12;
  const KavroTextStyle letterStyle = styleWith(KavroType::labelSm(), {.weight = QFont::Bold});
  const QRectF inner = QRectF(rect()).adjusted(pad, 8, -pad, -8);
  const qreal letterH = letterStyle.lineHeight();
  p.setPen(c.textMuted);
  // Cells after the first of a section have an empty letter, but the line's height is still
  // reserved, so names line up across a row.
  TextPainter::paint(p, QRectF(inner.left(), inner.top(), inner.width(), letterH), letter_, letterStyle,
                     lines(1, dir));

  // Room at the end for the badge while chosen.
  const qreal endRoom = chosen ? badge_->width() + 4 : 0;
  const KavroTextStyle& price = KavroType::label();
  const qreal priceH = price.lineHeight();
  // Takes the height between the letter line and the price line, which is kept free even without a
  // price. In a chosen cell 145 wide with a badge of 24, the name ends at 145 - 12 - 28 = 105 and
  // the badge starts at 113.
  QRectF name(inner.left(), inner.top() + letterH + 2, inner.width() - endRoom,
              inner.height() - letterH - 2 - priceH - 2);
  // Mirrored after the badge room is taken off, so the free space moves to the badge's side in a
  // right-to-left layout.
  name = mirrorRect(this, QRectF(name.left(), name.top(), name.width(), name.height()));
  // Each name in its own direction ("1000 Island sauce" stays whole in Arabic), placed at the start.
  nameLabel_->setOptions(
      lines(2, Qt::LayoutDirectionAuto, (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop));
  p.setPen(c.text);
  nameLabel_->paint(p, name);

  // Empty when the charge is below 1 minor unit, so such an extra shows no price at all.
  if (!price_.isEmpty()) {
    // Keeps the price clear of the minus button's 44 wide touch area, which is shown just while
    // the extra is chosen.
    const qreal lessRoom = chosen ? 44 : 0;
    const QRectF priceBox = mirrorRect(
        this, QRectF(inner.left(), inner.bottom() - priceH, inner.width() - lessRoom, priceH));
    // The text runs left to right in both layouts to keep amount and currency in order; the
    // alignment alone follows the layout.
    p.setPen(c.textSecondary);
    TextPainter::paint(p, priceBox, price_, price,
                       lines(1, Qt::LeftToRight,
                             (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }
}

// ---- the rail -------------------------------------------------------------------------------------

ExtrasIndexRail::ExtrasIndexRail(QStringList letters, std::function<void(const QString&)> onJump,
                                 std::function<void()> onEnd, QWidget* parent)
    : QWidget(parent), letters_(std::move(letters)), onJump_(std::move(onJump)), onEnd_(std::move(onEnd)) {
  setObjectName(QStringLiteral("extras-index"));
  setFixedWidth(36);
  // Without tracking, move events arrive while a button is held, so passing over the rail does not
  // scroll the grid.
  setAttribute(Qt::WA_MouseTracking, false);
  // Focus comes by the Tab key and not by a click, so a press or drag leaves the focus where it
  // was.
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(letters_.join(QLatin1Char(' ')));
}

// Moves from the active letter. With none active the position is -1, so Down and Up both land on
// the first letter. The rail does not mark the letter itself: onJump_ goes to the page, which
// answers with setActive, and the next key press counts from there.
void ExtrasIndexRail::keyPressEvent(QKeyEvent* event) {
  const int count = int(letters_.size());
  const int at = active_ ? int(letters_.indexOf(*active_)) : -1;
  int next = -1;
  switch (event->key()) {
    case Qt::Key_Down: next = std::min(at + 1, count - 1); break;
    case Qt::Key_Up: next = std::max(at - 1, 0); break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count - 1; break;
    default: return QWidget::keyPressEvent(event);
  }
  if (next >= 0 && onJump_) onJump_(letters_.at(next));
  event->accept();
}

// Keyboard jumps have no release to end them, so leaving the rail is what clears the active
// letter.
void ExtrasIndexRail::focusOutEvent(QFocusEvent* event) {
  if (onEnd_) onEnd_();
  QWidget::focusOutEvent(event);
}

void ExtrasIndexRail::setActive(std::optional<QString> letter) {
  if (letter == active_) return;
  active_ = std::move(letter);
  update();
}

// Reports the letter on each call, even when a drag stays within one row; the page decides whether
// the letter is new.
void ExtrasIndexRail::hitAt(qreal y) {
  const int at = rows().hit(y);
  if (at >= 0 && onJump_) onJump_(letters_.at(at));
}

void ExtrasIndexRail::mousePressEvent(QMouseEvent* event) {
  hitAt(event->position().y());
  event->accept();
}

void ExtrasIndexRail::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) hitAt(event->position().y());
  event->accept();
}

// Ends the jump and so clears the highlight; the grid stays where it was scrolled to.
void ExtrasIndexRail::mouseReleaseEvent(QMouseEvent* event) {
  if (onEnd_) onEnd_();
  event->accept();
}

void ExtrasIndexRail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  if (active_) {
    p.setPen(Qt::NoPen);
    p.setBrush(c.surface);
    p.drawRoundedRect(QRectF(rect()), width() / 2.0, width() / 2.0);
  }
  // The ring is drawn 1 inside the edge with a radius smaller by 1, so it stays parallel to the
  // rounded highlight.
  if (hasFocus() && KeyboardFocus::marksShown()) {
    p.setPen(QPen(c.accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), width() / 2.0 - 1, width() / 2.0 - 1);
  }
  // The same rows() that hitAt uses, so the letter under the finger is the one drawn there.
  const IndexRailRows r = rows();
  const KavroTextStyle plain = styleWith(KavroType::labelSm(), {.size = 12, .weight = QFont::Bold});
  const KavroTextStyle hot = styleWith(KavroType::labelSm(), {.size = 15, .weight = QFont::Bold});
  for (int i = 0; i < letters_.size(); ++i) {
    // An empty optional equals no letter, so nothing is drawn hot while no jump is going on.
    const bool on = active_ == letters_.at(i);
    p.setPen(on ? c.ink : c.textSecondary);
    TextPainter::paint(p, QRectF(0, r.top + i * r.rowHeight, width(), r.rowHeight), letters_.at(i), on ? hot : plain,
                       lines(1, Qt::LayoutDirectionAuto, Qt::AlignCenter));
  }
}

// ---- the page -------------------------------------------------------------------------------------

ExtrasPage::ExtrasPage(ItemSheetArgs args, AddonGroup group, QString currency, ChargedOf charged, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      args_(std::move(args)),
      group_(std::move(group)),
      currency_(std::move(currency)),
      charged_(std::move(charged)),
      sections_(extrasSections(group_.addons)) {
  setObjectName(QStringLiteral("extras-page"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 12, 16, 12);
  header->setSpacing(12);
  // Closing is all that back and done do: the choice is already in the configuration, so there is
  // nothing to confirm or undo.
  auto* back = new KavroGlyphTile(KavroGlyph::chevronBack, [this] { KavroSheet::close(this); },
                                  KavroButtonSize::compact, this);
  back->setObjectName(QStringLiteral("extras-back"));
  header->addWidget(back, 0, Qt::AlignVCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(new KavroClippedText(group_.label, KavroType::h3(), this));
  auto* itemName = new KavroClippedText(args_.item.name(), KavroType::bodySm(), this);
  itemName->setColor(KavroColors::of(this).textSecondary);
  titles->addWidget(itemName);
  header->addLayout(titles, 1);
  // A group without a limit gets no chip; a limit of 3 shows "≤3", set left to right so the sign
  // stays in front of the number.
  if (group_.maxPicks) {
    auto* most = new StatusChip(KavroFormat::ltr(QStringLiteral("≤") + QString::number(*group_.maxPicks)),
                                ChipTone::neutral, this);
    most->setObjectName(QStringLiteral("extras-max"));
    header->addWidget(most, 0, Qt::AlignVCenter);
  }
  countChip_ = new StatusChip(QString(), ChipTone::neutral, this);
  countChip_->setObjectName(QStringLiteral("extras-count"));
  header->addWidget(countChip_, 0, Qt::AlignVCenter);
  column->addLayout(header);

  auto* divider = new QWidget(this);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette line = divider->palette();
  line.setColor(QPalette::Window, KavroColors::of(this).hairline);
  divider->setPalette(line);
  column->addWidget(divider);

  auto* area = new QHBoxLayout;
  area->setContentsMargins(16, 12, 4, 12);
  area->setSpacing(8);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("extras-scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The grid has no layout of its own: layoutGrid sets its size, and a resizable scroll area would
  // override that.
  scroll_->setWidgetResizable(false);
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  grid_ = new QWidget;
  grid_->setObjectName(QStringLiteral("extras-grid"));
  for (const ExtrasSection& section : sections_) {
    bool first = true;
    for (const ItemAddonView& addon : section.addons) {
      // A copy for the two tap handlers to capture by value, as they outlive this pass of the
      // loop.
      const QString id = addon.id();
      auto* cell = new ExtraCell(
          addon, first ? section.letter : QString(), charged_ ? charged_(id) : 0, currency_,
          [this, id] { tap(id, TapKind::cell); }, [this, id] { tap(id, TapKind::less); }, grid_);
      // The section's first cell carries the letter and is the place the rail scrolls to.
      if (first) anchors_.insert(section.letter, cell);
      first = false;
      order_.append(cell);
      cells_.insert(id, cell);
    }
  }
  scroll_->setWidget(grid_);
  // The columns depend on the viewport's width, which is what margins and rail leave over, so its
  // resize is watched and not the page's.
  scroll_->viewport()->installEventFilter(this);
  area->addWidget(scroll_, 1);
  // With a single section there is nowhere to jump, so the rail is left out. The spacing of 12 and
  // the row's margin of 4 then match the 16 on the other side.
  if (sections_.size() >= 2) {
    QStringList letters;
    for (const ExtrasSection& s : sections_) letters << s.letter;
    rail_ = new ExtrasIndexRail(
        letters, [this](const QString& letter) { jumpTo(letter); }, [this] { endJump(); }, this);
    area->addWidget(rail_);
  } else {
    area->addSpacing(12);
  }
  column->addLayout(area, 1);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(16, 8, 16, 16);
  auto* done = new KavroButton(QString(), [this] { KavroSheet::close(this); }, KavroButtonVariant::primary,
                               KavroButtonSize::regular, this);
  done->setObjectName(QStringLiteral("extras-done"));
  bottom->addWidget(done);
  column->addLayout(bottom);

  // A sheet's content is built before it is placed under the container.
  whenPlaced(this, [this, back, done] {
    // tr reads the bridge through ref_, so back and done were built without their texts and get
    // them here.
    back->setTooltip(tr("order.extras_back"));
    done->setLabel(tr("common.done"));
    ref_.rebuildNow();
  });
}

ExtrasPage::~ExtrasPage() = default;

QString ExtrasPage::tr(const char* key) {
  return trKey(*ref_.read(bridgeProvider), QString::fromLatin1(key));
}

// Looked up by the same args_ as the state read in rebuild, so a tap changes the state that the
// page shows.
ItemConfigNotifier& ExtrasPage::config() {
  return ref_.notifier(itemConfigProvider(args_));
}

// Reads the group's quantities and passes them to the cells; an extra not in the map gets 0, which
// hides its badge and minus. The chip counts different extras, not portions.
void ExtrasPage::rebuild() {
  ++rebuilds_;
  chosen_ = ref_.select(itemConfigProvider(args_), [id = group_.id](const ItemConfigState& s) { return chosenOf(s, id); });
  countChip_->setLabel(tr("order.extras_chosen").replace(QStringLiteral("{count}"), QString::number(chosen_.size())));
  countChip_->setTone(chosen_.isEmpty() ? ChipTone::neutral : ChipTone::accent);
  for (ExtraCell* cell : std::as_const(order_)) {
    const qint64* qty = chosen_.find(cell->addonId());
    cell->setQty(qty ? *qty : 0);
  }
}

// Turns a tap into one change on the notifier and leaves the cells alone; they follow in rebuild.
// The pick limit is not checked here: the group goes along with each call.
void ExtrasPage::tap(const QString& addonId, TapKind kind) {
  KavroHaptics::selection();
  ItemConfigNotifier& notifier = config();
  if (kind == TapKind::less) {
    // Looks at the notifier's current state, not at the copy in chosen_, so the choice does not
    // rely on rebuild having run since the last tap.
    notifier.decMulti(group_, addonId);
  } else if (chosenOf(notifier.state(), group_.id).contains(addonId)) {
    notifier.incMulti(group_, addonId);  // a chosen cell adds one, never removes
  } else {
    // Reached just for an extra that is not chosen, so here the toggle can only mean adding it.
    notifier.toggleMulti(group_, addonId);
  }
}

// Called repeatedly during a drag. The haptic and the highlight react to a new letter, while the
// scroll position is set on each call.
void ExtrasPage::jumpTo(const QString& letter) {
  if (letter != active_) {
    KavroHaptics::selection();
    active_ = letter;
    if (rail_) rail_->setActive(active_);
  }
  // A cell's y within the grid is also the scroll offset that puts its row on top. Sections
  // starting in the same row share an offset, and the scroll bar caps it near the end of the grid.
  if (ExtraCell* cell = anchors_.value(letter)) scroll_->verticalScrollBar()->setValue(cell->y());
}

// Forgetting the letter lets the next press on it count as new and give its haptic again.
void ExtrasPage::endJump() {
  active_.reset();
  if (rail_) rail_->setActive(std::nullopt);
}

// Places the cells row by row. A viewport 756 wide gives 5 columns of (756 - 32) / 5 = 144.8.
void ExtrasPage::layoutGrid() {
  const int w = scroll_->viewport()->width();
  columns_ = extrasColumns(w);
  const qreal cellW = (w - (columns_ - 1) * kGap) / qreal(columns_);
  // Rounds up, so a partly filled last row counts: 11 cells in 5 columns give 15 / 5 = 3 rows.
  const int rows = int((order_.size() + columns_ - 1) / columns_);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < order_.size(); ++i) {
    const int col = i % columns_;
    const int row = i / columns_;
    // Both edges are rounded from the exact position, not the width, so errors do not add up. At
    // 144.8 the second cell spans 153 to 298, the third 306 to 450, and the fifth ends at exactly
    // 756.
    const int left = int(std::round(col * (cellW + kGap)));
    const int right = int(std::round(col * (cellW + kGap) + cellW));
    // Right to left counts from the far edge: the first cell, 0 to 145 of 756, starts at 611.
    const QRect r(rtl ? w - right : left, row * (ExtraCell::kHeight + kGap), right - left, ExtraCell::kHeight);
    order_.at(i)->setGeometry(r);
  }
  // The last row has no gap below it. Without cells the height is 0, where the formula alone would
  // give a negative one.
  grid_->resize(w, rows > 0 ? rows * (ExtraCell::kHeight + kGap) - kGap : 0);
}

// The viewport already has its new size when the event arrives. The event is passed on to the base
// filter, so the scroll area still handles it.
bool ExtrasPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) layoutGrid();
  return QWidget::eventFilter(watched, event);
}

}  // namespace kavro
