/*
 * Builds, lays out and paints the rows of a cart: the lines of the current round, with their tools
 * and swipe to remove, and the plainer lines already on the open bill. A round line turns its cart
 * line into a flat look of ready strings, which the face stacks as measured blocks. Measuring,
 * placing child widgets and painting all walk that same block list, so a change to one walk has to
 * be made in the others. Selection lives in a provider per cart place, so a tap on one row reaches
 * the other rows through their rebuild. Positions are worked out left to right and mirrored at the
 * last step for right-to-left layouts.
 */
#include "feature_order/sell_cart_lines.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/modal.h"
#include "design_system/money.h"
#include "design_system/stepper.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_controls.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_order/kitchen_chits.h"
#include "feature_order/staff_drink_sheet.h"
#include "order_hub/catalog_state.h"
#include "order_hub/kitchen_printing.h"
#include "order_hub/order_providers.h"
#include "records/cart_rules.h"
#include "state/wiring.h"
#include "toolkit/animated_height.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/curves.h"
#include "toolkit/direction.h"
#include "toolkit/swipe_dismiss.h"
#include "toolkit/text_painter.h"

namespace kavro {

// The family is keyed by place, so the rows of one cart share a single selected key: choosing one
// line unselects the other, while another place keeps its own selection.
NotifierFamily<SelectedCartLine, CartPlace> selectedCartLineProvider(
    [](const CartPlace&) { return std::make_unique<SelectedCartLine>(); }, Lifetime::autoDispose);

// Returns true only when the line becomes selected. With "a" selected, toggle("b") stores "b" and
// returns true; a second toggle("b") clears the selection and returns false. `RoundLine::tap`
// relies on this to open the editor on the selecting tap alone.
bool SelectedCartLine::toggle(const QString& lineKey) {
  const bool selecting = state() != lineKey;
  setState(selecting ? std::optional<QString>(lineKey) : std::nullopt);
  return selecting;
}

// The left-to-right wrapping keeps the sign after the digits inside right-to-left text, so 2 reads
// "2×" in both directions.
QString quantityText(qint64 qty) {
  return bidi::ltr(QString::number(qty) + QStringLiteral("×"));
}

// Adds the part's up-charge after its text. Zero or a negative amount adds nothing, and the two
// plain spaces before the charge leave a place where the line can wrap.
QString partFirstLine(const CartPartView& part, const QString& currency, const QString& language) {
  QString text = cart::partText(part);
  if (part.upchargeMinor() > 0) {
    // The up-charge wraps as one piece: "+SAR" apart from "3.00" reads as two prices.
    QString upcharge = QStringLiteral("+") + KavroFormat::money(part.upchargeMinor(), currency, language);
    upcharge.replace(QLatin1Char(' '), QChar(0x00A0));
    text += QStringLiteral("  ") + upcharge;
  }
  return text;
}

namespace {

// Shared by measuring and painting of the face: kPad is the inset on the four sides, kGap
// separates the quantity, middle and amount columns, and kBlockGap separates the stacked blocks of
// the middle column.
constexpr qreal kPad = 12;
constexpr qreal kGap = 10;
constexpr qreal kBlockGap = 4;
// A floor rather than a fixed width: short quantities share one column so the names of
// neighbouring rows line up, and a longer quantity widens it.
constexpr qreal kQuantityMin = 26;
constexpr qreal kAmountMax = 112;
// A staff drink's price is the struck amount and its word ("Free") side by side: it takes the room of
// both rather than cutting the word.
constexpr qreal kStaffPriceMax = 184;
constexpr qreal kPartIndent = 12;
constexpr qreal kBadgeHeight = 20;
constexpr Millis kSelectMotion{300};

KavroTextStyle italic(const KavroTextStyle& base) {
  KavroTextStyle style = base;
  style.font.setItalic(true);
  return style;
}

KavroTextStyle struck(const KavroTextStyle& base) {
  KavroTextStyle style = base;
  style.font.setStrikeOut(true);
  return style;
}

// Measures through the same painter class that draws the text, with the same line limit, so the
// reserved height agrees with what `paintText` later needs at that width.
qreal textHeight(const QString& text, const KavroTextStyle& style, qreal width, int maxLines) {
  TextOptions options;
  options.maxLines = maxLines;
  return TextPainter::measure(text, style, width, options).size.height();
}

// `box` is given in left-to-right coordinates and mirrored here, so callers pass x as the distance
// from the leading edge and must not mirror it themselves.
void paintText(QPainter& painter, const QWidget* host, const QRectF& box, const QString& text,
               const KavroTextStyle& style, const QColor& color, int maxLines,
               Qt::Alignment horizontal = Qt::AlignLeading) {
  TextOptions options;
  options.maxLines = maxLines;
  options.alignment = horizontal | Qt::AlignTop;
  options.direction = host->layoutDirection();
  painter.setPen(color);
  TextPainter::paint(painter, mirrorRect(host, box), text, style, options);
}

// Both the measuring and the painting of a part take their styles from these two functions; using
// another style in one of them would make the reserved height wrong.
const KavroTextStyle& partStyle() { return KavroType::bodySm(); }
const KavroTextStyle& extrasStyle() { return KavroType::labelSm(); }

// The two lines of a combo part in a column `width` wide, as (first height, second height).
std::pair<qreal, qreal> partHeights(const QString& first, const QString& second, qreal width) {
  // The extras are indented, so they have kPartIndent less room to wrap in. A part without extras
  // reports 0 for the second height, which the callers read as "no second line".
  const qreal a = textHeight(first, partStyle(), width, 2);
  const qreal b = second.isEmpty() ? 0 : textHeight(second, extrasStyle(), width - kPartIndent, 2);
  return {a, b};
}

// The 2 pixel gap counts only when there are extras: heights 18 and 14 give 34, while 18 and 0
// give 18.
qreal partHeight(const QString& first, const QString& second, qreal width) {
  const auto [a, b] = partHeights(first, second, width);
  return a + (b > 0 ? 2 + b : 0);
}

// Splits the box by measuring again at the box's width; its height is not read. The caller must
// pass the width it measured with, or the text wraps differently and runs into the block below.
void paintPart(QPainter& painter, const QWidget* host, const QRectF& box, const QString& first,
               const QString& second) {
  const KavroColors& colors = KavroColors::of(host);
  const auto [a, b] = partHeights(first, second, box.width());
  paintText(painter, host, QRectF(box.left(), box.top(), box.width(), a), first, partStyle(), colors.textSecondary, 2);
  if (b > 0) {
    paintText(painter, host, QRectF(box.left() + kPartIndent, box.top() + a + 2, box.width() - kPartIndent, b), second,
              extrasStyle(), colors.textMuted, 2);
  }
}

}  // namespace

// ---- a combo part ------------------------------------------------------------------------------------

CartPartRow::CartPartRow(CartPartView part, QString currency, QWidget* parent)
    : QWidget(parent), part_(std::move(part)), currency_(std::move(currency)) {
  // The text wraps, so the height depends on the width. Without this flag a layout would not ask
  // `heightForWidth` and would go by the size hint, which is computed for 240.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QString CartPartRow::firstLine() const { return partFirstLine(part_, currency_, KavroFormat::localeOf(this)); }
QString CartPartRow::secondLine() const { return cart::partExtrasText(part_); }

// Takes off the same indent that `paintEvent` does, so the text wraps alike in both, and rounds up
// so that a fraction of a pixel is not cut from the last line.
int CartPartRow::heightForWidth(int width) const {
  return int(std::ceil(partHeight(firstLine(), secondLine(), width - kPartIndent)));
}

QSize CartPartRow::sizeHint() const { return QSize(240, heightForWidth(240)); }

void CartPartRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintPart(painter, this, QRectF(kPartIndent, 0, width() - kPartIndent, height()), firstLine(), secondLine());
}

// ---- the tools row -----------------------------------------------------------------------------------

constexpr int kToolsBottomPadding = 12;

// The least width at which the tools fit in one row. With edit and remove alone it is (2 + 1) * 40
// + 86 = 206, and each counted tool adds 40, so staff drink and recipe together make it 286.
int compactToolsWidth(int tiles) {
  return (tiles + 1) * 40 + 86;
}

// The stepper works in int while cart quantities are qint64, so values are converted on the way in
// and out. Edit and remove are fixed members; the other tools come and go through `addTool`.
CartLineTools::CartLineTools(qint64 qty, std::function<void(qint64)> onQty, std::function<void()> onEdit,
                             std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent),
      stepper_(new KavroStepper(int(qty), [onQty](int next) { onQty(qint64(next)); }, 0, std::nullopt, true, this)),
      edit_(new KavroGlyphTile(KavroGlyph::edit, std::move(onEdit), KavroButtonSize::dense, this)),
      remove_(new KavroGlyphTile(KavroGlyph::trash, std::move(onRemove), KavroButtonSize::dense, this)) {
  edit_->setDense(true);
  remove_->setDense(true);
}

void CartLineTools::setQty(qint64 qty) { stepper_->setValue(int(qty)); }

void CartLineTools::setLabels(const QString& edit, const QString& remove) {
  edit_->setTooltip(edit);
  remove_->setTooltip(remove);
  // The colour is looked up on each call, so it follows the theme whenever the row rebuilds and
  // sets its labels again.
  remove_->setColor(KavroColors::of(this).danger);
}

// A tool comes in two forms, an icon tile for the single row and a labelled button for the second
// row; `place` shows one of them. Both are reparented to this widget, which then owns them. Adding
// a key that is present deletes the old pair first, so keys stay unique.
void CartLineTools::addTool(const QString& key, QWidget* tile, QWidget* labelled, bool counted) {
  removeTool(key);
  tile->setParent(this);
  labelled->setParent(this);
  // Staff drink, kitchen, recipe: the order both arrangements show them in, whenever each arrives.
  static const QStringList order{QStringLiteral("staff"), QStringLiteral("kitchen"), QStringLiteral("recipe")};
  // Finds the first tool that ranks after the new one and inserts before it. With only "kitchen"
  // present, "staff" (0 against 1) goes in front, and "recipe" (2) finds nothing later and goes to
  // the end.
  const auto after = std::find_if(tools_.begin(), tools_.end(),
                                  [&](const Tool& tool) { return order.indexOf(tool.key) > order.indexOf(key); });
  tools_.insert(after, Tool{key, tile, labelled, counted});
  updateGeometry();
  place();
}

// Deletes both widgets at once, so pointers to them held elsewhere must not be used afterwards. An
// unknown key changes nothing. Returning after the first match is enough because keys are unique,
// and it ends the loop before the shortened list is indexed again.
void CartLineTools::removeTool(const QString& key) {
  for (qsizetype i = 0; i < tools_.size(); ++i) {
    if (tools_[i].key != key) continue;
    delete tools_[i].tile.data();
    delete tools_[i].labelled.data();
    tools_.removeAt(i);
    updateGeometry();
    place();
    return;
  }
}

bool CartLineTools::hasTool(const QString& key) const {
  return std::any_of(tools_.begin(), tools_.end(), [&](const Tool& tool) { return tool.key == key; });
}

// The 2 stands for edit and remove. A tool added with `counted` false, as the kitchen tool is,
// does not raise the width needed for one row.
int CartLineTools::tiles() const {
  return 2 + int(std::count_if(tools_.begin(), tools_.end(), [](const Tool& tool) { return tool.counted; }));
}

QSize CartLineTools::sizeHint() const {
  // The row adapts to any width from the stepper and the two tiles up; further tools take a second row
  // when the width is under the one-row width.
  const int high = std::max(stepper_->sizeHint().height(), edit_->sizeHint().height());
  // Reads the current width, so the hint is valid for that width only; `resizeEvent` announces the
  // change when the row count flips. Without extra tools it stays at one row however narrow the
  // widget is.
  const int rows = tools_.isEmpty() || width() >= compactToolsWidth(tiles()) ? 1 : 2;
  int second = 0;
  for (const Tool& tool : tools_) {
    if (tool.labelled) second = std::max(second, tool.labelled->sizeHint().height());
  }
  // The padding under the last row keeps the tiles off the card's border; it grows and shrinks with the
  // row as the line is selected.
  return QSize(stepper_->sizeHint().width() + 2 * edit_->sizeHint().width() + 12,
               (rows == 1 ? high : high + 8 + second) + kToolsBottomPadding);
}

// A zero minimum width lets a narrow column squeeze the row below its hint, while the height is
// held so that the second row is not cut off.
QSize CartLineTools::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void CartLineTools::resizeEvent(QResizeEvent* event) {
  // Crossing the one-row width changes the height this row asks for.
  const int needed = compactToolsWidth(tiles());
  // Compares which side of the threshold the old and new widths are on, so a relayout is asked for
  // only on a crossing. Placing still runs on each resize, since the end tiles and the shares
  // depend on the exact width.
  if (!tools_.isEmpty() && (event->oldSize().width() >= needed) != (width() >= needed)) updateGeometry();
  place();
}

void CartLineTools::place() {
  const QSize step = stepper_->sizeHint();
  const QSize tile = edit_->sizeHint();
  const int high = std::max(step.height(), tile.height());
  // Places a widget in left-to-right coordinates, centred in a first row `high` tall, then mirrors
  // it for the layout direction.
  auto at = [&](QWidget* w, qreal x, qreal y, QSize size) {
    w->setGeometry(mirrorRect(QRect(int(x), int(y) + (high - size.height()) / 2, size.width(), size.height()),
                              width(), layoutDirection()));
  };
  // The stepper sits at the leading edge and remove at the trailing edge, with edit 4 pixels
  // before it. At 300 wide with 36 pixel tiles, remove starts at 264 and edit at 224.
  at(stepper_, 0, 0, step);
  at(remove_, width() - tile.width(), 0, tile);
  at(edit_, width() - 2 * tile.width() - 4, 0, tile);
  const bool oneRow = width() >= compactToolsWidth(tiles());
  qreal x = step.width() + 8;
  const int count = int(tools_.size());
  // Labelled buttons split the whole width equally with 8 pixel gaps: three tools at 316 wide get
  // (316 - 16) / 3 = 100 each, at 0, 108 and 216. No tools gives 0 rather than a division by zero.
  const qreal share = count ? (width() - 8.0 * (count - 1)) / count : 0;
  int i = 0;
  for (const Tool& tool : tools_) {
    // Exactly one form of each tool is visible at a time. The flags are set on each pass, so a
    // tool added later and a width that crosses the threshold are handled the same way.
    if (tool.tile) tool.tile->setVisible(oneRow);
    if (tool.labelled) tool.labelled->setVisible(!oneRow);
    if (oneRow && tool.tile) {
      const QSize size = tool.tile->sizeHint();
      at(tool.tile, x, 0, size);
      x += size.width() + 4;
    } else if (!oneRow && tool.labelled) {
      const int h = tool.labelled->sizeHint().height();
      tool.labelled->setGeometry(mirrorRect(QRect(int(i * (share + 8)), high + 8, int(share), h), width(),
                                            layoutDirection()));
    }
    ++i;
  }
}

// ---- a line's look -----------------------------------------------------------------------------------

CartLineLook cartLineLook(const CartLineView& line, const QString& currency, const QString& language,
                          const LineText& tr) {
  // Resolves the line into display strings once, so the face needs no cart rules or translations
  // for them. Optional pieces stay unset when there is nothing to show, and both the block list
  // and the spoken text skip unset pieces.
  CartLineLook look;
  look.quantity = quantityText(line.qty());
  look.name = line.name();
  if (cart::isComboLine(line)) {
    look.comboBadge = tr(QStringLiteral("combo.badge"));
    look.parts = line.parts();
  }
  look.currency = currency;
  look.detail = cart::lineDetailText(line);
  // Trimming first means a note made only of spaces counts as no note and takes no room. The
  // kitchen note below is treated the same way.
  const QString note = line.note().value_or(QString()).trimmed();
  // The quotation marks come from the translated template, and the note replaces its "{text}"
  // mark, so each language keeps its own quoting.
  if (!note.isEmpty()) look.note = tr(QStringLiteral("common.quoted")).replace(QStringLiteral("{text}"), note);
  // The name and the cut are set separately: a deal without a label still shows its cut. The cut
  // is stored as a positive amount and gets its minus sign here; the line total below is used as
  // it comes, with no cut taken off.
  if (line.dealCutMinor() > 0) {
    if (line.dealLabel()) look.dealName = *line.dealLabel();
    look.dealCut = QStringLiteral("\u2212") + KavroFormat::money(line.dealCutMinor(), currency, language);
  }
  const QString kitchen = line.kitchenNote().value_or(QString()).trimmed();
  if (!kitchen.isEmpty()) look.kitchenNote = tr(QStringLiteral("sell.kitchen_note")) + QStringLiteral(": ") + kitchen;
  look.amount = line.lineTotalMinor();
  return look;
}

// ---- the pressable face ------------------------------------------------------------------------------

namespace {

// What the face says: all it shows, in its order, the amount last ("1× Latte, Large, Oat milk, SAR
// 18.00"); a staff drink's price is a widget of its own and says itself.
QString spokenLine(const CartLineLook& look, const QString& language, bool withAmount) {
  QStringList parts{look.quantity + QLatin1Char(' ') + look.name};
  if (look.comboBadge) parts << *look.comboBadge;
  for (const CartPartView& part : look.parts) parts << partFirstLine(part, look.currency, language);
  // The detail is wrapped as an optional so that one loop covers all five pieces. Unset and empty
  // ones are dropped, otherwise the joined text would hold bare commas.
  for (const std::optional<QString>& piece :
       {std::optional<QString>(look.detail), look.note, look.dealName, look.dealCut, look.kitchenNote}) {
    if (piece && !piece->isEmpty()) parts << *piece;
  }
  if (withAmount) parts << KavroFormat::money(look.amount, look.currency, language);
  return parts.join(QStringLiteral(", "));
}

}  // namespace

// One item in the middle column of the face. The height is filled in by `blocks` for a given
// width, so it must not be reused at another width. Style, colour and line limit matter only for
// text; parts and badges bring their own.
struct CartLineFace::Block {
  enum Kind { text, badge, part } kind = text;
  QString value = {};
  QString second = {};  // a part's extras
  KavroTextStyle style = {};
  QColor color = {};
  int maxLines = 1;
  qreal height = 0;
};

CartLineFace::CartLineFace(QWidget* parent) : PaintedControl(parent) {
  new TactileScale(this, true, 0.97);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// The look has to be stored first, because the spoken name, the new height and the staff badge's
// position are all derived from it. The badge moves when the name above it wraps to a different
// number of lines.
void CartLineFace::setLook(CartLineLook look) {
  look_ = std::move(look);
  setAccessibleName(spokenLine(look_, KavroFormat::localeOf(this), !staffPrice_));
  updateGeometry();
  update();
  placeStaff();
}

// Takes ownership of both widgets and deletes the previous pair; nulls return the face to its
// painted amount. The spoken name is rebuilt because the amount is left out of it while a price
// widget is present.
void CartLineFace::setStaffWidgets(QWidget* badge, QWidget* price) {
  delete staffBadge_.data();
  delete staffPrice_.data();
  staffBadge_ = badge;
  staffPrice_ = price;
  for (QWidget* w : {badge, price}) {
    if (!w) continue;
    w->setParent(this);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    w->show();
  }
  setAccessibleName(spokenLine(look_, KavroFormat::localeOf(this), !staffPrice_));
  updateGeometry();
  update();
  placeStaff();
}

void CartLineFace::resizeEvent(QResizeEvent* event) {
  PaintedControl::resizeEvent(event);
  placeStaff();
}

qreal CartLineFace::quantityWidth() const {
  // The huge width means the text is measured without wrapping. Rounding up keeps the last glyph
  // from being clipped.
  return std::max(kQuantityMin, std::ceil(TextPainter::measure(look_.quantity, KavroType::numMd(), 1e6).size.width()));
}

// Positions the two child widgets over the space the painting leaves for them. The column
// arithmetic repeats that of `paintContent` and must stay equal to it. At 320 wide with a 26 wide
// quantity and an 80 wide amount, the middle starts at 12 + 26 + 10 = 48 and is 320 - 48 - 10 - 80
// - 12 = 170 wide.
void CartLineFace::placeStaff() {
  const qreal amountW = amountWidth();
  const qreal middleX = kPad + quantityWidth() + kGap;
  const qreal middleW = std::max<qreal>(40, width() - middleX - kGap - amountW - kPad);
  if (staffBadge_) {
    qreal y = kPad;
    // Adds up the blocks above the badge to find its top: a name 20 high puts it at 12 + 20 + 4 =
    // 36. The loop stops at a badge block because `blocks` adds one whenever a staff badge is set.
    for (const Block& block : blocks(middleW)) {
      if (block.kind == Block::badge) break;
      y += block.height + kBlockGap;
    }
    const QSize size = staffBadge_->sizeHint();
    staffBadge_->setGeometry(mirrorRect(this, QRectF(middleX, y, std::min<qreal>(middleW, size.width()), size.height()))
                                 .toRect());
  }
  if (staffPrice_) {
    const QSize size = staffPrice_->sizeHint();
    staffPrice_->setGeometry(
        mirrorRect(this, QRectF(width() - kPad - amountW, kPad, amountW, size.height())).toRect());
  }
}

// A staff price decides the width alone, up to its own larger limit. Otherwise the column fits the
// wider of the amount and the deal cut printed under it, up to 112: a natural 74.3 gives 75, and
// 131.2 gives 112.
qreal CartLineFace::amountWidth() const {
  if (staffPrice_) return std::min(kStaffPriceMax, qreal(staffPrice_->sizeHint().width()));
  const MoneyLayout money(MoneyLook{.amount = look_.amount, .currency = look_.currency, .style = &KavroType::money(), .color = {}},
                          KavroFormat::localeOf(this));
  qreal width = money.naturalSize().width();
  if (look_.dealCut) width = std::max(width, TextPainter::measure(*look_.dealCut, KavroType::labelSm(), 1e6).size.width());
  return std::min(kAmountMax, std::ceil(width));
}

// The single source for what the middle column shows, top to bottom, with each height measured at
// `width`. Add a new piece here and measuring, painting and badge placement pick it up together.
QList<CartLineFace::Block> CartLineFace::blocks(qreal width) const {
  const KavroColors& colors = KavroColors::of(this);
  QList<Block> out;
  auto add = [&](Block block) {
    if (block.kind == Block::text) block.height = textHeight(block.value, block.style, width, block.maxLines);
    if (block.kind == Block::badge) {
      // The painted combo tag and the staff badge share this one block, so it takes the taller of
      // the two.
      block.height = staffBadge_ ? std::max<qreal>(kBadgeHeight, staffBadge_->sizeHint().height()) : kBadgeHeight;
    }
    if (block.kind == Block::part) block.height = partHeight(block.value, block.second, width - kPartIndent);
    out << block;
  };
  add({.value = look_.name, .style = KavroType::label(), .color = colors.text, .maxLines = 2});
  // With a staff badge and no combo the value is empty; the block then only reserves room for the
  // badge widget, and painting skips the tag.
  if (look_.comboBadge || staffBadge_) add({.kind = Block::badge, .value = look_.comboBadge.value_or(QString())});
  const QString language = KavroFormat::localeOf(this);
  for (const CartPartView& part : look_.parts) {
    add({.kind = Block::part, .value = partFirstLine(part, look_.currency, language),
         .second = cart::partExtrasText(part)});
  }
  if (!look_.detail.isEmpty()) {
    add({.value = look_.detail, .style = KavroType::bodySm(), .color = colors.textSecondary, .maxLines = 3});
  }
  if (look_.note) add({.value = *look_.note, .style = italic(KavroType::bodySm()), .color = colors.textMuted, .maxLines = 2});
  if (look_.dealName) add({.value = *look_.dealName, .style = KavroType::bodySm(), .color = colors.success});
  if (look_.kitchenNote) {
    add({.value = *look_.kitchenNote, .style = italic(KavroType::bodySm()), .color = colors.warning, .maxLines = 2});
  }
  return out;
}

QStringList CartLineFace::middleTexts() const {
  QStringList out;
  // The width affects only the measured heights, not which blocks exist, so a rough value will do
  // here. A block that holds only the staff badge yields an empty string.
  for (const Block& block : blocks(std::max(60, width() - 200))) out << block.value;
  return out;
}

int CartLineFace::heightForWidth(int width) const {
  const qreal middle = std::max<qreal>(40, width - 2 * kPad - kQuantityMin - amountWidth() - 2 * kGap);
  qreal high = 0;
  // The gap goes between blocks and not before the first: heights 20, 18 and 18 add up to 20 + 22
  // + 22 = 64, and the padding then makes 88.
  for (const Block& block : blocks(middle)) high += block.height + (high > 0 ? kBlockGap : 0);
  const qreal quantity = KavroType::numMd().lineHeight();
  // The quantity's line height is the floor, so a short middle column cannot squeeze the figure
  // beside it.
  return int(std::ceil(std::max(high, quantity) + 2 * kPad));
}

QSize CartLineFace::sizeHint() const { return QSize(320, heightForWidth(320)); }

// Paints three columns: the quantity, the stacked blocks and the amount. The staff badge and staff
// price are child widgets that draw themselves, so their places are only left free here.
void CartLineFace::paintContent(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  const KavroColors& colors = KavroColors::of(this);
  const QString language = KavroFormat::localeOf(this);
  const qreal quantityWidth = this->quantityWidth();
  const qreal amountW = amountWidth();
  const qreal middleX = kPad + quantityWidth + kGap;
  const qreal middleW = std::max<qreal>(40, width() - middleX - kGap - amountW - kPad);

  TextOptions figures;
  // The box is mirrored with the layout, but the figure itself is laid out left to right so that
  // the sign stays after the digits.
  figures.direction = Qt::LeftToRight;
  figures.alignment = Qt::AlignLeading | Qt::AlignTop;
  painter.setPen(colors.text);
  TextPainter::paint(painter, mirrorRect(this, QRectF(kPad, kPad, quantityWidth, KavroType::numMd().lineHeight() + 4)),
                     look_.quantity, KavroType::numMd(), figures);

  qreal y = kPad;
  ClippedLabel badge(this);
  for (const Block& block : blocks(middleW)) {
    const QRectF box(middleX, y, middleW, block.height);
    switch (block.kind) {
      case Block::text:
        paintText(painter, this, box, block.value, block.style, block.color, block.maxLines);
        break;
      case Block::badge: {
        if (block.value.isEmpty()) break;
        // After the staff-drink badge when the line carries one.
        const qreal start = staffBadge_ ? staffBadge_->width() + 6.0 : 0.0;
        badge.setText(KavroTag::shownFor(block.value));
        badge.setStyle(KavroType::labelSm());
        const qreal w = std::min(middleW - start, KavroTag::naturalWidth(badge));
        KavroTag::paintTag(painter, this, QRectF(middleX + start, y, w, std::min<qreal>(kBadgeHeight, block.height)),
                           badge, KavroTone::accent);
        break;
      }
      case Block::part:
        paintPart(painter, this, QRectF(middleX + kPartIndent, y, middleW - kPartIndent, block.height), block.value,
                  block.second);
        break;
    }
    // Has to advance exactly as the loop in `placeStaff` does, or the staff badge would no longer
    // sit on its reserved block.
    y += block.height + kBlockGap;
  }

  const qreal amountX = width() - kPad - amountW;
  const MoneyLayout money(MoneyLook{.amount = look_.amount, .currency = look_.currency, .style = &KavroType::money(), .color = {}},
                          language);
  // The deal cut hangs below whichever price is shown, so the offset comes from the staff price
  // widget's real height when there is one, and from the money style otherwise.
  const qreal moneyHigh = staffPrice_ ? qreal(staffPrice_->height()) : KavroType::money().lineHeight() + 2;
  // A marked staff drink shows its own price there.
  if (!staffPrice_) {
    money.paint(painter, mirrorRect(this, QRectF(amountX, kPad, amountW, moneyHigh)), colors.text, Qt::AlignTrailing);
  }
  if (look_.dealCut) {
    paintText(painter, this, QRectF(amountX, kPad + moneyHigh + 2, amountW, KavroType::labelSm().lineHeight() + 2),
              *look_.dealCut, KavroType::labelSm(), colors.success, 1, Qt::AlignTrailing);
  }
}

// ---- one line of the round ---------------------------------------------------------------------------

// The line's card: the face over the tools, with the selection's border.
class RoundLine::Box : public QWidget {
 public:
  explicit Box(QWidget* parent = nullptr) : QWidget(parent), selected_(0.0, kSelectMotion, curves::easeInOut()) {
    // The animated value does not repaint anything by itself; each step has to ask for an update
    // for the border to be seen moving.
    connect(&selected_.controller(), &AnimationController::valueChanged, this, [this] { update(); });
  }
  void setSelected(bool on) { selected_.animateTo(on ? 1.0 : 0.0); }
  double selection() const { return selected_.value(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KavroColors& colors = KavroColors::of(this);
    // One value drives thickness and colour together. At 0.5 the border is 1.5 wide and each
    // colour channel is halfway between the hairline and the ink.
    const double t = selected_.value();
    const qreal border = 1 + t;
    QColor edge = colors.hairline;
    const QColor ink = colors.ink;
    edge.setRgbF(edge.redF() + (ink.redF() - edge.redF()) * t, edge.greenF() + (ink.greenF() - edge.greenF()) * t,
                 edge.blueF() + (ink.blueF() - edge.blueF()) * t, edge.alphaF() + (ink.alphaF() - edge.alphaF()) * t);
    // A pen is drawn centred on its path, so the box is inset by half the border; otherwise the
    // outer half would fall outside the widget and be clipped.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(edge, border));
    painter.setBrush(colors.surface);
    painter.drawRoundedRect(box, 14, 14);
  }

 private:
  AnimatedValue<double> selected_;
};

namespace {

// Behind a line being swiped away: the danger panel with the bin at the end.
class RemovePanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KavroColors& colors = KavroColors::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.danger);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    // A 22 pixel glyph that ends 24 before the trailing edge: in a 300 by 60 panel it starts at x
    // 254, y 19. Mirroring moves it to the other side in right-to-left layouts.
    const QRectF glyph(width() - 24 - 22, (height() - 22) / 2.0, 22, 22);
    paintGlyphFor(this, painter, mirrorRect(this, glyph), KavroGlyph::trash, colors.onInk, false);
  }
};

}  // namespace

