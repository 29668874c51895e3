/*
 * Shows a teller's parked orders and the live cart as tabs, or folds them into a pill that opens a
 * list, and supplies the sheets for naming, moving and discarding them. A rebuild watches the
 * drafts, the cart and the floor, turns them into one list of tabs, and gives that to the strip or
 * keeps it for the pill's list. Actions on parked tabs run through the strip into its shared
 * actions object, which puts its questions through callbacks that the strip supplies. Sheets
 * answer through the value they close with, and work that may outlast a widget holds a guarded
 * pointer to it.
 */
#include "feature_order/teller_held_strip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/field.h"
#include "design_system/glyphs.h"
#include "design_system/modal.h"
#include "design_system/sheet.h"
#include "design_system/tab_stack.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_checkout/manager_asks.h"
#include "feature_order/order_customer_row.h"
#include "feature_order/order_seams.h"
#include "order_hub/drafts_state.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "records/held_order_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/direction.h"
#include "toolkit/painted_control.h"

namespace kavro {

namespace {

// The live tab takes this id while the cart has no draft id, so it still has a key for its number
// and its object names. It must differ from every real draft id.
const QString kLiveId = QStringLiteral("__current__");
const SheetOptions kHugSheet{.size = SheetSize::hug, .maxWidth = 540};
constexpr Millis kReleaseBuffer{300};

// Works on its own copy of the text and replaces every occurrence: "{count} waiting" with
// "{count}" and "3" gives "3 waiting".
QString replaced(QString text, const QString& key, const QString& value) {
  return text.replace(key, value);
}

// The button that moves an order onto a table: "tables.assign" without a table, else its label.
QString tableButtonLabel(KavroBridge& core, const std::optional<QString>& label) {
  if (!label || label->isEmpty()) return trKey(core, QStringLiteral("tables.assign"));
  return trKey(core, QStringLiteral("order.table")) + QStringLiteral(" · ") + *label;
}

QVBoxLayout* sheetColumn(QWidget* sheet, int spacing) {
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(spacing);
  return column;
}

}  // namespace

// Gives one tab per draft in the order received, then the live cart last if it has lines: three
// drafts and a filled cart make four tabs, an empty cart leaves three. An action missing from
// `acts` stays empty on the tab, and ParkedList draws no rename or discard tile for an empty
// action.
QList<HeldOrderTab> tellerHeldTabs(const QList<DraftView>& drafts, const CartState& cart,
                                   const std::optional<QString>& liveTableLabel,
                                   const std::function<QString(const QString&)>& tr, const TellerTabActions& acts) {
  QList<HeldOrderTab> tabs;
  for (const DraftView& d : drafts) {
    HeldOrderTab tab;
    tab.id = d.id();
    tab.startedAt = d.startedAt();
    tab.itemCount = d.itemCount();
    tab.label = held::chipTitle(held::draftTitle(d), d.tableLabel());
    // Only an order begun by someone else carries this text. If that person's name is missing, the
    // placeholder is replaced with nothing instead of being shown.
    if (d.startedByOther())
      tab.startedBy = replaced(tr(QStringLiteral("drafts.started_by")), QStringLiteral("{name}"),
                               d.startedByName().value_or(QString()));
    if (acts.open) tab.onOpen = acts.open(d);
    tab.renameLabel = tr(QStringLiteral("drafts.rename"));
    tab.discardLabel = tr(QStringLiteral("drafts.discard"));
    // A locked draft can still be opened, but it gets neither rename nor discard. Its labels are
    // set all the same, so the actions decide what is offered, not the labels.
    if (!d.locked()) {
      if (acts.rename) tab.onRename = acts.rename(d);
      if (acts.discard) tab.onDiscard = acts.discard(d);
    }
    tabs << tab;
  }
  // A cart without lines gets no tab, even if it already has a name or a draft id.
  if (!cart.lines.isEmpty()) {
    HeldOrderTab live;
    live.id = cart.meta.draftId().value_or(kLiveId);
    live.startedAt = cart.meta.startedAt().value_or(QString());
    live.itemCount = cart.totals.itemCount();
    live.isCurrent = true;
    live.label = held::chipTitle(cart.name(), liveTableLabel);
    // The live order is already open, so its tap does nothing by itself; in the parked list it
    // only closes the sheet.
    live.onOpen = [] {};
    live.onRename = acts.renameLive;
    live.renameLabel = tr(QStringLiteral("drafts.rename"));
    tabs << live;
  }
  return tabs;
}

// ---- the live order's sheet -----------------------------------------------------------------------

namespace {

// Name, customer and table of the live order; closes with the typed name.
class LiveOrderSheet : public QWidget {
 public:
  // `outer` serves the reads made during construction; the sheet's own ref takes over when
  // whenPlaced triggers its first rebuild. The text controller belongs to the caller, which must
  // keep it alive while the sheet uses it.
  LiveOrderSheet(KavroBridge& core, WidgetRef& outer, CartPlace place, KavroTextController* name,
                 bool hasFloor)
      : ref_(this, [this] { followCart(); }), place_(std::move(place)), name_(name) {
    setObjectName(QStringLiteral("live-order-sheet"));
    QVBoxLayout* column = sheetColumn(this, 12);
    column->addWidget(new KavroRoleText(trKey(core, QStringLiteral("order.rename_title")),
                                        styleWith(KavroType::h3(), {.weight = QFont::Bold}), &KavroColors::text, 2));
    field_ = new KavroField(name_, KavroFieldOptions{.kind = KavroFieldKind::text,
                                                     .hint = trKey(core, QStringLiteral("order.rename_hint")),
                                                     .icon = QStringLiteral("pencil")});
    field_->setObjectName(QStringLiteral("live-order-name"));
    column->addWidget(field_);
    const CartState cart = outer.read(cartProvider(place_));
    const CartPlace cartTable = place_;
    customerShown_ = cart.meta.customerId();
    // Picking a customer overwrites the typed name with the customer's name; removing one leaves
    // the name alone. The shown id is not changed here: followCart sets it once the cart holds the
    // new customer.
    customer_ = new OrderCustomerRow(customerShown_, [this, cartTable](const std::optional<CustomerView>& c) {
      if (c) name_->setText(c->name());
      launch(ref_.notifier(cartProvider(cartTable)).setCustomer(c), "live order customer");
    });
    column->addWidget(customer_);
    if (hasFloor) {
      table_ = new KavroButton(tableButtonLabel(core, liveTableLabel(outer.read(floorProvider), cart)),
                               [this] { pickTable(); }, KavroButtonVariant::outline);
      table_->setIcon(QStringLiteral("square.grid.2x2"));
      table_->setObjectName(QStringLiteral("live-order-table"));
      column->addWidget(table_);
    }
    auto* done = new KavroButton(trKey(core, QStringLiteral("common.done")),
                                 [this] { KavroSheet::close(this, name_->text()); }, KavroButtonVariant::primary);
    done->setObjectName(QStringLiteral("live-order-done"));
    column->addWidget(done);
    // The table button follows the cart while the sheet is open.
    whenPlaced(this, [this] { ref_.rebuildNow(); });
  }

