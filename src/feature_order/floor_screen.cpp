/*
 * Runs the floor page, which shows one section's tables as a plan or a list, with a panel beside
 * or below them on a tablet. rebuild is the one path from the hub's state to the widgets:
 * deriveFloor works out the section, rows and counts, then header, chips and body are filled from
 * them. Taps change a field and rebuild, or start a flow. Actions from the list, the panel and the
 * phone sheet meet in perform. Flows that go on after a wait first check that the page or the hub
 * still lives.
 */
#include "feature_order/floor_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "app_core/core_access.h"
#include "app_core/locale_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/format.h"
#include "design_system/modal.h"
#include "design_system/page.h"
#include "design_system/tokens/kavro_controls.h"
#include "design_system/responsive.h"
#include "design_system/segmented.h"
#include "design_system/sheet.h"
#include "design_system/states.h"
#include "design_system/tab_stack.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_checkout/after_charge.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_order/floor_words.h"
#include "feature_order/bill_screen.h"
#include "feature_order/floor_canvas.h"
#include "feature_order/floor_list_view.h"
#include "order_hub/order_providers.h"
#include "feature_order/sell_screen.h"
#include "feature_order/table_clear_prompt.h"
#include "feature_order/table_inspector.h"
#include "feature_order/table_history_sheet.h"
#include "feature_order/table_picker.h"
#include "feature_order/waiter_void_sheet.h"
#include "feature_settings/printer_sheet.h"
#include "records/floor_rules.h"
#include "state/wiring.h"
#include "toolkit/animation_controller.h"
#include "toolkit/async.h"
#include "toolkit/cross_fade_switcher.h"
#include "toolkit/curves.h"
#include "toolkit/lerp.h"
#include "design_system/tokens/motion.h"
#include "toolkit/painted_control.h"
#include "toolkit/text_painter.h"