// The callbacks read `in_` when they fire rather than holding a copy of the line, so buttons built
// once act on whatever `setInputs` stored last. The object names are taken from the first line's
// key and are not renamed later.
RoundLine::RoundLine(RoundLineInputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("round-") + in_.line.lineKey());
  box_ = new Box;
  face_ = new CartLineFace(box_);
  face_->setObjectName(QStringLiteral("line-tap-") + in_.line.lineKey());
  face_->setOnTap([this] { tap(); });
  toolsHeight_ = new AnimatedHeight(box_, kSelectMotion, curves::easeInOut());
  tools_ = new CartLineTools(
      in_.line.qty(),
      [this](qint64 qty) { launch(ref_.notifier(cartProvider(in_.place)).setQty(in_.line.lineKey(), qty), "set quantity"); },
      [this] {
        if (in_.onEdit) in_.onEdit();
      },
      [this] { remove(); });
  tools_->editTile()->setObjectName(QStringLiteral("edit-") + in_.line.lineKey());
  tools_->removeTile()->setObjectName(QStringLiteral("remove-") + in_.line.lineKey());
  toolsHeight_->setChild(tools_);
  // The kitchen control: a tap prints the line's chit, a long press opens its kitchen sheet.
  auto* kitchenTile = new KavroGlyphTile(KavroGlyph::printer, [this] { printDish(); }, KavroButtonSize::dense);
  kitchenTile->setDense(true);
  kitchenTile->setLongPressAction([this] { openDishSheet(); });
  kitchenTile->setObjectName(QStringLiteral("kitchen-") + in_.line.lineKey());
  auto* kitchenButton = new KavroButton(QString(), [this] { printDish(); }, KavroButtonVariant::secondary,
                                        KavroButtonSize::dense);
  kitchenButton->setGlyph(KavroGlyph::printer);
  kitchenButton->setLongPressAction([this] { openDishSheet(); });
  kitchenButton->setObjectName(QStringLiteral("kitchen-") + in_.line.lineKey());
  kitchenTile_ = kitchenTile;
  kitchenButton_ = kitchenButton;
  // The kitchen tool is added once and stays for the life of the row. It is passed as not counted,
  // so it leaves the one-row width unchanged. Its tile and button run the same actions, as only
  // one of them shows at a time.
  tools_->addTool(QStringLiteral("kitchen"), kitchenTile, kitchenButton, false);
  auto* column = new QVBoxLayout(box_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(face_);
  auto* toolsFrame = new QWidget;
  auto* toolsPad = new QVBoxLayout(toolsFrame);
  toolsPad->setContentsMargins(12, 0, 12, 0);
  toolsPad->addWidget(toolsHeight_);
  column->addWidget(toolsFrame);
  // The first callback answers whether the line may go, the second removes it. The bin tile
  // reaches the same cart call through `remove` without asking first.
  swipe_ = new SwipeDismiss(box_, new RemovePanel, [this] { return confirmSwipe(); }, [this] {
    launch(ref_.notifier(cartProvider(in_.place)).swipeRemove(in_.line), "swipe remove");
  });
  swipe_->setObjectName(QStringLiteral("dismiss-") + in_.line.lineKey());
  swipe_->watch(face_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(swipe_);
  // The rebuild touches the tools' visibility only when the selection changes, so the unselected
  // state has to be set up here.
  tools_->hide();
  // The first build waits until the row has been placed; until then it has no texts or look. Later
  // builds come from `setInputs` or from the providers it watches.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void RoundLine::setInputs(RoundLineInputs inputs) {
  in_ = std::move(inputs);
  if (ref_.alive()) ref_.rebuildNow();
}

// The layout adds up the wrapped face and the tools frame, so a change in either reaches the
// height this row reports.
int RoundLine::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }
QSize RoundLine::sizeHint() const { return layout()->totalSizeHint(); }