  void pickTable() { launch(runPick(), "live order table"); }

 private:
  // The label found through the floor state wins; the one stored with the cart is used only when
  // the floor gives none.
  static std::optional<QString> liveTableLabel(const FloorState& floor, const CartState& cart) {
    if (std::optional<QString> label = cartTableLabel(floor, cart)) return label;
    return cart.meta.tableLabel();
  }

  // Runs on each rebuild of the sheet's ref, and its two watches are what keep the sheet in step
  // with the cart and the floor. The table button is null when the branch has no floor, hence the
  // check.
  void followCart() {
    const CartState cart = ref_.watch(cartProvider(place_));
    const FloorState floor = ref_.watch(floorProvider);
    if (table_) table_->setLabel(tableButtonLabel(*bridge(ref_), liveTableLabel(floor, cart)));
    // A pick or a removal lands in the cart; the row shows what the cart now holds.
    if (customer_ && customerShown_ != cart.meta.customerId()) {
      // Remember the new id before passing it on, so the next run with the same customer leaves
      // the row alone.
      customerShown_ = cart.meta.customerId();
      customer_->setCustomerId(customerShown_);
    }
  }

  // Opens the table picker and hands the pending pick to parkLiveOrderOn together with the name as
  // typed. The callback closes this sheet without a value, so a move does not also return a name
  // the way the Done button does.
  QCoro::Task<> runPick() {
    const QPointer<LiveOrderSheet> self(this);
    // This copy lives in the coroutine, so it stays valid if the sheet is destroyed while the
    // picker is open. The guarded pointer above lets the callback notice that case.
    const CartPlace place = place_;
    WidgetRef& ref = ref_;
    // Read before the picker opens: where sheets give way to each other this one may be gone after.
    const QString typed = name_->text();
    // Calls are made before their co_await: GCC 12 destroys some temporaries of a co_await twice.
    QCoro::Task<std::optional<TablePick>> picking =
        ref_.read(tablePickerProvider)(this, ref_, TablePickerOptions{.currentTableId = place.table()});
    QCoro::Task<> parking = parkLiveOrderOn(ref, place, typed, std::move(picking), [self] {
      if (self) KavroSheet::close(self);
    });
    co_await std::move(parking);
  }

