/*
 * Builds the floor page and joins it to its controller. The constructor makes the widgets once;
 * each later change of watched state, language, width or minute runs rebuild, which has the
 * controller derive the floor and then writes header, chip strip, body and panel from that one
 * result. Taps go to the controller, which returns to the page through the functions from views to
 * show sheets, pages and confirmations, and asks for a new build through its callback. The
 * providers are first read once the page is placed in the widget tree, so nothing may build before
 * then.
 */
#include "feature_floor/floor_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "app_core/core_access.h"
#include "app_core/language.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/modal.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "design_system/segmented.h"
#include "design_system/states.h"
#include "design_system/tab_stack.h"
#include "design_system/tokens/kavro_controls.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_floor/bill_screen.h"
#include "feature_floor/floor_canvas.h"
#include "feature_floor/floor_detail_sheet.h"
#include "feature_floor/floor_guest_sheets.h"
#include "feature_floor/floor_list_view.h"
#include "feature_floor/floor_status_chip.h"
#include "feature_floor/table_history_sheet.h"
#include "feature_floor/table_inspector.h"
#include "feature_floor/table_picker.h"
#include "feature_floor/waiter_void_sheet.h"
#include "order_hub/tickets_state.h"
#include "records/floor_words.h"
#include "feature_order/sell_screen.h"
#include "feature_order/table_clear_prompt.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "records/floor_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/cross_fade_switcher.h"
#include "toolkit/empty_layout.h"
#include "toolkit/text_painter.h"