QString RoundLine::text(const QString& key) { return trKey(*bridge(ref_), key); }

// Brings the whole row in line with its inputs and the watched state. It can run often, so child
// widgets are created only when what they were built from has changed, and are otherwise kept.
void RoundLine::rebuild() {
  // Watching, rather than reading once, makes the row rebuild when another line is tapped, which
  // is how the previously selected row closes its tools.
  const std::optional<QString> selected = ref_.watch(selectedCartLineProvider(in_.place));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const QString language = KavroFormat::localeOf(this);
  face_->setLook(cartLineLook(in_.line, in_.currency, language, [&](const QString& key) { return trKey(*core, key); }));
  tools_->setQty(in_.line.qty());
  tools_->setLabels(trKey(*core, QStringLiteral("sell.edit_line")), trKey(*core, QStringLiteral("order.remove_line")));
  // The staff-drink badge and price follow the line's mark.
  if (!staffFor_ || !(*staffFor_ == in_.line)) {
    staffFor_ = in_.line;
    if (in_.line.staffDrink()) {
      face_->setStaffWidgets(new StaffDrinkBadge(in_.line, in_.place), new StaffDrinkPrice(in_.line, in_.currency));
    } else {
      face_->setStaffWidgets(nullptr, nullptr);
    }
    // The staff tiles are built from the line as well, so the charging value remembered for the
    // old line is dropped with it.
    staffToolFor_.reset();
  }
  kitchenTile_->setTooltip(trKey(*core, QStringLiteral("sell.kitchen_row_hint")));
  kitchenButton_->setLabel(trKey(*core, QStringLiteral("sell.tool_kitchen")));
  // Selecting only the menu items ties the row to that part of the catalog: the recipe question is
  // asked again when the items arrive, and while the list is empty no recipe tool is shown.
  const QList<MenuItemView> items = ref_.select(catalogProvider, [](const CatalogState& s) { return s.menuItems; });
  const bool recipe = !items.isEmpty() && ref_.notifier(kitchenProvider).lineHasRecipe(in_.line);
  if (!recipe) {
    tools_->removeTool(QStringLiteral("recipe"));
  } else if (!tools_->hasTool(QStringLiteral("recipe"))) {
    auto* tile = new KavroGlyphTile(KavroGlyph::list, [this] { printRecipe(); }, KavroButtonSize::dense);
    tile->setDense(true);
    tile->setTooltip(trKey(*core, QStringLiteral("sell.send_recipe")));
    tile->setObjectName(QStringLiteral("recipe-") + in_.line.lineKey());
    auto* button = new KavroButton(trKey(*core, QStringLiteral("sell.tool_recipe")), [this] { printRecipe(); },
                                   KavroButtonVariant::secondary, KavroButtonSize::dense);
    button->setGlyph(KavroGlyph::list);
    button->setObjectName(QStringLiteral("recipe-") + in_.line.lineKey());
    tools_->addTool(QStringLiteral("recipe"), tile, button, true);
  }
  const bool staffTool = staffDrinkTileShows(ref_, in_.line, in_.charging, in_.place);
  if (!staffTool) {
    tools_->removeTool(QStringLiteral("staff"));
    // The tiles receive the charging value in their constructor, so a change of it means new
    // tiles; `addTool` deletes the old pair under the same key.
    staffToolFor_.reset();
  } else if (staffToolFor_ != in_.charging || !tools_->hasTool(QStringLiteral("staff"))) {
    staffToolFor_ = in_.charging;
    tools_->addTool(QStringLiteral("staff"), new StaffDrinkTile(in_.line, in_.place, true, in_.charging),
                    new StaffDrinkTile(in_.line, in_.place, false, in_.charging,
                                       trKey(*core, QStringLiteral("sell.tool_staff"))),
                    true);
  }
  const bool now = selected == in_.line.lineKey();
  // Acts only on a change, so a rebuild for another reason does not restart the border animation
  // or toggle the tools. The description tells assistive technology about a state that is
  // otherwise only drawn.
  if (now != selected_) {
    selected_ = now;
    box_->setSelected(now);
    tools_->setVisible(now);
    face_->setAccessibleDescription(now ? QStringLiteral("selected") : QString());
  }
}