  WidgetRef ref_;
  CartPlace place_;
  KavroTextController* name_;
  KavroField* field_;
  OrderCustomerRow* customer_ = nullptr;
  std::optional<QString> customerShown_;
  KavroButton* table_ = nullptr;
};

// The name and table of a parked order; closes with the trimmed name.
class DraftRenameSheet : public QWidget {
 public:
  // The rebuild callback is empty because the sheet watches nothing: it works on its own copy of
  // the draft and shows the table as it was on opening. As in the live sheet, the text controller
  // stays the caller's.
  DraftRenameSheet(KavroBridge& core, DraftView draft, KavroTextController* name, bool hasFloor)
      : ref_(this, [] {}), draft_(std::move(draft)), name_(name) {
    setObjectName(QStringLiteral("draft-rename-sheet"));
    QVBoxLayout* column = sheetColumn(this, 16);
    column->addWidget(new KavroSectionHeader(trKey(core, QStringLiteral("drafts.rename"))));
    field_ = new KavroField(name_, KavroFieldOptions{.kind = KavroFieldKind::name,
                                                     .hint = trKey(core, QStringLiteral("waiter.customer_optional")),
                                                     .onSubmitted = [this](const QString&) { save(); },
                                                     .autofocus = true});
    field_->setObjectName(QStringLiteral("draft-rename-name"));
    column->addWidget(field_);
    if (hasFloor) {
      auto* table = new KavroButton(tableButtonLabel(core, draft_.tableLabel()), [this] { pickTable(); },
                                    KavroButtonVariant::outline);
      table->setIcon(QStringLiteral("square.grid.2x2"));
      table->setObjectName(QStringLiteral("draft-rename-table"));
      column->addWidget(table);
    }
    // The local button hides the method of the same name, so the lambda has to write this->save().
    auto* save = new KavroButton(trKey(core, QStringLiteral("common.save")), [this] { this->save(); },
                                 KavroButtonVariant::primary);
    save->setObjectName(QStringLiteral("draft-rename-save"));
    column->addWidget(save);
  }

  // A blank field closes with an empty string, which is a real answer and differs from the absent
  // value of a dismissed sheet.
  void save() { KavroSheet::close(this, name_->text().trimmed()); }
  void pickTable() { launch(runPick(), "parked order table"); }

 private:
  // Follows the same pattern as the live sheet, but for a parked draft: the picker marks the
  // draft's own table, and the callback closes the sheet without a name. A name typed before the
  // move is not passed along.
  QCoro::Task<> runPick() {
    const QPointer<DraftRenameSheet> self(this);
    const DraftView draft = draft_;
    WidgetRef& ref = ref_;
    QCoro::Task<std::optional<TablePick>> picking =
        ref_.read(tablePickerProvider)(this, ref_, TablePickerOptions{.currentTableId = draft.tableId()});
    QCoro::Task<> moving = moveParkedOrder(ref, draft, std::move(picking), [self] {
      if (self) KavroSheet::close(self);
    });
    co_await std::move(moving);
  }

