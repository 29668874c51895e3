/*
 * Shows the floor plan in a sheet and gives back the table tapped, and wires a party's move to a
 * confirmation over a widget. showTablePickerSheet takes the opening section from the loaded plan,
 * then builds a body that follows the tickets and floor providers while it is open. Each rebuild
 * turns that state into section chips and canvas inputs, with pickerCanTap deciding which tables
 * answer. A tap closes the sheet with a pick, which reaches the caller through the awaited task.
 */
#include "feature_floor/table_picker.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/modal.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_floor/floor_canvas.h"
#include "feature_floor/floor_sections.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "records/floor_rules.h"
#include "app_core/core_access.h"
#include "state/widget_ref.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/empty_layout.h"
#include "toolkit/flow_layout.h"

namespace kavro {

namespace floor {

QCoro::Task<bool> moveParty(QWidget* context, WidgetRef& ref, TableId fromId, TableId toId) {
  // Asked before the move's first wait, while the caller's context is sure to be there.
  FloorAsk ask = [context](QString cancel, QString confirm, QString title, std::optional<QString> body) {
    return showKavroConfirm(context, std::move(cancel), std::move(confirm), std::move(title), std::move(body));
  };
  // The notifiers and the open tickets are taken from `ref` at the call, and this overload is no
  // coroutine itself, so it does not use `ref` once the task is returned.
  return moveParty(ref.notifier(orderProvider), ref.notifier(floorProvider), ref.read(ticketsProvider).openTickets,
                   std::move(ask), std::move(fromId), std::move(toId));
}

std::optional<QString> pickerFirstSection(const FloorLayoutView& layout,
                                          const std::optional<TableId>& currentTableId) {
  // A current table that is gone from the layout, or whose section id is missing or empty, falls
  // through to the first section. With sections A and B, a table in B opens B, and a table without
  // a section opens A.
  if (currentTableId)
    if (const std::optional<FloorTableStateView> current = tableById(layout.tables(), *currentTableId))
      if (current->sectionId() && !current->sectionId()->isEmpty()) return current->sectionId();
  if (layout.sections().isEmpty()) return std::nullopt;
  return layout.sections().first().id();
}

bool pickerCanTap(const FloorTableStateView& table, const TablePickerOptions& options,
                  const QList<TicketView>& tickets, WallTime now) {
  // A move has its own rule, which takes the current table as the one moved from; an empty id
  // stands in when there is none.
  if (options.forMove)
    return tableIsMoveTarget(table, options.currentTableId.value_or(TableId()), tickets, now);
  // The current table stays tappable even when its own ticket keeps it from being free, so the
  // same table can be picked again.
  if (options.currentTableId && table.id() == *options.currentTableId) return true;
  return urgencyWithTicket(table, tickets, now) == FloorUrgency::free;
}

namespace {

// A scroll area as tall as the plan it holds at its width, so the hugging sheet fits it.
class PlanScroll : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  bool hasHeightForWidth() const override { return widget() != nullptr; }
  int heightForWidth(int w) const override { return widget() ? widget()->heightForWidth(w) : 0; }
  QSize sizeHint() const override {
    const int w = std::max(width(), 320);
    return {w, heightForWidth(w)};
  }
};

// The picker's content; it follows the hub's state while the sheet is open.
class TablePickerBody : public QWidget {
 public:
  TablePickerBody(TablePickerOptions options, std::optional<QString> firstSection)
      : options_(std::move(options)), selected_(std::move(firstSection)) {
    setObjectName(QStringLiteral("tables.picker"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(12);
    title_ = new KavroClippedText(QString(), KavroType::h3(), this);
    KavroTextStyle bold = KavroType::h3();
    bold.font.setWeight(QFont::Bold);
    title_->label().setStyle(bold);
    column_->addWidget(title_);
    chips_ = new QWidget(this);
    chipFlow_ = new FlowLayout(8, 8, chips_);
    chipFlow_->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(chips_);
    canvas_ = new FloorCanvas;
    canvas_->setHeightBounded(false);
    scroll_ = new PlanScroll(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(canvas_);
    column_->addWidget(scroll_, 1);
    if (options_.allowClear) {
      auto* none =
          new KavroButton(QString(), nullptr, KavroButtonVariant::outline, KavroButtonSize::regular, this);
      none->setObjectName(QStringLiteral("tables.no_table"));
      // An empty pick, not a bare close: the caller must be able to tell "no table" from a
      // dismissed sheet.
      none->setAction([none] { KavroSheet::close(none, TablePick{}); });
      noTable_ = none;
      column_->addWidget(none);
    }
    whenPlaced(this, [this] { ref_.rebuildNow(); });
  }

  FloorCanvas* canvas() const { return canvas_; }

 private:
  void rebuild() {
    const TicketsState tickets = ref_.watch(ticketsProvider);
    const FloorState floorNow = ref_.watch(floorProvider);
    const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
    const auto text = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
    title_->setText(text("tables.pick"));
    if (noTable_) noTable_->setLabel(text("tables.no_table"));
    const FloorLayoutView layout = floorNow.floorLayout.value_or(FloorLayoutView({}, {}));
    const QList<SectionChoice> choices = sectionChoices(layout, text("tables.no_section"));
    const QString shown = shownSection(choices, selected_, layout);
    chips_->setVisible(choices.size() >= 2);
    // Chips are made again only for other choices: a chip's own tap must not delete it.
    if (choices != chipChoices_) {
      // The old chips must be gone before new ones are made: the lookup below goes by object name
      // and could otherwise find an old chip in place of its successor.
      emptyLayout(chipFlow_, Emptying::deleteNow);
      chipChoices_ = choices;
      if (choices.size() >= 2) {
        for (const SectionChoice& choice : choices) {
          auto* chip = new KavroChip(choice.name, [this, id = choice.id] {
            KavroHaptics::selection();
            selected_ = id;
            rebuild();
          });
          chip->setObjectName(QStringLiteral("tables.pick_section.") + choice.id);
          chipFlow_->addWidget(chip);
          // A child created under a parent that is already on screen starts hidden, so each new
          // chip is shown explicitly.
          chip->show();
        }
      }
    }
    // Selection and counts can change while the choices stay the same, so they are set on the
    // chips at hand. With fewer than two choices there are no chips and the lookup finds nothing.
    for (const SectionChoice& choice : choices) {
      if (auto* chip = chips_->findChild<KavroChip*>(QStringLiteral("tables.pick_section.") + choice.id)) {
        chip->setSelected(choice.id == shown);
        const int count = countIn(layout, choice.id);
        chip->setCount(count > 0 ? std::optional<int>(count) : std::nullopt);
      }
    }
    FloorCanvasInputs in;
    if (floorNow.floorLayout) {
      in.section = sectionInfoOf(layout, shown);
      in.tables = tablesIn(layout, shown);
    }
    in.tickets = tickets.openTickets;
    in.seatsWord = readPlural(*core, QStringLiteral("tables.seats"));
    in.words = TableStatusWords::of(*core);
    in.selectedId = options_.currentTableId;
    const WallTime now = clock().wallNow();
    // Captured by value, because the canvas can call this after rebuild has returned. Tickets and
    // time are those of the latest rebuild, so all tables are judged at the same moment.
    in.canTap = [options = options_, tickets = tickets.openTickets, now](const FloorTableStateView& table) {
      return pickerCanTap(table, options, tickets, now);
    };
    in.onTap = [this](const FloorTableStateView& table) {
      KavroHaptics::selection();
      KavroSheet::close(this, TablePick{table.id(), table.label()});
    };
    canvas_->setInputs(std::move(in));
    // Another section can need another height; this makes the layout ask for the scroll area's
    // size again.
    scroll_->updateGeometry();
  }

  TablePickerOptions options_;
  WidgetRef ref_{this, [this] { rebuild(); }};
  std::optional<QString> selected_;
  QVBoxLayout* column_;
  KavroClippedText* title_;
  QWidget* chips_;
  FlowLayout* chipFlow_;
  FloorCanvas* canvas_;
  PlanScroll* scroll_;
  KavroButton* noTable_ = nullptr;
  QList<SectionChoice> chipChoices_;
};

}  // namespace

}  // namespace floor

QCoro::Task<std::optional<TablePick>> showTablePickerSheet(QWidget* context, WidgetRef& ref,
                                                           TablePickerOptions options) {
  // A QCoro task starts at once, so `ref` is read before the first suspension and is not used
  // after it.
  const FloorState floorNow = ref.read(floorProvider);
  if (!floorNow.floorLayout) co_return std::nullopt;
  const std::optional<QString> first = floor::pickerFirstSection(*floorNow.floorLayout, options.currentTableId);
  SheetBuilder body = [options, first] { return new floor::TablePickerBody(options, first); };
  QCoro::Task<std::optional<TablePick>> sheet = showKavroSheet<TablePick>(
      context, std::move(body), SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
  co_return co_await std::move(sheet);
}

}  // namespace kavro