void RoundLine::tap() {
  const bool selected = ref_.notifier(selectedCartLineProvider(in_.place)).toggle(in_.line.lineKey());
  // The editor opens only on the tap that selects the line. A second tap on the same line just
  // clears the selection.
  if (selected && in_.editOnTap && in_.onEdit) in_.onEdit();
}

void RoundLine::printDish() {
  launch(ref_.notifier(kitchenProvider).printKitchenChit(in_.line, in_.place, in_.tableLabel, in_.ticketRef),
         "line chit");
}

void RoundLine::printRecipe() {
  launch(ref_.notifier(kitchenProvider).printRecipeChit(in_.line, in_.place, in_.tableLabel, in_.ticketRef),
         "recipe chit");
}

void RoundLine::openDishSheet() {
  launch(showRowKitchenSheet(this, in_.place, in_.line, in_.tableLabel, in_.ticketRef), "line kitchen sheet");
}

void RoundLine::remove() {
  launch(ref_.notifier(cartProvider(in_.place)).swipeRemove(in_.line), "remove line");
}

// Suspends until the dialog is answered and passes the answer on to the swipe. The heading joins
// the action and the line's name, so it is clear which line is meant.
QCoro::Task<bool> RoundLine::confirmSwipe() {
  const QString remove = text(QStringLiteral("order.remove_line"));
  co_return co_await showKavroConfirm(this, text(QStringLiteral("common.cancel")), remove,
                                      remove + QStringLiteral(" · ") + in_.line.name());
}