  WidgetRef ref_;
  DraftView draft_;
  KavroTextController* name_;
  KavroField* field_;
};

}  // namespace

// Opens the live order's sheet and gives the pending result to nameLiveOrder, which receives the
// typed name or nothing. `ref` is used after the sheet has opened, so the caller must keep it
// alive until this task ends.
QCoro::Task<> editLiveOrderName(QWidget* context, WidgetRef& ref, CartPlace place) {
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  const CartState cart = ref.read(cartProvider(place));
  const bool hasFloor = ref.read(floorProvider).hasFloor();
  // The text buffer lives while the sheet is open.
  auto* buffer = new KavroTextController(cart.name().value_or(QString()));
  const QPointer<KavroTextController> name(buffer);
  // The builder shares ownership of the bridge, so the bridge is still there when the sheet is
  // built.
  SheetBuilder build = [core, &ref, place, buffer, hasFloor] {
    return new LiveOrderSheet(*core, ref, place, buffer, hasFloor);
  };
  QCoro::Task<std::optional<QString>> sheet = showKavroSheet<QString>(context, std::move(build), kHugSheet);
  QCoro::Task<> naming = nameLiveOrder(ref, place, std::move(sheet));
  co_await std::move(naming);
  delete buffer;
}

// ---- the folded pill and its list -----------------------------------------------------------------

// The pause glyph, the summary and a chevron in a rounded pill; a tap opens the list.
class TellerHeldStrip::Folded : public PaintedControl {
 public:
  explicit Folded(QWidget* parent) : PaintedControl(parent), text_(this) {
    setObjectName(QStringLiteral("cart-parked-fold"));
    text_.setStyle(KavroType::buttonSm());
    new TactileScale(this, true);
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  }
  void setSummary(const QString& summary) {
    // Rebuilds call this often with the same text; returning early avoids replacing the hint and
    // laying out the pill again for nothing.
    if (summary == summary_) return;
    summary_ = summary;
    text_.setText(summary);
    markAccessibleButton(this, summary, true);
    // The hint is fixed to the text it was made with, so the old one is deleted before a new one
    // is made. Otherwise hints with outdated texts would pile up on the pill.
    delete hint_;
    hint_ = new KavroHoldHint(this, summary, true, false);
    updateGeometry();
    update();
  }
  const QString& summary() const { return summary_; }
  // The text is measured against a limit of 240 and rounded up, then 72 is added for glyphs and
  // gaps. A text 100.2 wide gives 101 + 72 = 173. Painting reserves 32 before the text and 30
  // after it, so the text gets 111 there and is not clipped. Change these numbers together.
  QSize sizeHint() const override { return {int(std::ceil(text_.measure(240).size.width())) + 16 + 16 + 16 + 24, 44}; }

 protected:
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawn pill is 36 high inside a widget of 44, leaving 4 above and below that still belong
    // to the tap area.
    const QRectF pill(0, 4, width(), 36);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.surfaceSunken);
    p.drawRoundedRect(pill, 10, 10);
    paintGlyphFor(this, p, mirrorRect(this, QRectF(10, 14, 16, 16)), KavroGlyph::pause, colors.textSecondary, false);
    p.setPen(colors.text);
    // The direction is set at each paint, so the text follows a change of layout direction, as the
    // mirrored rectangles do.
    text_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = layoutDirection()});
    text_.paint(p, mirrorRect(this, QRectF(32, 4, width() - 32 - 30, 36)));
    paintGlyphFor(this, p, mirrorRect(this, QRectF(width() - 26, 14, 16, 16)), KavroGlyph::chevronDown,
                  colors.textSecondary, false);
  }

 private:
  ClippedLabel text_;
  QString summary_;
  QPointer<KavroHoldHint> hint_;
};

// One row of the list: the count chip, "#n · label · started by", highlighted when live.
class ParkedList::Row : public PaintedControl {
 public:
  Row(const HeldOrderTab& tab, int number, std::function<void()> onTap, QWidget* parent)
      : PaintedControl(parent), count_(this), text_(this), live_(tab.isCurrent) {
    // Empty parts are left out, so no separator stands alone: number 2 with label "Window" reads
    // "#2 · Window", and without a label just "#2".
    QStringList parts{QStringLiteral("#") + QString::number(number)};
    const QString label = tab.label.value_or(QString()).trimmed();
    if (!label.isEmpty()) parts << label;
    if (tab.startedBy) parts << *tab.startedBy;
    text_.setText(parts.join(QStringLiteral(" · ")));
    text_.setStyle(KavroType::title());
    count_.setText(QString::number(tab.itemCount));
    count_.setStyle(KavroType::numMd());
    new TactileScale(this, false, 0.97);
    setOnTap(std::move(onTap));
    markAccessibleButton(this, text_.text(), true, live_);
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return {280, 52}; }