namespace kavro::floor {

namespace {

constexpr Millis kRepaintPeriod{60'000};
constexpr Millis kSectionFade{300};
constexpr Millis kPanelFade{220};
const QString kDot = QStringLiteral(" · ");

// The pages and the charge the flows open, as coroutines of their own: each keeps what it needs past
// its waits, whatever became of the page meanwhile.
QCoro::Task<bool> openBillPage(QWidget* context, TicketId ticketId, bool canCharge) {
  QCoro::Task<std::optional<BillExit>> page = KavroPages::push<BillExit>(
      context, [ticketId, canCharge] { return new BillScreen(ticketId, canCharge); });
  const std::optional<BillExit> exit = co_await std::move(page);
  // A page closed without a result gives an empty optional, which compares unequal, so the answer
  // is then false, as for any exit other than tableActions.
  co_return exit == BillExit::tableActions;
}

QCoro::Task<> openTablePage(QWidget* context, TableId tableId) {
  QCoro::Task<std::optional<bool>> page =
      KavroPages::push<bool>(context, [tableId] { return new TableOrderScreen(tableId); });
  co_await std::move(page);
}

}  // namespace

// The controller takes ref_, so ref_ has to be initialised first. views runs here before any
// widget exists, which works because it only stores functions and calls none of them.
FloorScreen::FloorScreen(bool teller, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      controller_(std::make_unique<FloorController>(ref_, teller, views(), [this] { rebuild(); })) {
  setObjectName(QStringLiteral("floor-screen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);

  actions_ = new QWidget;
  auto* actionRow = new QHBoxLayout(actions_);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(8);
  // The chips start without words or counts; rebuildHeader and fitHeaderChips supply both at every
  // build.
  arrivalsChip_ = new KavroChip(QString(), [this] { launch(controller_->pickArrivalFor(std::nullopt), "arrivals"); });
  arrivalsChip_->setObjectName(QStringLiteral("floor.arrivals"));
  arrivalsChip_->setGlyph(KavroGlyph::calendar);
  waitlistChip_ = new KavroChip(QString(), [this] { launch(controller_->openWaitlist(), "waitlist"); });
  waitlistChip_->setObjectName(QStringLiteral("floor.waitlist"));
  waitlistChip_->setGlyph(KavroGlyph::clock);
  // Stays empty until rebuildHeader moves the one view switch into it. The fixed width keeps the
  // header from changing size with the switch's words.
  switchBox_ = new QWidget;
  switchBox_->setFixedWidth(200);
  new QVBoxLayout(switchBox_);
  switchBox_->layout()->setContentsMargins(0, 0, 0, 0);
  actionRow->addWidget(arrivalsChip_);
  actionRow->addWidget(waitlistChip_);
  actionRow->addWidget(switchBox_);

  headerBottom_ = new QWidget;
  auto* bottom = new QVBoxLayout(headerBottom_);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(12);
  // On a phone whose title row cannot hold them with their words, the arrivals and waitlist chips
  // stand in a row of their own under the title.
  phoneChipsBox_ = new QWidget;
  auto* chipRow = new QHBoxLayout(phoneChipsBox_);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(8);
  // fitHeaderChips inserts the chips at places 0 and 1, ahead of this stretch, which keeps them at
  // the row's leading edge.
  chipRow->addStretch(1);
  phoneChipsBox_->hide();
  bottom->addWidget(phoneChipsBox_);
  phoneSwitchBox_ = new QWidget;
  new QVBoxLayout(phoneSwitchBox_);
  phoneSwitchBox_->layout()->setContentsMargins(0, 0, 0, 0);
  bottom->addWidget(phoneSwitchBox_);
  strip_ = new QScrollArea;
  auto* stripScroll = static_cast<QScrollArea*>(strip_);
  stripScroll->setFrameShape(QFrame::NoFrame);
  stripScroll->setFixedHeight(44);
  stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripScroll->setWidgetResizable(true);
  stripScroll->viewport()->setAutoFillBackground(false);
  stripRow_ = new QWidget;
  auto* chips = new QHBoxLayout(stripRow_);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(0);
  stripScroll->setWidget(stripRow_);
  bottom->addWidget(strip_);

  body_ = new FloorPageBody;
  // These words may still be bare keys, because w returns the key while no container is found.
  // rebuildBody writes them again at every build, which also brings them into a new language.
  noLayout_ =
      new EmptyState({.icon = QStringLiteral("square.grid.2x2"),
                      .title = w(QStringLiteral("floor.no_layout_title")),
                      .message = w(QStringLiteral("floor.no_layout_desc")),
                      .actionLabel = w(QStringLiteral("chrome.sync_data")),
                      .onAction = [this] { controller_->sync(); }},
                     body_->main);
  noLayout_->setObjectName(QStringLiteral("floor.no_layout"));
  emptySection_ = new EmptyState({.icon = QStringLiteral("square.grid.2x2"),
                                  .title = w(QStringLiteral("floor.empty_section")),
                                  .message = w(QStringLiteral("floor.empty_section_desc"))},
                                 body_->main);
  emptySection_->setObjectName(QStringLiteral("floor.empty_section"));
  banner_ = new NoticeBanner(QString(), ChipTone::accent, body_->main);
  banner_->setObjectName(QStringLiteral("floor.move_banner"));
  banner_->setIcon(QStringLiteral("arrow.triangle.2.circlepath"));
  banner_->setAction([this] { controller_->cancelMove(); });
  list_ = new FloorListView(body_->main);
  canvas_ = new FloorCanvas(body_->main);
  // The column holds every state of the body at once. rebuildBody shows exactly one of the last
  // four, chosen by whether there are tables, whether any is shown and which view is on, with the
  // banner above it during a move.
  body_->mainColumn->addWidget(banner_);
  body_->mainColumn->addWidget(noLayout_, 1);
  body_->mainColumn->addWidget(emptySection_, 1);
  body_->mainColumn->addWidget(list_, 1);
  body_->mainColumn->addWidget(canvas_, 1);
  panel_ = new FloorPanelSurface(body_);
  worklist_ = new FloorWorklist(panel_);
  detail_ = new FloorTableDetail(panel_);
  panel_->layout()->addWidget(worklist_);
  panel_->layout()->addWidget(detail_);
  body_->setPanel(panel_);

  // The blank title holds the header's place until rebuildHeader sets the real one.
  page_ = new KavroPageScaffold(body_, {.contentWidth = KavroContentWidth::full,
                                        .title = QStringLiteral(" "),
                                        .actions = {actions_},
                                        .headerBottom = headerBottom_});
  column->addWidget(page_);

  whenPlaced(this, [this] {
    // The ticks and the minute repaint go on while another page of the tab covers the floor.
    controller_->followTicks();
    listenForTableClear(this, ref_);
    // Occupied times grow without any change of state, so the page also builds by the clock. A
    // table seated 44 minutes ago joins the worklist at a repaint once its 45 minutes are reached.
    repaint_ = clock().every(kRepaintPeriod, [this] { rebuild(); });
    ref_.rebuildNow();
    // The controller starts one frame after the first build, so the page can be drawn before that
    // work begins. The page may be gone by then, so the alive mark is checked before anything of
    // it is touched.
    clock().postFrame([this, alive = ref_.alive()] {
      if (alive) launch(controller_->start(), "floor start");
    });
  });
}

FloorScreen::~FloorScreen() = default;

// Gives the controller its ways to ask the user something or open a page, so it needs no widget
// itself. The functions read controller_ when called and not when made: at this point in the
// constructor it is not set yet.
FloorViews FloorScreen::views() {
  FloorViews v;
  v.tablet = [this] { return tablet(); };
  v.confirm = [this](QString cancel, QString confirm, QString title, std::optional<QString> body) {
    return showKavroConfirm(this, std::move(cancel), std::move(confirm), std::move(title), std::move(body));
  };
  v.inspect = [this](TableId tableId, bool walkIn) {
    return showFloorDetailSheet(this, std::move(tableId), walkIn, controller_->teller());
  };
  v.pickArrival = [this](std::optional<QString> subtitle, std::function<void(QString)> noShow) {
    return showArrivalsSheet(this, ref_.read(bridgeProvider), std::move(subtitle), std::move(noShow));
  };
  v.pickWaiting = [this](std::function<void(QString)> cancel) {
    return showWaitlistSheet(this, ref_.read(bridgeProvider), std::move(cancel));
  };
  v.pickTable = [this](TablePickerOptions options) { return showTablePickerSheet(this, ref_, std::move(options)); };
  v.charge = [this](TicketView ticket, QString label, std::function<void()> onDone) {
    return showBillCharge(this, std::move(ticket), std::move(label), std::move(onDone));
  };
  v.openBill = [this](TicketId ticketId) { return openBillPage(this, std::move(ticketId), controller_->teller()); };
  v.askVoid = [this](TicketView ticket) { return showWaiterVoidSheet(this, std::move(ticket), std::nullopt); };
  v.openTable = [this](TableId tableId) { return openTablePage(this, std::move(tableId)); };
  v.history = [this](QString label, TableId tableId) {
    return showTableHistory(this, std::move(label), std::move(tableId));
  };
  return v;
}

KavroSegmentedBase* FloorScreen::viewSwitch() const {
  return viewSwitch_;
}

// Without a container there is no bridge to read, so the key itself comes back. That lets the
// constructor use this before the page is placed.
QString FloorScreen::w(const QString& key) {
  if (!containerFor(this)) return key;
  return trKey(*ref_.read(bridgeProvider), key);
}

bool FloorScreen::tablet() const {
  return layoutOf(this) == KavroLayout::tablet;
}

void FloorScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Qt can send a resize before the page is wired, when the providers cannot be read yet; the
  // first rebuild sets the flag. From then on a new width may change the layout between phone and
  // tablet, or move the chips to another row.
  if (wired_) rebuild();
}

// The order matters: derive must come before the three parts below, as they all read its result
// through derived.
void FloorScreen::rebuild() {
  ++builds_;
  wired_ = true;
  const OrderState state = ref_.watch(orderProvider);
  const TicketsState tickets = ref_.watch(ticketsProvider);
  const FloorState floorNow = ref_.watch(floorProvider);
  // Every word here is read at the build: a new language builds again.
  ref_.watch(localeProvider);
  // The time is read once and handed to every part, so the list, the plan and the panel cannot
  // disagree about a table that crosses a time limit during the build.
  const WallTime now = clock().wallNow();
  controller_->derive(tickets, floorNow, w(QStringLiteral("tables.no_section")), now);
  rebuildHeader(floorNow);
  rebuildChips();
  rebuildBody(state, tickets, floorNow, now);
}

void FloorScreen::rebuildHeader(const FloorState& state) {
  const FloorDerived& derived = controller_->derived();
  if (page_->header()) page_->header()->setTitle(w(QStringLiteral("floor.title")));
  arrivalsChip_->setCount(int(state.arrivals.size()));
  arrivalsChip_->setVisible(!state.arrivals.isEmpty());
  waitlistChip_->setCount(int(state.transferQueue.size()));
  waitlistChip_->setVisible(!state.transferQueue.isEmpty());
  // Runs after the counts and visibility are set, because it measures the chips that are not
  // hidden, counts included.
  fitHeaderChips();

  // One view switch, moved between the header (tablet) and the header's bottom (phone).
  if (!viewSwitch_) {
    // Made without items; the word check below fills them in during this same build. Later builds
    // reuse this switch, wherever it stands.
    viewSwitch_ = new KavroSegmented<FloorView>(
        {}, *controller_->view(), [this](const FloorView& v) { controller_->showView(v); },
        KavroSegmentStyle::buttons, false);
    viewSwitch_->setObjectName(QStringLiteral("floor.view"));
  }
  KavroSegmented<FloorView>* viewSwitch = viewSwitch_;
  // New slots only for new words: a slot's own tap ends here through the rebuild.
  const QStringList words{w(QStringLiteral("tables.view_plan")), w(QStringLiteral("tables.view_list"))};
  if (words != viewWords_) {
    viewWords_ = words;
    viewSwitch->setItems({{FloorView::plan, words[0], QStringLiteral("floor.view.plan"), QString()},
                          {FloorView::list, words[1], QStringLiteral("floor.view.list"), QString()}});
  }
  viewSwitch->setValue(*controller_->view());
  // The new parent is compared first, so the switch is moved only when the layout changes between
  // tablet and phone.
  QWidget* home = tablet() ? switchBox_ : phoneSwitchBox_;
  if (viewSwitch->parentWidget() != home) {
    viewSwitch->setParent(home);
    home->layout()->addWidget(viewSwitch);
  }
  // Changing its parent hides a widget in Qt, so the switch must be shown again after a move.
  viewSwitch->show();
  switchBox_->setVisible(tablet() && derived.hasTables);
  phoneSwitchBox_->setVisible(!tablet() && derived.hasTables);
  strip_->setVisible(derived.hasTables);
}

// A narrow phone keeps the whole title and the chips their words: when title and chips do not fit in
// one line, the chips go to a row of their own under it.
void FloorScreen::fitHeaderChips() {
  const QString arrivals = w(QStringLiteral("tables.arrivals"));
  const QString waitlist = w(QStringLiteral("tables.waitlist"));
  // The words go in before any measuring, since the width each chip asks for depends on them.
  arrivalsChip_->setLabel(arrivals);
  waitlistChip_->setLabel(waitlist);
  // The count is read with the word.
  for (auto [chip, word] : {std::pair{arrivalsChip_, arrivals}, std::pair{waitlistChip_, waitlist}})
    chip->setAccessibleName(chip->count() ? word + QStringLiteral(", ") + QString::number(*chip->count()) : word);
  bool inTitleRow = true;
  if (!tablet()) {
    // The header's title row: the page less its gutters (the content frame keeps them), less a back
    // tile; the title, then each chip after a gap of 8.
    const qreal title = TextPainter::measure(w(QStringLiteral("floor.title")), KavroType::h1(), 1e6).size.width();
    // Each chip that is not hidden adds its own width and the gap before it. A title 120 wide and
    // two chips of 100 with gaps of 8 need 120 + 108 + 108 = 336, which is held against the room
    // below.
    int chips = 0;
    // isHidden tells only whether the chip itself was hidden. isVisible would also be false while
    // the page or a parent is not on screen, and the chips would then count for nothing.
    for (KavroChip* chip : {arrivalsChip_, waitlistChip_})
      if (!chip->isHidden()) chips += chip->sizeHint().width() + kHeaderSpec.actionGap;
    const KavroHeader* header = page_->header();
    const int back = header && header->hasBackTile() ? kHeaderSpec.backBox + kHeaderSpec.backGap : 0;
    const int room = width() - 2 * int(gutter(layoutOf(this))) - back;
    inTitleRow = title + chips <= room + TextPainter::kCutAllowance;
  }
  auto* row = static_cast<QHBoxLayout*>((inTitleRow ? actions_ : phoneChipsBox_)->layout());
  bool any = false;
  for (int i = 0; KavroChip* chip : {arrivalsChip_, waitlistChip_}) {
    // Read before the move, because a change of parent also hides the chip, and set again after
    // it.
    const bool shown = !chip->isHidden();
    any = any || shown;
    // A chip already in its place is left alone, so an ordinary build moves nothing. A chip
    // standing in the other row gives -1 here and is moved; in the title row both go ahead of the
    // switch box.
    if (row->indexOf(chip) != i) {
      if (QLayout* from = chip->parentWidget() ? chip->parentWidget()->layout() : nullptr; from && from != row)
        from->removeWidget(chip);
      row->insertWidget(i, chip);
    }
    chip->setVisible(shown);
    ++i;
  }
  // The row is hidden when it has no chip to show as well, so no empty line is left under the
  // title.
  phoneChipsBox_->setVisible(!inTitleRow && any);
}

void FloorScreen::rebuildChips() {
  const FloorDerived& derived = controller_->derived();
  QList<FloorUrgency> statuses;
  // A status without tables gets no chip. One that falls to zero or comes up from it therefore
  // changes this list, and the strip is made again below.
  for (const FloorUrgency u : floorStatusOrder())
    if (derived.counts.value(u) > 0) statuses << u;
  auto* row = static_cast<QHBoxLayout*>(stripRow_->layout());
  // The same chips take new counts and selections in place (a selection fades instead of starting
  // over); other chips are made again, a tapped one deleted only after its handler returned. Another
  // language makes them again too: their words, faces and widths are the new language's.
  const QString language = ref_.read(localeProvider).code;
  if (statuses == stripStatuses_ && derived.choices == stripChoices_ && language == stripLanguage_) {
    // With fewer than two sections no section chips were made, so the lookup finds none and the
    // loop does nothing.
    for (const SectionChoice& choice : derived.choices)
      if (auto* chip = stripRow_->findChild<KavroChip*>(QStringLiteral("floor.section.") + choice.id)) {
        chip->setSelected(choice.id == derived.active);
        const int count = derived.sectionCounts.value(choice.id);
        // A section without a count shows its name alone, not a zero, just as when the chip is
        // made below.
        chip->setCount(count > 0 ? std::optional<int>(count) : std::nullopt);
      }
    for (const FloorUrgency u : statuses)
      if (auto* chip = stripRow_->findChild<FloorStatusChip*>(QStringLiteral("floor.status.") + floorStatusName(u)))
        chip->setState(derived.counts.value(u), derived.filter == u);
    return;
  }
  // Kept as the key of what is about to be built. All three are compared at the next build, so
  // anything else that changes how chips are made has to join them.
  stripStatuses_ = statuses;
  stripChoices_ = derived.choices;
  stripLanguage_ = language;
  emptyLayout(row, Emptying::deleteLater);
  // A single section leaves nothing to choose, so its chip is left out.
  const bool sections = derived.choices.size() >= 2;
  if (sections) {
    for (const SectionChoice& choice : derived.choices) {
      auto* chip = new KavroChip(choice.name, [this, id = choice.id] { controller_->chooseSection(id); });
      chip->setObjectName(QStringLiteral("floor.section.") + choice.id);
      chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // the strip scrolls rather than squeezes
      chip->setSelected(choice.id == derived.active);
      const int count = derived.sectionCounts.value(choice.id);
      if (count > 0) chip->setCount(count);
      row->addWidget(chip);
      row->addSpacing(8);
    }
  }
  // The divider parts sections from statuses and is needed only when both are there.
  if (sections && !statuses.isEmpty()) {
    auto* divider = new QWidget;
    divider->setObjectName(QStringLiteral("floor.chip_divider"));
    divider->setFixedSize(1, 24);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, KavroColors::of(this).line);
    divider->setPalette(palette);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addSpacing(8);
  }
  for (const FloorUrgency u : statuses) {
    const bool on = derived.filter == u;
    auto* chip = new FloorStatusChip(u, w(floorStatusKey(u)), derived.counts.value(u), on,
                                     [this, u] { controller_->toggleUrgency(u); });
    row->addWidget(chip);
    row->addSpacing(8);
  }
  // Takes the width left over when the chips are narrower than the strip, so they stay together at
  // its leading edge.
  row->addStretch(1);
}

// Decides first which part of the body is visible, then fills only the view in use, then the
// tablet's panel, and places everything last, once visibility and margins are final.
void FloorScreen::rebuildBody(const OrderState& state, const TicketsState& tickets, const FloorState& floorNow,
                              WallTime now) {
  const FloorDerived& derived = controller_->derived();
  const std::optional<TableId>& movingFrom = controller_->movingFrom();
  const bool hasTables = derived.hasTables;
  noLayout_->setVisible(!hasTables);
  noLayout_->title()->setText(w(QStringLiteral("floor.no_layout_title")));
  noLayout_->message()->setText(w(QStringLiteral("floor.no_layout_desc")));
  if (auto* sync = qobject_cast<KavroButton*>(noLayout_->actionButton()))
    sync->setLabel(w(QStringLiteral("chrome.sync_data")));
  emptySection_->title()->setText(w(QStringLiteral("floor.empty_section")));
  emptySection_->message()->setText(w(QStringLiteral("floor.empty_section_desc")));
  const QString locale = ref_.read(bridgeProvider)->locale();
  // The table being moved may no longer be in the floor state. The banner then shows the
  // instruction alone, and the move can still be cancelled from it.
  const std::optional<FloorTableStateView> moving = movingFrom ? floorTableIn(floorNow, *movingFrom) : std::nullopt;
  banner_->setVisible(hasTables && movingFrom.has_value());
  if (movingFrom) {
    const QString pick = w(QStringLiteral("tables.swap_pick"));
    banner_->setText(moving ? moving->label() + kDot + pick : pick);
  }
  // There are tables on the floor, but none of them is among those now shown.
  const bool empty = hasTables && derived.shown.isEmpty();
  emptySection_->setVisible(empty);
  const bool listView = *controller_->view() == FloorView::list;
  // On a phone no table is marked as selected, since the side panel that would show it exists only
  // on a tablet.
  const std::optional<TableId> selected = tablet() ? controller_->selectedTable() : std::nullopt;
  // Another section cross-fades on the plan.
  const bool planShown = hasTables && !empty && !listView;
  // The snapshot has to be taken while the canvas still holds the old section, so this comes
  // before setInputs. Leaving the plan clears shownSection_, so coming back from the list does not
  // fade even if the section changed meanwhile.
  if (planShown && shownSection_ && *shownSection_ != derived.active) fadeFromSnapshot(canvas_, kSectionFade);
  shownSection_ = planShown ? std::optional(derived.active) : std::nullopt;
  list_->setVisible(hasTables && !empty && listView);
  canvas_->setVisible(planShown);
  const auto onTap = [this](const FloorTableStateView& table) { launch(controller_->onTable(table), "table tap"); };
  if (hasTables && !empty && listView) {
    FloorListInputs in;
    // In the list the status filter leaves out the rows that do not match. On the plan every shown
    // table stays, and the filter narrows canTap instead.
    for (const FloorRow& row : derived.rows)
      if (!derived.filter || row.urgency == *derived.filter) in.rows << row;
    in.now = now;
    in.currency = state.currency;
    in.locale = locale;
    in.words = FloorListWords::of(*ref_.read(bridgeProvider));
    in.canCharge = controller_->teller();
    in.onTap = onTap;
    in.onAction = [this](FloorAction action, const FloorTableStateView& table) {
      launch(controller_->perform(action, table), "floor action");
    };
    in.moveSourceId = movingFrom;
    in.selectedId = selected;
    list_->setInputs(std::move(in));
  } else if (hasTables && !empty) {
    FloorCanvasInputs in;
    in.section = derived.activeInfo;
    in.tables = derived.shown;
    in.tickets = tickets.openTickets;
    in.seatsWord = readPlural(*ref_.read(bridgeProvider), QStringLiteral("tables.seats"));
    in.words = TableStatusWords::of(*ref_.read(bridgeProvider));
    in.onTap = onTap;
    // A blocked tap goes the same way as an ordinary one, leaving it to the controller what it
    // means at that moment.
    in.onBlockedTap = onTap;
    // A move goes before the status filter: while one is on, a table counts by whether it can take
    // the party, whatever its status. The table the move starts from is accepted too.
    if (movingFrom) {
      // The canvas keeps this test after the build ends, so the tickets and the time are copied
      // into it. It answers as of this build until the next one replaces it.
      in.canTap = [from = *movingFrom, tickets = tickets.openTickets, now](const FloorTableStateView& t) {
        return t.id() == from || tableIsMoveTarget(t, from, tickets, now);
      };
    } else if (derived.filter) {
      in.canTap = [filter = *derived.filter, tickets = tickets.openTickets,
                   now](const FloorTableStateView& t) {
        return urgencyOf(t, liveTicketOf(t.id(), tickets), now) == filter;
      };
    }
    in.selectedId = selected;
    in.moveFromId = movingFrom;
    in.interactive = true;
    in.fitLabel = w(QStringLiteral("floor.fit_room"));
    canvas_->setInputs(std::move(in));
  }

  const bool withPanel = tablet() && hasTables;
  // Forgetting the key makes the panel's next showing a first one, without a fade from what it
  // held before it was hidden.
  if (!withPanel) panelKey_.reset();
  panel_->setVisible(withPanel);
  if (withPanel) {
    // A selected table that has left the floor state gives none, and the panel falls back to the
    // worklist.
    const std::optional<FloorTableStateView> table =
        controller_->selectedTable() ? floorTableIn(floorNow, *controller_->selectedTable()) : std::nullopt;
    // The worklist and each table's inspector cross-fade into one another.
    const QString panelKey = table ? table->id().wire() : QString();
    // Taken before the visibility changes below, so the snapshot shows the old content. Going from
    // the worklist to a table, or from one table to another, changes the key and fades; a new
    // build of the same table does not.
    if (panelKey_ && *panelKey_ != panelKey) fadeFromSnapshot(panel_, kPanelFade);
    panelKey_ = panelKey;
    worklist_->setVisible(!table);
    detail_->setVisible(table.has_value());
    if (table) {
      fillFloorDetail(
          *detail_, ref_.read(bridgeProvider), state, tickets, floorNow, *table, controller_->walkInTable() == table->id(),
          controller_->teller(), now,
          [this, table = *table](FloorAction action, std::optional<int> covers, bool takeOrder) {
            launch(controller_->perform(action, table, covers, takeOrder), "inspector action");
          },
          [this] { controller_->closeTable(); });
    } else {
      FloorWorklistInputs in;
      // Takes the derived rows without the status filter, so choosing a status for the list or
      // plan does not hide work that is waiting elsewhere in these rows.
      in.rows = needsAttention(derived.rows, now);
      in.now = now;
      in.currency = state.currency;
      in.locale = locale;
      in.tr = [this](const QString& key) { return w(key); };
      in.canCharge = controller_->teller();
      // Opening from the worklist selects the table directly, without passing through onTable as a
      // tap on the list or plan does.
      in.onOpen = [this](const FloorTableStateView& t) { controller_->selectTable(t.id()); };
      in.onAction = [this](FloorAction action, const FloorTableStateView& table) {
        launch(controller_->perform(action, table), "worklist action");
      };
      worklist_->setInputs(std::move(in));
    }
  }
  const int g = int(gutter(layoutOf(this)));
  // The margins come first because place reads the space inside them. place is called by hand
  // because showing or hiding the panel does not resize the body, so no resize event would do it.
  body_->setContentsMargins(g, 0, g, g);
  body_->place();
}

}  // namespace kavro::floor