namespace kavro::floor {

namespace {

// Seated times and urgencies depend on the clock as well as on the hub's state, so the page is
// rebuilt once a minute even when nothing in the hub changes.
constexpr Millis kRepaintPeriod{60'000};
constexpr Millis kSectionFade{300};
constexpr Millis kPanelFade{220};
const QString kDot = QStringLiteral(" · ");
// The status chips in their order: each urgency's word and the name its chip is found by.
struct UrgencyRow {
  FloorUrgency urgency;
  const char* key;
  const char* name;
};
constexpr UrgencyRow kUrgencies[] = {
    {FloorUrgency::needsClearing, "tables.needs_clearing", "needsClearing"},
    {FloorUrgency::foodReady, "bill.ready", "foodReady"},
    {FloorUrgency::seated, "tables.seated", "seated"},
    {FloorUrgency::reserved, "tables.reserved", "reserved"},
    {FloorUrgency::free, "tables.free", "free"},
};

// An urgency missing from the table falls back to its first entry and would show up as
// needsClearing, so a new urgency needs its own entry.
const UrgencyRow& urgencyRow(FloorUrgency urgency) {
  for (const UrgencyRow& row : kUrgencies)
    if (row.urgency == urgency) return row;
  return kUrgencies[0];
}

QString urgencyName(FloorUrgency urgency) {
  return QLatin1String(urgencyRow(urgency).name);
}

// An urgency chip: the glyph and count in the tone's colour, the word between; selected it takes the
// tone's soft fill and a thicker border in the tone.
class StatusChip : public PaintedControl {
 public:
  StatusChip(FloorUrgency urgency, QString word, int count, bool selected, std::function<void()> onTap,
             QWidget* parent = nullptr)
      : PaintedControl(parent),
        urgency_(urgency),
        word_(std::move(word)),
        count_(count),
        selected_(selected) {
    setObjectName(QStringLiteral("floor.status.") + urgencyName(urgency));
    setOnTap(std::move(onTap));
    setPressedScale(0.97);
    setAccessibleName(word_ + QStringLiteral(", ") + QString::number(count_));
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The fill and border fade over 220 ms, at once under reduced motion (the controller's scope).
    selection_->setMotionScope(this);
    // The starting value is set rather than animated, so a chip made already selected appears
    // selected without a fade.
    selection_->setValue(selected ? 1.0 : 0.0);
    connect(selection_.get(), &AnimationController::valueChanged, this, [this] { update(); });
  }
  double selection() const { return selection_->value(); }
  bool isSelected() const { return selected_; }
  int count() const { return count_; }
  void setState(int count, bool selected) {
    // Rebuilds call this on every pass. Leaving early when nothing changed spares a repaint and
    // leaves a running fade alone.
    if (count == count_ && selected == selected_) return;
    count_ = count;
    // A fade starts only when the selection flips; a new count alone just changes the number.
    if (selected != selected_) {
      if (selected)
        selection_->animateTo(1.0, Millis{MotionSpec::standard.count()}, curves::easeOut());
      else
        selection_->animateBack(0.0, Millis{MotionSpec::standard.count()}, curves::easeOut());
    }
    selected_ = selected;
    setAccessibleName(word_ + QStringLiteral(", ") + QString::number(count_));
    // The count is part of the width, so the layout has to ask for the size again, as when 9
    // becomes 10.
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    const qreal word = TextPainter::measure(word_, KavroType::label(), 1e6).size.width();
    const qreal num = TextPainter::measure(QString::number(count_), KavroType::num(), 1e6).size.width();
    // Padding 14, glyph 16, gap 8, word, gap 8, number, padding 14. A word of 50 and a number of 9
    // give 119. paintContent steps through the same distances, so the two must change together.
    return {int(std::ceil(14 + 16 + 8 + word + 8 + num + 14)), 44};
  }

 protected:
  void paintContent(QPainter& p) override {
    p.setRenderHint(QPainter::Antialiasing);
    const KavroColors& c = KavroColors::of(this);
    const KavroTone tone = groupTone(urgency_);
    const ToneColors colors = toneColors(tone, c);
    const QColor ink = tone == KavroTone::neutral ? c.textSecondary : colors.foreground;
    const double t = selection_->value();
    const qreal border = 1 + 0.5 * t;
    // The border grows from 1 to 1.5 with the selection. A pen paints half its width on either
    // side of the path, so the box is inset by half the border to keep the stroke inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(path, lerp(c.surface, colors.fill, t));
    p.setPen(QPen(lerp(c.line, ink, t), border));
    p.drawPath(path);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions are counted from the leading edge and mirrored for right-to-left: in a chip 119
    // wide the glyph at 14 with width 16 lands at 119 - 14 - 16 = 89.
    const auto place = [&](qreal x, qreal w) { return rtl ? width() - x - w : x; };
    qreal x = 14;
    paintGlyphFor(this, p, QRectF(place(x, 16), 14, 16, 16), groupGlyph(urgency_), ink, false);
    x += 16 + 8;
    const qreal wordWidth = TextPainter::measure(word_, KavroType::label(), 1e6).size.width();
    p.setPen(c.text);
    TextOptions o;
    o.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    TextPainter::paint(p, QRectF(place(x, wordWidth), 0, wordWidth + 1, height()), word_, KavroType::label(),
                       o);
    x += wordWidth + 8;
    const QString num = QString::number(count_);
    const qreal numWidth = TextPainter::measure(num, KavroType::num(), 1e6).size.width();
    p.setPen(ink);
    // The number stays left-to-right in every layout; only its place is mirrored.
    o.direction = Qt::LeftToRight;
    TextPainter::paint(p, QRectF(place(x, numWidth), 0, numWidth + 1, height()), num, KavroType::num(), o);
  }

 private:
  FloorUrgency urgency_;
  QString word_;
  int count_;
  bool selected_;
  std::unique_ptr<AnimationController> selection_ = std::make_unique<AnimationController>(
      AnimationController::Config{Millis{MotionSpec::standard.count()}});
};

// A sheet's list: the empty text, or a flush card of one row per item with hairlines between them.
template <class T, class MakeRow>
QWidget* rowsOrEmpty(const QList<T>& items, const QString& emptyText, MakeRow makeRow) {
  // makeRow is called before this returns and is not kept, so a caller may pass a lambda that
  // captures by reference.
  if (items.isEmpty()) return new KavroRoleText(emptyText, KavroType::body(), &KavroColors::textSecondary, 3);
  auto* card = new KavroCard;
  card->setFlush(true);
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (i > 0) card->addChild(new KavroHairline);
    card->addChild(makeRow(items[i]));
  }
  return card;
}

// The body of the page's simple sheets: a title, a subtitle and the content at full width.
QWidget* stateSheet(const QString& title, const std::optional<QString>& subtitle, QWidget* content) {
  // The scroll area comes back without a parent. Whoever places it takes it over, as HubSheetBody
  // does by adding it to its column.
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addWidget(new KavroClippedText(title, KavroType::h2()));
  if (subtitle && !subtitle->isEmpty())
    column->addWidget(new KavroRoleText(*subtitle, KavroType::body(), &KavroColors::textSecondary, 3));
  column->addWidget(content);
  column->addStretch(1);
  scroll->setWidget(inner);
  return scroll;
}

// A sheet's content made again from the hub's state on every change, while the sheet is open.
class HubSheetBody : public QWidget {
 public:
  explicit HubSheetBody(std::function<QWidget*(const OrderState&)> make) : make_(std::move(make)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // Tried here and again on every event, with wired_ shared by both calls, because the body is
    // built before the sheet has taken it in.
    wireWhenPlaced(this, wired_, nullptr, [this] { ref_.rebuildNow(); });
  }

 protected:
  bool event(QEvent* e) override {
    wireWhenPlaced(this, wired_, e, [this] { ref_.rebuildNow(); });
    return QWidget::event(e);
  }

 private:
  void rebuild() {
    const OrderState state = ref_.watch(orderProvider);
    if (content_) {
      // The old content stays in the column until the event loop deletes it. Hiding it now keeps
      // it from showing beside the new one.
      content_->hide();
      content_->deleteLater();  // a row's own tap may have led here
    }
    content_ = make_(state);
    column_->addWidget(content_);
  }
  std::function<QWidget*(const OrderState&)> make_;
  QVBoxLayout* column_;
  QPointer<QWidget> content_;
  // Declared after make_, column_ and content_, so it is destroyed before them and its callback
  // cannot outlast what rebuild uses.
  WidgetRef ref_{this, [this] { rebuild(); }};
  bool wired_ = false;
};

// Gives a copy of the table as the layout has it now, or none when there is no layout or the table
// has left it. Callers keep only ids over time and look the table up again here.
std::optional<FloorTableStateView> tableIn(const OrderState& state, const QString& id) {
  if (!state.floorLayout) return std::nullopt;
  for (const FloorTableStateView& t : state.floorLayout->tables())
    if (t.id() == id) return t;
  return std::nullopt;
}

}  // namespace

// Works everything out from its arguments and changes no state. The order matters: the section
// choices decide the active section, that decides the tables, and those decide the rows and
// counts.
FloorDerived deriveFloor(const OrderState& state, const std::optional<QString>& selectedSection,
                         std::optional<FloorUrgency> urgencyFilter, const QString& noSectionName,
                         WallTime now) {
  FloorDerived d;
  // A layout that has not arrived is treated as an empty one, so the steps below need no special
  // case and hasTables comes out false.
  const FloorLayoutView layout = state.floorLayout.value_or(FloorLayoutView({}, {}));
  d.hasTables = !layout.tables().isEmpty();
  d.choices = sectionChoices(layout, noSectionName);
  for (const SectionChoice& choice : d.choices) d.sectionCounts[choice.id] = countIn(layout, choice.id);
  d.active = shownSection(d.choices, selectedSection, layout);
  d.activeInfo = sectionInfoOf(layout, d.active);
  d.shown = tablesIn(layout, d.active);
  d.rows = buildFloorRows(now, d.shown, state.openTickets);
  for (const FloorRow& row : d.rows) d.counts[row.urgency] += 1;
  // A filter that matches no row is left out of the result. If the filter is reserved and the last
  // reserved table is seated, all rows show again instead of an empty list. The page's own
  // urgencyFilter_ stays, so the filter applies again once a reserved table is back.
  if (urgencyFilter && d.counts.value(*urgencyFilter) > 0) d.filter = urgencyFilter;
  return d;
}

// A space taller than wide puts the panel below at 42% of the height: 800 by 1200 gives 504.
// Otherwise it stands at the side with 35% of the width, held between 340 and 440: 1200 wide gives
// 420, 900 gives 340 rather than 315, and 1400 gives 440 rather than 490. A square counts as wide.
FloorPanelPlacement floorPanelPlacement(QSizeF available) {
  if (available.height() > available.width()) return {true, available.height() * 0.42};
  return {false, std::clamp(available.width() * 0.35, 340.0, 440.0)};
}

// The table with its identity, seats and place but a free status and without its other details.
// detailInputs shows it for a walk-in, while the actions still get the real table. The arguments
// go by position, so a change to the view's constructor has to be followed here.
FloorTableStateView asFree(const FloorTableStateView& t) {
  return FloorTableStateView(t.id(), t.sectionId(), t.label(), t.seats(), t.shape(), QStringLiteral("free"),
                             t.x(), t.y(), t.width(), t.height(), t.rotation(), std::nullopt, std::nullopt,
                             std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

// The tables and the tablet's panel, placed by the panel's rule.
class FloorScreen::Body : public QWidget {
 public:
  explicit Body(QWidget* parent = nullptr) : QWidget(parent) {
    main = new QWidget(this);
    mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(12);
  }
  void setPanel(QWidget* p) {
    panel = p;
    place();
  }
  // Runs on a resize, but showing or hiding the panel does not resize this widget, so rebuildBody
  // calls it again after it has set the panel's visibility.
  void place() {
    const QRect area = contentsRect();
    // isVisibleTo asks whether the panel would show if this widget did, so the split is already
    // right before the page itself is on screen.
    const bool withPanel = panel && panel->isVisibleTo(this);
    if (!withPanel) {
      main->setGeometry(area);
      return;
    }
    const FloorPanelPlacement at = floorPanelPlacement(area.size());
    if (at.below) {
      const int h = int(at.extent);
      main->setGeometry(area.x(), area.y(), area.width(), std::max(0, area.height() - h - 16));
      // QRect::bottom() is the last row inside the area, hence the + 1. For an area from 0 with
      // height 1000 and a panel of 420, the panel starts at 999 + 1 - 420 = 580 and the tables end
      // at 564, which leaves the gap of 16.
      panel->setGeometry(area.x(), area.bottom() + 1 - h, area.width(), h);
    } else {
      const int w = int(at.extent);
      const int mainWidth = std::max(0, area.width() - w - 16);
      const bool rtl = layoutDirection() == Qt::RightToLeft;
      // Right-to-left swaps the sides: the tables stand at the right and the panel at the left.
      main->setGeometry(rtl ? area.right() + 1 - mainWidth : area.x(), area.y(), mainWidth, area.height());
      panel->setGeometry(rtl ? area.x() : area.right() + 1 - w, area.y(), w, area.height());
    }
  }
  QWidget* main;
  QVBoxLayout* mainColumn;
  QWidget* panel = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
};

namespace {

// The panel's bordered surface.
class PanelSurface : public QWidget {
 public:
  explicit PanelSurface(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("floor.panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override { paintBorderedSurface(this, 20); }
};

}  // namespace

FloorScreen::FloorScreen(bool teller, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), teller_(teller) {
  setObjectName(QStringLiteral("floor-screen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);

  actions_ = new QWidget;
  auto* actionRow = new QHBoxLayout(actions_);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(8);
  // The arrivals and waitlist chips are made without a label; fitHeaderChips gives them their
  // words on each rebuild and may take them away again.
  arrivalsChip_ = new KavroChip(QString(), [this] { launchAct(pickArrivalFor(std::nullopt), "arrivals"); });
  arrivalsChip_->setObjectName(QStringLiteral("floor.arrivals"));
  arrivalsChip_->setGlyph(KavroGlyph::calendar);
  waitlistChip_ = new KavroChip(QString(), [this] { launchAct(openWaitlist(), "waitlist"); });
  waitlistChip_->setObjectName(QStringLiteral("floor.waitlist"));
  waitlistChip_->setGlyph(KavroGlyph::clock);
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
  // The second home of the view switch. rebuildHeader moves the one switch between this box and
  // switchBox_.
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

  body_ = new Body;
  noLayout_ =
      new EmptyState({.icon = QStringLiteral("square.grid.2x2"),
                      .title = w(QStringLiteral("floor.no_layout_title")),
                      .message = w(QStringLiteral("floor.no_layout_desc")),
                      .actionLabel = w(QStringLiteral("chrome.sync_data")),
                      .onAction = [this] { launch(ref_.notifier(orderProvider).syncFloor(), "floor sync"); }},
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
  // The banner's action calls the move off. Nothing has been sent to the hub by then, so dropping
  // the source is enough.
  banner_->setAction([this] {
    movingFrom_.reset();
    rebuild();
  });
  list_ = new FloorListView(body_->main);
  canvas_ = new FloorCanvas(body_->main);
  body_->mainColumn->addWidget(banner_);
  body_->mainColumn->addWidget(noLayout_, 1);
  body_->mainColumn->addWidget(emptySection_, 1);
  body_->mainColumn->addWidget(list_, 1);
  body_->mainColumn->addWidget(canvas_, 1);
  // The panel holds the worklist and the table detail at the same time; rebuildBody shows one of
  // them.
  panel_ = new PanelSurface(body_);
  worklist_ = new FloorWorklist(panel_);
  detail_ = new FloorTableDetail(panel_);
  panel_->layout()->addWidget(worklist_);
  panel_->layout()->addWidget(detail_);
  body_->setPanel(panel_);

  // The blank title is a placeholder that rebuildHeader replaces with the translated one.
  page_ = new KavroPageScaffold(body_, {.contentWidth = KavroContentWidth::full,
                                        .title = QStringLiteral(" "),
                                        .actions = {actions_},
                                        .headerBottom = headerBottom_});
  column->addWidget(page_);

  whenPlaced(this, [this] {
    // The ticks and the minute repaint go on while another page of the tab covers the floor.
    ref_.listen(floorTickProvider,
                [this](qint64) { launch(ref_.notifier(orderProvider).syncFloor(), "floor sync"); });
    ref_.listen(ticketTickProvider,
                [this](qint64) { launch(ref_.notifier(orderProvider).loadOpenTickets(), "open tickets"); });
    listenForTableClear(this, ref_);
    repaint_ = clock().every(kRepaintPeriod, [this] { rebuild(); });
    ref_.rebuildNow();
    // The first load is put off until after the frame, so the page shows what the hub already has
    // before syncing. The page can be gone by then, hence the token.
    clock().postFrame([this, alive = ref_.alive()] {
      if (alive) launch(start(), "floor start");
    });
  });
}

FloorScreen::~FloorScreen() = default;

KavroSegmentedBase* FloorScreen::viewSwitch() const {
  return viewSwitch_;
}

// Without a container there is no bridge to read, so the key itself comes back. The constructor's
// texts may be such keys, which is why rebuildBody sets the words of both empty states again.
QString FloorScreen::w(const QString& key) {
  if (!containerFor(this)) return key;
  return trKey(*ref_.read(bridgeProvider), key);
}

bool FloorScreen::tablet() const {
  return layoutOf(this) == KavroLayout::tablet;
}

void FloorScreen::launchAct(QCoro::Task<> task, const char* what) {
  launch(std::move(task), what);
}

QCoro::Task<> FloorScreen::start() {
  // The hub has to be initialised before the floor is synced. That wait can outlast the page or
  // the hub, and the sync is dropped when either has gone.
  const AliveToken alive = ref_.alive();
  OrderNotifier& hub = ref_.notifier(orderProvider);
  const AliveToken hubAlive = hub.alive();
  co_await hub.ensureInit();
  if (!alive || !hubAlive) co_return;
  co_await hub.syncFloor();
}

void FloorScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The header's fit, the tablet or phone arrangement and the gutters are worked out in rebuild.
  // Before the first build there is nothing to fit and ref_ may not be usable yet, so wired_ holds
  // this back.
  if (wired_) rebuild();
}

std::optional<QString> FloorScreen::sectionName(const OrderState& state,
                                                const std::optional<QString>& sectionId) const {
  if (!state.floorLayout || !sectionId) return std::nullopt;
  const std::optional<FloorSectionInfo> info = sectionInfoOf(*state.floorLayout, *sectionId);
  return info ? std::optional(info->name()) : std::nullopt;
}

void FloorScreen::rebuild() {
  ++builds_;
  wired_ = true;
  const OrderState state = ref_.watch(orderProvider);
  // Every word here is read at the build: a new language builds again.
  ref_.watch(localeProvider);
  // One reading of the clock serves the whole pass, so counts, rows and glyphs agree on which
  // tables are late or due.
  const WallTime now = clock().wallNow();
  // The starting view is chosen once, plan on a tablet and list on a phone. After that view_
  // changes only through the switch, so a resize does not undo the choice.
  if (!view_) view_ = tablet() ? FloorView::plan : FloorView::list;
  derived_ =
      deriveFloor(state, selectedSection_, urgencyFilter_, w(QStringLiteral("tables.no_section")), now);
  rebuildHeader(state);
  rebuildChips();
  rebuildBody(state, now);
}

void FloorScreen::rebuildHeader(const OrderState& state) {
  if (page_->header()) page_->header()->setTitle(w(QStringLiteral("floor.title")));
  arrivalsChip_->setCount(int(state.arrivals.size()));
  arrivalsChip_->setVisible(!state.arrivals.isEmpty());
  waitlistChip_->setCount(int(state.transferQueue.size()));
  waitlistChip_->setVisible(!state.transferQueue.isEmpty());
  fitHeaderChips();

  // One view switch, moved between the header (tablet) and the header's bottom (phone).
  if (!viewSwitch_) {
    // Made at the first build rather than in the constructor, because it needs view_, which is not
    // chosen before then.
    viewSwitch_ = new KavroSegmented<FloorView>(
        {}, *view_,
        [this](const FloorView& v) {
          view_ = v;
          rebuild();
        },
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
  // This also brings the switch in line when view_ was set before the slots existed.
  viewSwitch->setValue(*view_);
  QWidget* home = tablet() ? switchBox_ : phoneSwitchBox_;
  if (viewSwitch->parentWidget() != home) {
    viewSwitch->setParent(home);
    home->layout()->addWidget(viewSwitch);
  }
  // Qt hides a widget whose parent changes, so the switch has to be shown again after a move.
  viewSwitch->show();
  switchBox_->setVisible(tablet() && derived_.hasTables);
  phoneSwitchBox_->setVisible(!tablet() && derived_.hasTables);
  strip_->setVisible(derived_.hasTables);
}

// A narrow phone keeps the whole title: the arrivals and waitlist chips drop their words (glyph and
// count stay; the word is still read out) when title and chips do not fit in one line.
void FloorScreen::fitHeaderChips() {
  const QString arrivals = w(QStringLiteral("tables.arrivals"));
  const QString waitlist = w(QStringLiteral("tables.waitlist"));
  // The words are put back on every pass before anything is measured. Otherwise the chips would be
  // measured without them, and a page made wider would never get them back.
  arrivalsChip_->setLabel(arrivals);
  waitlistChip_->setLabel(waitlist);
  arrivalsChip_->setAccessibleName(arrivals);
  waitlistChip_->setAccessibleName(waitlist);
  if (tablet()) return;
  // The header's title row: the page less its gutters (the content frame keeps them), less a back
  // tile; the title, then each chip after a gap of 8.
  const qreal title = TextPainter::measure(w(QStringLiteral("floor.title")), KavroType::h1(), 1e6).size.width();
  int chips = 0;
  // Hidden chips take no room and are skipped. The hint is read after setLabel, so it includes the
  // word.
  for (KavroChip* chip : {arrivalsChip_, waitlistChip_})
    if (chip->isVisibleTo(this)) chips += chip->sizeHint().width() + kHeaderSpec.actionGap;
  const KavroHeader* header = page_->header();
  const int back = header && header->hasBackTile() ? kHeaderSpec.backBox + kHeaderSpec.backGap : 0;
  // A page 360 wide with gutters of 16 and no back tile has room for 328. A title of 150 and chips
  // of 160 with their gaps need 310, so the words stay.
  const int room = width() - 2 * int(gutter(layoutOf(this))) - back;
  if (title + chips <= room + TextPainter::kCutAllowance) return;
  arrivalsChip_->setLabel(QString());
  waitlistChip_->setLabel(QString());
}

void FloorScreen::rebuildChips() {
  QList<FloorUrgency> statuses;
  // Only urgencies that occur in the section get a chip, in the order of kUrgencies. A status that
  // appears or disappears therefore changes this list and makes the strip anew.
  for (const UrgencyRow& u : kUrgencies)
    if (derived_.counts.value(u.urgency) > 0) statuses << u.urgency;
  auto* row = static_cast<QHBoxLayout*>(stripRow_->layout());
  // The same chips take new counts and selections in place (a selection fades instead of starting
  // over); other chips are made again, a tapped one deleted only after its handler returned.
  if (statuses == stripStatuses_ && derived_.choices == stripChoices_) {
    for (const SectionChoice& choice : derived_.choices)
      if (auto* chip = stripRow_->findChild<KavroChip*>(QStringLiteral("floor.section.") + choice.id)) {
        chip->setSelected(choice.id == derived_.active);
        const int count = derived_.sectionCounts.value(choice.id);
        // A section with a count of zero shows no number at all rather than a 0.
        chip->setCount(count > 0 ? std::optional<int>(count) : std::nullopt);
      }
    for (const FloorUrgency u : statuses)
      if (auto* chip = stripRow_->findChild<StatusChip*>(QStringLiteral("floor.status.") + urgencyName(u)))
        chip->setState(derived_.counts.value(u), derived_.filter == u);
    return;
  }
  // Remembered for the next pass, which compares against them to decide between updating the chips
  // and making new ones.
  stripStatuses_ = statuses;
  stripChoices_ = derived_.choices;
  QList<QWidget*> old;
  while (QLayoutItem* item = row->takeAt(0)) {
    if (item->widget()) old << item->widget();
    delete item;
  }
  for (QWidget* widget : old) {
    // deleteLater waits for the event loop, so the old chips are hidden first and do not lie under
    // the new ones.
    widget->hide();
    widget->deleteLater();
  }
  // With a single section there is nothing to choose, so neither section chips nor the divider are
  // made.
  const bool sections = derived_.choices.size() >= 2;
  if (sections) {
    for (const SectionChoice& choice : derived_.choices) {
      auto* chip = new KavroChip(choice.name, [this, id = choice.id] {
        // The status filter is cleared along with the change, so the new section opens with all
        // its tables.
        selectedSection_ = id;
        urgencyFilter_.reset();
        rebuild();
      });
      chip->setObjectName(QStringLiteral("floor.section.") + choice.id);
      chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // the strip scrolls rather than squeezes
      chip->setSelected(choice.id == derived_.active);
      const int count = derived_.sectionCounts.value(choice.id);
      if (count > 0) chip->setCount(count);
      row->addWidget(chip);
      row->addSpacing(8);
    }
  }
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
    const bool on = derived_.filter == u;
    auto* chip = new StatusChip(u, w(QLatin1String(urgencyRow(u).key)), derived_.counts.value(u), on, [this, u] {
      // A second tap on the active status clears the filter. The test reads derived_.filter at the
      // tap, not the value from when the chip was made, because the chip lives on through in-place
      // updates.
      urgencyFilter_ = derived_.filter == u ? std::nullopt : std::optional(u);
      rebuild();
    });
    row->addWidget(chip);
    row->addSpacing(8);
  }
  row->addStretch(1);
}

// Fills a table's detail for the tablet's panel and for the phone's sheet alike. They differ only
// in what onAction and onClose do; the sheet passes no onClose.
void FloorScreen::detailInputs(const OrderState& state, const FloorTableStateView& table, bool walkIn,
                               WallTime now, FloorTableDetail& detail,
                               std::function<void(FloorAction, std::optional<int>, bool)> onAction,
                               std::function<void()> onClose) {
  FloorTableDetailInputs in{walkIn ? asFree(table) : table};
  // The ticket is looked up by id from the hub's list, also for a walk-in, whose table view has
  // been stripped by asFree.
  in.ticket = liveTicketOf(table.id(), state.openTickets);
  in.now = now;
  in.currency = state.currency;
  in.locale = ref_.read(bridgeProvider)->locale();
  in.tr = [this](const QString& key) { return w(key); };
  in.canCharge = teller_;
  in.sectionName = sectionName(state, table.sectionId());
  // Covers chosen but not yet settled in the hub go to the detail; without an entry the field
  // stays empty.
  if (state.pendingCovers.contains(table.id())) in.pendingCovers = state.pendingCovers.value(table.id());
  in.hasArrivals = !state.arrivals.isEmpty();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  // The formatter holds the bridge by shared pointer, so it does not reach through the page.
  in.formatTime = [core](const QString& stamp) { return core->formatTime(stamp, TimeStyle::time); };
  in.onAction = std::move(onAction);
  in.onClose = std::move(onClose);
  detail.setObjectName(QStringLiteral("floor.detail.") + table.id());
  detail.setInputs(std::move(in));
}

void FloorScreen::rebuildBody(const OrderState& state, WallTime now) {
  // The main area shows one of four things: the no-layout state, the empty-section state, the list
  // or the plan. The flags below are built so that no two of them are visible together.
  const bool hasTables = derived_.hasTables;
  noLayout_->setVisible(!hasTables);
  noLayout_->title()->setText(w(QStringLiteral("floor.no_layout_title")));
  noLayout_->message()->setText(w(QStringLiteral("floor.no_layout_desc")));
  if (auto* sync = qobject_cast<KavroButton*>(noLayout_->actionButton()))
    sync->setLabel(w(QStringLiteral("chrome.sync_data")));
  emptySection_->title()->setText(w(QStringLiteral("floor.empty_section")));
  emptySection_->message()->setText(w(QStringLiteral("floor.empty_section_desc")));
  const QString locale = ref_.read(bridgeProvider)->locale();
  // The source of a move can leave the layout while the move is on. The banner then stays, so the
  // move can still be called off, and shows only the prompt without a label.
  const std::optional<FloorTableStateView> moving = movingFrom_ ? tableIn(state, *movingFrom_) : std::nullopt;
  banner_->setVisible(hasTables && movingFrom_.has_value());
  if (movingFrom_) {
    const QString pick = w(QStringLiteral("tables.swap_pick"));
    banner_->setText(moving ? moving->label() + kDot + pick : pick);
  }
  const bool empty = hasTables && derived_.shown.isEmpty();
  emptySection_->setVisible(empty);
  const bool listView = *view_ == FloorView::list;
  // Only a tablet marks the selected table, since its panel shows that table. A phone opens a
  // sheet instead.
  const std::optional<QString> selected = tablet() ? selectedTable_ : std::nullopt;
  // Another section cross-fades on the plan.
  const bool planShown = hasTables && !empty && !listView;
  if (planShown && shownSection_ && *shownSection_ != derived_.active) fadeFromSnapshot(canvas_, kSectionFade);
  // Forgotten while the plan is hidden, so coming back from the list does not fade from a section
  // seen earlier. The fade above must start before setInputs, as it needs the picture of the old
  // section.
  shownSection_ = planShown ? std::optional(derived_.active) : std::nullopt;
  list_->setVisible(hasTables && !empty && listView);
  canvas_->setVisible(planShown);
  const auto onTap = [this](const FloorTableStateView& table) { launchAct(onTable(table), "table tap"); };
  if (hasTables && !empty && listView) {
    FloorListInputs in;
    // The list leaves out rows that do not match the filter. The plan below keeps every table in
    // place and narrows canTap instead.
    for (const FloorRow& row : derived_.rows)
      if (!derived_.filter || row.urgency == *derived_.filter) in.rows << row;
    in.now = now;
    in.currency = state.currency;
    in.locale = locale;
    in.words = FloorListWords::of(*ref_.read(bridgeProvider));
    in.canCharge = teller_;
    in.onTap = onTap;
    in.onAction = [this](FloorAction action, const FloorTableStateView& table) {
      launchAct(perform(action, table), "floor action");
    };
    in.moveSourceId = movingFrom_;
    in.selectedId = selected;
    list_->setInputs(std::move(in));
  } else if (hasTables && !empty) {
    FloorCanvasInputs in;
    in.section = derived_.activeInfo;
    in.tables = derived_.shown;
    in.tickets = state.openTickets;
    in.seatsWord = PluralText::read(*ref_.read(bridgeProvider), QStringLiteral("tables.seats"));
    in.words = TableStatusWords::of(*ref_.read(bridgeProvider));
    in.onTap = onTap;
    // A table that canTap refuses still reaches onTable. During a move its tap therefore goes to
    // moveParty, which decides, instead of being swallowed.
    in.onBlockedTap = onTap;
    if (movingFrom_) {
      // The ticket list and the time are copied in, so the test gives the same answer as the rest
      // of this pass until the next inputs arrive. The source itself stays tappable.
      in.canTap = [from = *movingFrom_, tickets = state.openTickets, now](const FloorTableStateView& t) {
        return t.id() == from || tableIsMoveTarget(t, from, tickets, now);
      };
    } else if (derived_.filter) {
      in.canTap = [filter = *derived_.filter, tickets = state.openTickets,
                   now](const FloorTableStateView& t) {
        return urgencyOf(t, liveTicketOf(t.id(), tickets), now) == filter;
      };
    }
    in.selectedId = selected;
    in.moveFromId = movingFrom_;
    in.interactive = true;
    in.fitLabel = w(QStringLiteral("floor.fit_room"));
    canvas_->setInputs(std::move(in));
  }

  const bool withPanel = tablet() && hasTables;
  // With no key there is no fade, so a panel that comes back does not fade from what it showed
  // before it was hidden.
  if (!withPanel) panelKey_.reset();
  panel_->setVisible(withPanel);
  if (withPanel) {
    // A selected table that has left the layout counts as no selection, and the panel falls back
    // to the worklist.
    const std::optional<FloorTableStateView> table =
        selectedTable_ ? tableIn(state, *selectedTable_) : std::nullopt;
    // The worklist and each table's inspector cross-fade into one another.
    const QString panelKey = table ? table->id() : QString();
    if (panelKey_ && *panelKey_ != panelKey) fadeFromSnapshot(panel_, kPanelFade);
    panelKey_ = panelKey;
    worklist_->setVisible(!table);
    detail_->setVisible(table.has_value());
    if (table) {
      // The detail is filled as a walk-in only while walkInTable_ names this very table, so
      // selecting another one shows its usual state.
      detailInputs(
          state, *table, walkInTable_ == table->id(), now, *detail_,
          [this, table = *table](FloorAction action, std::optional<int> covers, bool takeOrder) {
            launchAct(perform(action, table, covers, takeOrder), "inspector action");
          },
          [this] {
            selectedTable_.reset();
            walkInTable_.reset();
            rebuild();
          });
    } else {
      FloorWorklistInputs in;
      // The worklist takes the rows of the active section before the status filter, so a filter
      // never hides a table that needs attention.
      in.rows = needsAttention(derived_.rows, now);
      in.now = now;
      in.currency = state.currency;
      in.locale = locale;
      in.tr = [this](const QString& key) { return w(key); };
      in.canCharge = teller_;
      in.onOpen = [this](const FloorTableStateView& t) {
        selectedTable_ = t.id();
        rebuild();
      };
      in.onAction = [this](FloorAction action, const FloorTableStateView& table) {
        launchAct(perform(action, table), "worklist action");
      };
      worklist_->setInputs(std::move(in));
    }
  }
  const int g = int(gutter(layoutOf(this)));
  // Body::place reads contentsRect, so the margins and the panel's visibility must both be set
  // before it runs.
  body_->setContentsMargins(g, 0, g, g);
  body_->place();
}

// ---- the flows -------------------------------------------------------------------------------------

QCoro::Task<> FloorScreen::onTable(FloorTableStateView table) {
  const AliveToken alive = ref_.alive();
  // While a move is on, every tapped table is taken as its target, whatever it holds. This test
  // therefore comes before the ones for drafts and selection.
  if (movingFrom_) {
    QCoro::Task<bool> moving = moveParty(this, ref_, *movingFrom_, table.id());
    const bool moved = co_await std::move(moving);
    // A move that did not go through leaves movingFrom_ set, so another table can be tapped
    // without starting over.
    if (!alive || !moved) co_return;
    movingFrom_.reset();
    selectedTable_ = table.id();
    rebuild();
    co_return;
  }
  // A table without a held draft shows its detail: as a sheet on a phone, in the panel on a
  // tablet. Choosing it also ends a walk-in begun on another table.
  if (!table.heldDraftId()) {
    if (!tablet()) {
      co_await detailSheet(table.id(), false);
      co_return;
    }
    selectedTable_ = table.id();
    walkInTable_.reset();
    rebuild();
    co_return;
  }
  OrderNotifier& hub = ref_.notifier(orderProvider);
  // A locked draft is not resumed; the person gets a notice and the page stays as it was.
  if (table.locked()) {
    hub.showToast(w(QStringLiteral("tables.locked")),
                  {.icon = QStringLiteral("lock"), .tone = ChipTone::warning});
    co_return;
  }
  QCoro::Task<std::optional<HeldOrders::Opened>> resuming = hub.resumeDraft(*table.heldDraftId());
  const std::optional<HeldOrders::Opened> opened = co_await std::move(resuming);
  if (!alive || !opened) co_return;
  // The draft may belong to a table other than the one tapped, and then its own table is opened.
  // The tapped one is used when the draft names none.
  co_await toTable(opened->tableId.value_or(table.id()));
}

QCoro::Task<> FloorScreen::perform(FloorAction action, FloorTableStateView table, std::optional<int> covers,
                                   bool takeOrder) {
  const AliveToken alive = ref_.alive();
  OrderNotifier& hub = ref_.notifier(orderProvider);
  // A copy taken before any wait, so the ticket below is the one the table had when the action was
  // chosen.
  const OrderState state = hub.state();
  const std::optional<TicketView> ticket = liveTicketOf(table.id(), state.openTickets);
  switch (action) {
    case FloorAction::seat: {
      // Seating ends the walk-in, so the panel shows the table's real state again at the rebuild.
      if (walkInTable_ == table.id()) walkInTable_.reset();
      // Without a chosen number the table is seated full: a table of four gets four covers.
      QCoro::Task<> seating = hub.seatTable(table, covers.value_or(table.seats()));
      co_await std::move(seating);
      if (alive && takeOrder) co_await toTable(table.id());
      break;
    }
    case FloorAction::takeOrder:
    case FloorAction::addRound:
      co_await toTable(table.id());
      break;
    case FloorAction::openBill:
      co_await openBillOn(table.id());
      break;
    case FloorAction::charge:
      co_await chargeOn(table);
      break;
    case FloorAction::move:
      // This only marks the source. The move itself happens in onTable when the next table is
      // tapped.
      movingFrom_ = table.id();
      rebuild();
      break;
    case FloorAction::unseat:
      co_await confirmUnseat(table);
      break;
    case FloorAction::cleared:
      co_await hub.clearTable(table.id());
      break;
    case FloorAction::seatBooking:
      // A table whose own booking is due seats that booking directly. In all other cases the
      // person picks from the arrivals, with this table as the place to seat them.
      if (tableHasBooking(table) && tableIsReserved(table, clock().wallNow())) {
        // The party size is handed over before the booking is seated. An unknown size or a zero
        // sets nothing, so it does not overwrite covers with a false number.
        if (table.bookingPartySize().value_or(0) > 0)
          hub.setPendingCovers(table.id(), *table.bookingPartySize());
        co_await hub.seatBooking(table);
      } else {
        co_await pickArrivalFor(table);
      }
      break;
    case FloorAction::noShow:
      if (table.bookingId()) co_await hub.noShowBooking(*table.bookingId());
      break;
    case FloorAction::walkIn:
      // On a phone the walk-in detail is a sheet, and the action chosen there comes back into
      // perform. On a tablet both ids are set, so the panel opens this table as a walk-in.
      if (!tablet()) {
        co_await detailSheet(table.id(), true);
      } else {
        walkInTable_ = table.id();
        selectedTable_ = table.id();
        rebuild();
      }
      break;
    case FloorAction::voidBill:
      // Without a live ticket at the time of the tap there is nothing to void, and the action ends
      // quietly.
      if (ticket) co_await voidBill(*ticket);
      break;
    case FloorAction::history: {
      QCoro::Task<> history = showTableHistory(this, table.label(), table.id());
      co_await std::move(history);
      break;
    }
  }
  // Fields such as walkInTable_ may have changed without the hub changing, so the page is built
  // again here. Orders and sheets opened above can outlive the page, hence the check.
  if (alive) rebuild();
}

QCoro::Task<> FloorScreen::detailSheet(QString tableId, bool walkIn) {
  const AliveToken alive = ref_.alive();
  struct Reported {
    FloorAction action;
    std::optional<int> covers;
    bool takeOrder;
  };
  // The chosen action travels through this shared slot, not through the sheet's own result. It
  // stays empty when the sheet is closed without choosing, and it stays valid whichever of the
  // sheet and this coroutine ends first.
  auto reported = std::make_shared<std::optional<Reported>>();
  QPointer<FloorScreen> self(this);
  SheetBuilder body = [self, tableId, walkIn, reported]() -> QWidget* {
    // Follows the hub's state while open; empty once the table has left the layout.
    class DetailBody : public QWidget {
     public:
      DetailBody(QPointer<FloorScreen> screen, QString id, bool walkIn,
                 std::shared_ptr<std::optional<Reported>> out)
          : screen_(std::move(screen)), id_(std::move(id)), walkIn_(walkIn), out_(std::move(out)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        detail_ = new FloorTableDetail(this);
        column->addWidget(detail_);
        wireWhenPlaced(this, wired_, nullptr, [this] { ref_.rebuildNow(); });
      }

     protected:
      bool event(QEvent* e) override {
        wireWhenPlaced(this, wired_, e, [this] { ref_.rebuildNow(); });
        return QWidget::event(e);
      }

     private:
      void rebuild() {
        const OrderState state = ref_.watch(orderProvider);
        const std::optional<FloorTableStateView> table = tableIn(state, id_);
        // The page fills the detail, so without the page there is nothing to show either.
        detail_->setVisible(table.has_value() && screen_);
        if (!table || !screen_) return;
        screen_->detailInputs(
            state, *table, walkIn_, clock().wallNow(), *detail_,
            [this](FloorAction action, std::optional<int> covers, bool takeOrder) {
              *out_ = Reported{action, covers, takeOrder};
              // The action is only noted and the sheet closed. perform runs after the sheet has
              // ended, so a further sheet or page does not open on top of this one.
              KavroSheet::close(this);
            },
            nullptr);
      }
      QPointer<FloorScreen> screen_;
      QString id_;
      bool walkIn_;
      std::shared_ptr<std::optional<Reported>> out_;
      FloorTableDetail* detail_;
      WidgetRef ref_{this, [this] { rebuild(); }};
      bool wired_ = false;
    };
    return new DetailBody(self, tableId, walkIn, reported);
  };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(this, std::move(body), SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
  co_await std::move(sheet);
  if (!alive || !*reported) co_return;
  // The table may have changed while the sheet was open, so its present state is read again. If it
  // has left the layout the action is dropped.
  const std::optional<FloorTableStateView> table = tableIn(ref_.read(orderProvider), tableId);
  if (!table) co_return;
  const Reported act = **reported;
  co_await perform(act.action, *table, act.covers, act.takeOrder);
}

QCoro::Task<> FloorScreen::pickArrivalFor(std::optional<FloorTableStateView> table) {
  const AliveToken alive = ref_.alive();
  // The row's tap writes the booking here and closes the sheet. A sheet closed in another way
  // leaves it empty, and nobody is seated.
  auto picked = std::make_shared<std::optional<BookingView>>();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  OrderNotifier* hub = &ref_.notifier(orderProvider);
  const AliveToken hubAlive = hub->alive();
  const std::optional<QString> subtitle = table ? std::optional(table->label()) : std::nullopt;
  SheetBuilder body = [core, hub, hubAlive, picked, subtitle]() -> QWidget* {
    // Captures by value, as the content is made again on each change of the hub, long after this
    // builder has returned.
    return new HubSheetBody([=](const OrderState& state) -> QWidget* {
      const auto text = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
      QWidget* content = rowsOrEmpty(state.arrivals, text("tables.arrivals_empty"), [&](const BookingView& booking) {
        auto* row = new KavroRow(booking.guestName());
        row->setObjectName(QStringLiteral("floor.arrival.") + booking.id());
        row->setGlyph(KavroGlyph::calendar);
        QStringList parts{floor::guestsText(*core, booking.partySize()),
                          core->formatTime(booking.time(), TimeStyle::time)};
        if (!booking.tableLabels().isEmpty()) parts << booking.tableLabels().first();
        row->setSubtitle(parts.join(kDot));
        auto* noShow = new KavroButton(
            text("tables.no_show"),
            [hub, hubAlive, id = booking.id()] {
              // Reporting a no-show does not close the sheet. The list is made again from the
              // hub's state once the booking has left the arrivals.
              if (hubAlive) launch(hub->noShowBooking(id), "no-show");
            },
            KavroButtonVariant::ghost, KavroButtonSize::compact);
        noShow->setObjectName(QStringLiteral("floor.arrival_no_show.") + booking.id());
        row->setTrailing(noShow);
        // The row is captured so that close can find the sheet it stands in. The booking is stored
        // first, because the waiting flow reads it once the sheet has closed.
        row->setAction([row, picked, booking] {
          *picked = booking;
          KavroSheet::close(row);
        });
        return row;
      });
      return stateSheet(text("tables.arrivals"), subtitle, content);
    });
  };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(this, std::move(body), SheetOptions{.size = SheetSize::hug});
  co_await std::move(sheet);
  if (!alive || !hubAlive || !*picked) co_return;
  // With a table the party is seated there, otherwise the hub gets the booking alone. The seating
  // is launched, not awaited, so this flow and a perform waiting on it end without it.
  if (table)
    launch(hub->seatArrivalAt(**picked, *table), "seat an arrival");
  else
    launch(hub->seatArrival(**picked), "seat an arrival");
}

QCoro::Task<> FloorScreen::openWaitlist() {
  const AliveToken alive = ref_.alive();
  auto picked = std::make_shared<std::optional<TransferQueueView>>();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  QPointer<FloorScreen> self(this);
  SheetBuilder body = [core, picked, self]() -> QWidget* {
    return new HubSheetBody([=](const OrderState& state) -> QWidget* {
      const auto text = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
      QWidget* content = rowsOrEmpty(state.transferQueue, text("tables.empty_waitlist"), [&](const TransferQueueView& entry) {
        // The row is titled by the guest, or by the label the party comes from when there is no
        // name, or left blank when both are missing.
        auto* row = new KavroRow(entry.guestName().value_or(entry.fromLabel().value_or(QString())));
        row->setObjectName(QStringLiteral("floor.waiting.") + entry.id());
        row->setGlyph(KavroGlyph::clock);
        // A wish for one table is more exact than a wish for a section, so it is shown first; an
        // entry with neither gets no subtitle.
        if (entry.wishTableLabel())
          row->setSubtitle(*entry.wishTableLabel());
        else if (entry.wishSectionName())
          row->setSubtitle(text("tables.wish_any") + QLatin1Char(' ') + *entry.wishSectionName());
        auto* cancel = new KavroGlyphTile(
            KavroGlyph::close,
            [self, id = entry.id()] {
              // The question opens over the waitlist, which stays open. The page may have gone
              // while the sheet is up, and then the tap does nothing.
              if (self) launch(self->confirmCancelTransfer(id), "cancel a waitlist entry");
            },
            KavroButtonSize::compact);
        cancel->setObjectName(QStringLiteral("floor.waiting_cancel.") + entry.id());
        cancel->setTooltip(text("tables.cancel_wish"));
        row->setTrailing(cancel);
        row->setAction([row, picked, entry] {
          *picked = entry;
          KavroSheet::close(row);
        });
        return row;
      });
      return stateSheet(text("tables.waitlist"), std::nullopt, content);
    });
  };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(this, std::move(body), SheetOptions{.size = SheetSize::hug});
  co_await std::move(sheet);
  if (!alive || !*picked) co_return;
  co_await fulfill(**picked);
}

QCoro::Task<> FloorScreen::fulfill(TransferQueueView entry) {
  const AliveToken alive = ref_.alive();
  OrderNotifier& hub = ref_.notifier(orderProvider);
  // An entry that names its table is fulfilled at once. Only one without a named table, such as a
  // wish for a section, leads to the picker.
  if (entry.wishTableId()) {
    QCoro::Task<bool> done = hub.fulfillTransfer(entry.id(), *entry.wishTableId());
    co_await std::move(done);
    co_return;
  }
  QCoro::Task<std::optional<TablePick>> picking = showTablePickerSheet(this, ref_, {.allowClear = false});
  const std::optional<TablePick> pick = co_await std::move(picking);
  // A closed picker or a pick without a table leaves the entry waiting.
  if (!alive || !pick || !pick->tableId) co_return;
  QCoro::Task<bool> done = ref_.notifier(orderProvider).fulfillTransfer(entry.id(), *pick->tableId);
  co_await std::move(done);
}

QCoro::Task<> FloorScreen::confirmCancelTransfer(QString entryId) {
  // The hub and its token are taken before the question, because ref_ belongs to the page and must
  // not be used once that has gone.
  OrderNotifier* hub = &ref_.notifier(orderProvider);
  const AliveToken hubAlive = hub->alive();
  QCoro::Task<bool> asking =
      showKavroConfirm(this, w(QStringLiteral("common.cancel")), w(QStringLiteral("tables.cancel_wish")),
                       w(QStringLiteral("transfer.cancel_title")), w(QStringLiteral("transfer.cancel_body")));
  // The answer is acted on even when the page has gone meanwhile.
  if (co_await std::move(asking) && hubAlive) co_await hub->cancelTransfer(entryId);
}

QCoro::Task<> FloorScreen::confirmUnseat(FloorTableStateView table) {
  OrderNotifier* hub = &ref_.notifier(orderProvider);
  const AliveToken hubAlive = hub->alive();
  QCoro::Task<bool> asking = showKavroConfirm(
      this, w(QStringLiteral("common.cancel")), w(QStringLiteral("floor.unseat")),
      w(QStringLiteral("floor.unseat")) + kDot + table.label(), w(QStringLiteral("floor.unseat_confirm")));
  // The answer is awaited first and the token tested after it, so the test tells whether the hub
  // lives at the moment it is used. The unseating is launched, so perform does not wait for it.
  if (co_await std::move(asking) && hubAlive) launch(hub->unseatTable(table.id()), "unseat");
}

QCoro::Task<std::optional<TicketView>> FloorScreen::liveTicketLoading(QString tableId) {
  OrderNotifier& hub = ref_.notifier(orderProvider);
  // The tickets at hand are searched first, and only a miss loads them anew, since the hub's list
  // can lag behind the floor. None comes back when the hub has gone or the table still has no
  // ticket.
  std::optional<TicketView> ticket = liveTicketOf(tableId, hub.state().openTickets);
  if (ticket) co_return ticket;
  const AliveToken hubAlive = hub.alive();
  co_await hub.loadOpenTickets();
  if (!hubAlive) co_return std::nullopt;
  co_return liveTicketOf(tableId, hub.state().openTickets);
}

QCoro::Task<> FloorScreen::chargeOn(FloorTableStateView table) {
  const AliveToken alive = ref_.alive();
  QCoro::Task<std::optional<TicketView>> looking = liveTicketLoading(table.id());
  const std::optional<TicketView> ticket = co_await std::move(looking);
  if (!alive) co_return;
  OrderNotifier& hub = ref_.notifier(orderProvider);
  if (!ticket) {
    hub.showToast(w(QStringLiteral("floor.no_bill_yet")), {.icon = QStringLiteral("doc.text")});
    co_return;
  }
  // Read while the page is known to live. Nothing after the charge goes through ref_, so the
  // remaining steps work without the page.
  const std::shared_ptr<AfterChargeSteps> steps = ref_.read(afterChargeStepsProvider);
  OrderNotifier* hubPtr = &hub;
  const AliveToken hubAlive = hub.alive();
  QPointer<FloorScreen> self(this);
  ShowChargeActions actions;
  // Needs only the hub, so the floor is loaded again even when the page was left during the
  // charge.
  actions.onDone = [hubPtr, hubAlive](const ChargeOutcome&, DoneCardResult) {
    if (hubAlive) launch(hubPtr->loadFloor(), "floor after a charge");
  };
  actions.onPrinterSettings = [self] {
    if (self) launch(showPrinterSheet(self), "printer settings");
  };
  QCoro::Task<std::optional<ChargeOutcome>> charging =
      showCharge(this, BillChargeTarget{*ticket, table.label()}, std::move(actions));
  const std::optional<ChargeOutcome> outcome = co_await std::move(charging);
  // Only the hub is tested, not the page: a bill that has been charged has to be followed up even
  // if the page closed meanwhile.
  if (!outcome || !hubAlive) co_return;
  // Registered before any other wait, so the done view's clear waits for the dirty mark.
  QCoro::Task<> marking = steps->run(table.id(), hubPtr->afterBillCharged(ticket->id()));
  co_await std::move(marking);
}

QCoro::Task<> FloorScreen::openBillOn(QString tableId) {
  const AliveToken alive = ref_.alive();
  QCoro::Task<std::optional<TicketView>> looking = liveTicketLoading(tableId);
  const std::optional<TicketView> ticket = co_await std::move(looking);
  if (!alive) co_return;
  // A table can be occupied without an order having been sent, so a missing ticket is told as a
  // notice and not treated as a failure.
  if (!ticket) {
    ref_.notifier(orderProvider)
        .showToast(w(QStringLiteral("floor.no_bill_yet")), {.icon = QStringLiteral("doc.text")});
    co_return;
  }
  co_await openBill(ticket->id());
}

QCoro::Task<> FloorScreen::openBill(QString ticketId) {
  const AliveToken alive = ref_.alive();
  QCoro::Task<std::optional<BillExit>> page = KavroPages::push<BillExit>(
      this, [ticketId, teller = teller_] { return new BillScreen(ticketId, teller); });
  const std::optional<BillExit> exit = co_await std::move(page);
  // Leaving the bill without a result compares unequal too, so only an explicit tableActions goes
  // on to the table.
  if (!alive || exit != BillExit::tableActions) co_return;
  // The ticket's table as it is now; nothing when the ticket has been settled meanwhile.
  const OrderState state = ref_.read(orderProvider);
  for (const TicketView& ticket : state.openTickets) {
    // Tickets without a table are passed over, as there is no table to go to. The first match ends
    // the search, even when its table is no longer in the layout.
    if (ticket.id() != ticketId || !ticket.tableId()) continue;
    if (const std::optional<FloorTableStateView> table = tableIn(state, *ticket.tableId()))
      co_await onTable(*table);
    co_return;
  }
}

QCoro::Task<> FloorScreen::voidBill(TicketView ticket) {
  const AliveToken alive = ref_.alive();
  QCoro::Task<std::optional<VoidTicketResult>> sheet = showWaiterVoidSheet(this, ticket, std::nullopt);
  const std::optional<VoidTicketResult> result = co_await std::move(sheet);
  // A sheet closed without a result voids nothing, so a bill is voided only with the reason given
  // there.
  if (!alive || !result) co_return;
  co_await ref_.notifier(orderProvider).voidTicket(ticket.id(), result->reason);
}

QCoro::Task<> FloorScreen::toTable(QString tableId) {
  // The task ends when the order page is closed. A caller such as perform therefore rebuilds the
  // floor after the return, not while the order is still being taken.
  QCoro::Task<std::optional<bool>> page =
      KavroPages::push<bool>(this, [tableId] { return new TableOrderScreen(tableId); });
  co_await std::move(page);
}

}  // namespace kavro::floor