// ---- a line on the open bill -------------------------------------------------------------------------

OnBillLine::OnBillLine(QString roundTag, TicketLineView line, QString currency, QString firedAt, QWidget* parent)
    : QWidget(parent),
      tag_(std::move(roundTag)),
      line_(std::move(line)),
      currency_(std::move(currency)),
      firedAt_(std::move(firedAt)) {
  // Named after the line's id once; `setData` does not rename it, so a row should be kept for the
  // same bill line.
  setObjectName(QStringLiteral("bill-line-") + line_.id());
}

void OnBillLine::setData(QString roundTag, TicketLineView line, QString currency, QString firedAt) {
  tag_ = std::move(roundTag);
  line_ = std::move(line);
  currency_ = std::move(currency);
  firedAt_ = std::move(firedAt);
  // A repaint is enough: the size hint depends only on the text style, so new data never changes
  // the row's height.
  update();
}

QString OnBillLine::tagText() const {
  // The time is wrapped left to right so its digits keep their order beside a right-to-left tag. A
  // tag "A" with the time "12:30" gives "A 12:30", and without a time the tag stands alone.
  return firedAt_.isEmpty() ? tag_ : tag_ + QLatin1Char(' ') + bidi::ltr(firedAt_);
}

QString OnBillLine::lineText() const { return quantityText(line_.qty()) + QLatin1Char(' ') + line_.name(); }