 protected:
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps a 1-wide outline wholly inside the widget, where the outer half
    // of the line would otherwise be cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(live_ ? QPen(colors.accent, 1.5) : QPen(colors.hairline, 1));
    p.setBrush(live_ ? withOpacity(colors.accent, 0.10) : colors.surface);
    p.drawRoundedRect(box, 12, 12);
    // The chip grows with its number but never falls below 28: a count 9 wide needs 25 and gets
    // 28, one 20 wide gets 36.
    const qreal countWidth = std::max<qreal>(28, count_.measure(80).size.width() + 16);
    // The chip is kept unmirrored because the text position is worked out from its right edge;
    // each rectangle is mirrored only when drawn. In a row 280 wide with a 28 chip, the chip ends
    // at 40, and the text runs from 50 to 268, leaving 12 free.
    const QRectF chip(12, (height() - 24) / 2.0, countWidth, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(colors.accent, 0.16));
    p.drawRoundedRect(mirrorRect(this, chip), 12, 12);
    p.setPen(colors.accent);
    count_.setOptions({.maxLines = 1, .alignment = Qt::AlignCenter, .direction = Qt::LeftToRight});
    count_.paint(p, mirrorRect(this, chip));
    p.setPen(colors.text);
    text_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = layoutDirection()});
    text_.paint(p, mirrorRect(this, QRectF(chip.right() + 10, 0, width() - chip.right() - 22, height())));
  }

 private:
  ClippedLabel count_;
  ClippedLabel text_;
  bool live_;
};

ParkedList::ParkedList(QString title, QString renameLabel, QString discardLabel, QList<HeldOrderTab> tabs,
                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("parked-list"));
  // Numbers are taken from the tabs as received, before sorting, and looked up by id. The ids must
  // therefore be unique, or two rows would share a number.
  const QHash<QString, int> numbers = heldTabNumbers(tabs);
  rows_ = tabs;
  // Puts the rows in the order of their numbers, so the list reads #1, #2, #3 even though the live
  // tab arrives last.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const HeldOrderTab& a, const HeldOrderTab& b) {
    return numbers.value(a.id) < numbers.value(b.id);
  });
  QVBoxLayout* column = sheetColumn(this, 8);
  column->addWidget(new KavroSectionHeader(title));
  // Every action closes the sheet first, then runs.
  const auto closeThen = [this](std::function<void()> action) {
    // The sheet closes even when the action is empty. Closing first keeps a sheet opened by the
    // action from stacking on top of this list.
    return [this, action] {
      KavroSheet::close(this);
      if (action) action();
    };
  };
  for (const HeldOrderTab& tab : rows_) {
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("parked-row-") + tab.id);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new Row(tab, numbers.value(tab.id), closeThen(tab.onOpen), line), 1);
    // The tiles exist only where the tab has the action. A locked draft therefore shows just its
    // row, and the live order never gets a discard tile because tellerHeldTabs sets no such action
    // on it.
    if (tab.onRename) {
      auto* edit = new KavroGlyphTile(KavroGlyph::edit, closeThen(tab.onRename), KavroButtonSize::compact, line);
      edit->setObjectName(QStringLiteral("parked-rename-") + tab.id);
      edit->setTooltip(renameLabel);
      markAccessibleButton(edit, renameLabel, true);
      row->addWidget(edit);
    }
    if (tab.onDiscard) {
      auto* close = new KavroGlyphTile(KavroGlyph::close, closeThen(tab.onDiscard), KavroButtonSize::compact, line);
      close->setObjectName(QStringLiteral("parked-discard-") + tab.id);
      close->setTooltip(discardLabel);
      markAccessibleButton(close, discardLabel, true);
      row->addWidget(close);
    }
    column->addWidget(line);
  }
}

// ---- the strip ------------------------------------------------------------------------------------