// The row is a single text line; the extra 12 is the 6 above and 6 below that the painting leaves.
QSize OnBillLine::sizeHint() const { return QSize(320, int(std::ceil(KavroType::body().lineHeight())) + 12); }

void OnBillLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const KavroColors& colors = KavroColors::of(this);
  const QString language = KavroFormat::localeOf(this);
  const bool voided = line_.voided();
  const KavroTextStyle tagStyle = KavroType::num();
  // The minimum of 56 lets rows with short tags start their names at the same place; a longer tag
  // pushes its own name along.
  const qreal tagW = std::max<qreal>(56, std::ceil(TextPainter::measure(tagText(), tagStyle, 1e6).size.width()));
  const MoneyLook look{.amount = line_.totalMinor(), .currency = currency_, .style = &KavroType::num(),
                       .color = voided ? colors.textMuted : colors.text};
  const MoneyLayout money(look, language);
  const qreal moneyW = std::ceil(money.naturalSize().width());
  const qreal high = height();
  paintText(painter, this, QRectF(0, 6, tagW, high - 12), tagText(), tagStyle, colors.textMuted, 1);
  const qreal nameX = tagW + 8;
  // The name gets what the tag and amount leave, but at least 20. At 320 wide with a 56 tag and a
  // 70 amount it starts at 64 and has 320 - 64 - 70 - 8 = 178.
  const qreal nameW = std::max<qreal>(20, width() - nameX - moneyW - 8);
  const KavroTextStyle nameStyle = voided ? struck(KavroType::body()) : KavroType::body();
  paintText(painter, this, QRectF(nameX, 6, nameW, high - 12), lineText(), nameStyle,
            voided ? colors.textMuted : colors.textSecondary, 1);
  const QRectF amountBox = mirrorRect(this, QRectF(width() - moneyW, 0, moneyW, high));
  money.paint(painter, amountBox, voided ? colors.textMuted : colors.text, Qt::AlignTrailing);
  // The struck style covers only the name, so the amount of a voided line gets its line drawn by
  // hand, across the mirrored box so that it lands on the figure in both directions.
  if (voided) {
    painter.setPen(QPen(colors.textMuted, 1));
    painter.drawLine(QPointF(amountBox.left(), high / 2), QPointF(amountBox.right(), high / 2));
  }
}

}  // namespace kavro