TellerHeldStrip::TellerHeldStrip(CartPlace place, HeldChipStyle style, bool folded, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      place_(std::move(place)),
      style_(style),
      folded_(folded),
      acts_(ref_, place_, views()) {
  setObjectName(QStringLiteral("teller-held-strip"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // The strip starts without tabs and the pill hidden; from then on rebuild() shows exactly one of
  // the two.
  strip_ = new HeldOrdersStrip({}, style_, this);
  pill_ = new Folded(this);
  pill_->setOnTap([this] { openList(); });
  pill_->hide();
  row->addWidget(strip_, 1);
  row->addWidget(pill_, 0, layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
  setFixedHeight(HeldOrdersStrip::kHeight);
}

TellerHeldStrip::~TellerHeldStrip() = default;

QWidget* TellerHeldStrip::foldedPill() const { return pill_; }
QString TellerHeldStrip::foldedSummary() const { return pill_->summary(); }

// Resizing calls this at every step, so an unchanged look must return early or each step would
// rebuild the tabs.
void TellerHeldStrip::setLook(HeldChipStyle style, bool folded) {
  if (style == style_ && folded == folded_) return;
  style_ = style;
  folded_ = folded;
  ref_.rebuildNow();
}

// The rule is applied at once for the current width, then again on each resize. Passing an empty
// one stops that and keeps the look last set.
void TellerHeldStrip::setLookForWidth(LookForWidth look) {
  lookForWidth_ = std::move(look);
  if (lookForWidth_) {
    const auto [style, folded] = lookForWidth_(width());
    setLook(style, folded);
  }
}

void TellerHeldStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!lookForWidth_) return;
  const auto [style, folded] = lookForWidth_(width());
  setLook(style, folded);
}

// A rebuild before the widget has a container does nothing, so showing the strip asks for one
// again.
void TellerHeldStrip::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ref_.rebuildNow();
}

void TellerHeldStrip::rebuild() {
  // Nothing can be watched without a container. Returning before the counter means `builds_`
  // counts only rebuilds that did their work.
  if (!containerFor(this)) return;
  ++builds_;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const DraftsState parked = ref_.watch(draftsProvider);
  const CartState cart = ref_.watch(cartProvider(place_));
  // The actions are copied into tabs and into an open list, which can outlast the strip, so each
  // checks this pointer before it runs.
  const QPointer<TellerHeldStrip> self(this);
  // The first three entries are factories: tellerHeldTabs calls them per draft, and the action
  // they return keeps its own copy of that draft, so it stays valid after the list of drafts is
  // replaced.
  TellerTabActions acts{
      .open = [self](const DraftView& d) -> std::function<void()> {
        return [self, d] { if (self) launch(self->openDraft(d), "open parked order"); };
      },
      .rename = [self](const DraftView& d) -> std::function<void()> {
        return [self, d] { if (self) launch(self->renameDraft(d), "rename parked order"); };
      },
      .discard = [self](const DraftView& d) -> std::function<void()> {
        return [self, d] { if (self) launch(self->confirmDiscard(d), "discard parked order"); };
      },
      .renameLive = [self] {
        if (self) launch(editLiveOrderName(self, self->ref_, self->place_), "rename live order");
      }};
  const auto tr = [&core](const QString& key) { return trKey(*core, key); };
  tabs_ = tellerHeldTabs(parked.drafts, cart, cartTableLabel(ref_.watch(floorProvider), cart), tr, acts);
  // Only parked orders count towards folding: with none, the strip stays even when a folded look
  // is set, so the live order remains visible. With three drafts and a filled cart the pill says
  // 3, while its list has four rows.
  const bool fold = folded_ && !parked.drafts.isEmpty();
  strip_->setVisible(!fold);
  pill_->setVisible(fold);
  if (fold) {
    pill_->setSummary(replaced(trKey(*core, QStringLiteral("sell.parked_count")), QStringLiteral("{count}"),
                               QString::number(parked.drafts.size())));
  } else {
    // The strip gets no tabs while folded and may hold old ones; the rebuild that unfolds it
    // passes the current list.
    strip_->setTabs(tabs_, style_);
  }
}

void TellerHeldStrip::openList() {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const QString title = trKey(*core, QStringLiteral("sell.parked"));
  const QString rename = trKey(*core, QStringLiteral("drafts.rename"));
  const QString discard = trKey(*core, QStringLiteral("drafts.discard"));
  // The list works on a copy, so it does not change while open, even if a rebuild replaces the
  // strip's tabs.
  const QList<HeldOrderTab> tabs = tabs_;
  SheetBuilder build = [title, rename, discard, tabs] { return new ParkedList(title, rename, discard, tabs); };
  launch(showKavroSheet<bool>(this, std::move(build), kHugSheet), "parked list");
}

// The constructor calls this while members are still being initialised, so it may only build
// callbacks; each reads the strip's members when it is called, not before.
HeldStripViews TellerHeldStrip::views() {
  return HeldStripViews{
      .askName = [this](DraftView draft) { return askName(std::move(draft)); },
      .confirmDiscard = [this](DraftView draft) { return askDiscard(std::move(draft)); },
      .askManager = [this](ManagerAct act) { return askManager(this, std::move(act)); },
      .tablePage = [this]() -> std::function<QCoro::Task<>(TableId)> {
        Navigator* navigator = KavroPages::navigatorOf(this);
        // Without a navigator above the strip there is no page to push, and the caller gets an
        // empty function that it must check before calling.
        if (!navigator) return nullptr;
        // The returned function holds the navigator and the screen builder but not the strip, so
        // it still works after the sheet around the strip has closed.
        return [navigator = QPointer<Navigator>(navigator),
                screen = ref_.read(tableOrderScreenProvider)](TableId table) -> QCoro::Task<> {
          if (navigator) co_await navigator->push<bool>(KavroPages::pageRoute([screen, table] { return screen(table); }));
        };
      },
      // Opened from inside a sheet (the phone's cart): the sheet gives way to the table's screen.
      .giveWay =
          [this] {
            // Walks up from the strip to the nearest dismissible surface and closes that sheet.
            // When the strip sits directly on a screen none is found, and nothing closes.
            for (QWidget* w = this; w; w = w->parentWidget()) {
              if (dynamic_cast<DismissibleSurface*>(w)) {
                KavroSheet::close(this);
                break;
              }
            }
          }};
}

QCoro::Task<> TellerHeldStrip::openDraft(DraftView draft) { return acts_.open(std::move(draft)); }

QCoro::Task<> TellerHeldStrip::renameDraft(DraftView draft) { return acts_.rename(std::move(draft)); }

QCoro::Task<> TellerHeldStrip::confirmDiscard(DraftView draft) { return acts_.discard(std::move(draft)); }

ApprovalAsker TellerHeldStrip::askManagerFor(DraftView draft) { return acts_.askManagerFor(draft); }

// Returns the trimmed name when saved, and nothing when the sheet is dismissed or closes because
// the order was moved to a table.
QCoro::Task<std::optional<QString>> TellerHeldStrip::askName(DraftView draft) {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const bool hasFloor = ref_.read(floorProvider).hasFloor();
  // The text starts from the draft's own title, not the chip's label, so the table's name does not
  // end up in the editable name.
  auto* buffer = new KavroTextController(held::draftTitle(draft).value_or(QString()));
  SheetBuilder build = [core, draft, buffer, hasFloor] { return new DraftRenameSheet(*core, draft, buffer, hasFloor); };
  QCoro::Task<std::optional<QString>> sheet = showKavroSheet<QString>(this, std::move(build), kHugSheet);
  // Nothing after this wait touches the strip, so it does not matter if the strip is destroyed
  // while the sheet is open.
  const std::optional<QString> typed = co_await std::move(sheet);
  // The buffer outlives the sheet's closing animation by a moment.
  clock().after(kReleaseBuffer, [buffer] { delete buffer; }).detach();
  co_return typed;
}

// Only asks: the title names the order, the body gives its item count, and the answer goes back to
// the caller, which does the discarding.
QCoro::Task<bool> TellerHeldStrip::askDiscard(DraftView draft) {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const QString name = held::discardName(*core, draft);
  const QString title = replaced(trKey(*core, QStringLiteral("drafts.discard_title")), QStringLiteral("{name}"), name);
  const QString body = trCount(*core, QStringLiteral("drafts.discard_body"), draft.itemCount());
  co_return co_await showKavroConfirm(this, trKey(*core, QStringLiteral("common.cancel")),
                                      trKey(*core, QStringLiteral("drafts.discard")), title, body);
}

}  // namespace kavro
