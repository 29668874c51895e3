/*
 * Shows the bills in hand, a compact sync section, the device rows, the preferences and sign-out
 * on a single page. buildBody() creates the widgets, mostly without text, and keeps pointers to
 * those whose content varies; rebuild() then reads the providers and writes labels, figures and
 * states into them. Bill rows are the exception: they are made anew when the bills, table names or
 * language differ from what shown_ remembers. Ticket ticks, floor ticks and a pull to refresh load
 * the bills again. The free functions at the top turn a ticket into a row's title, subtitle and
 * status.
 */
#include "feature_settings/me_screen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/language.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/page.h"
#include "design_system/refresh.h"
#include "design_system/states.h"
#include "design_system/tab_stack.h"
#include "design_system/theme.h"
#include "design_system/view_pieces.h"
#include "feature_settings/device_sheets.h"
#include "feature_settings/page_pieces.h"
#include "feature_settings/printer_sheet.h"
#include "feature_settings/sell_layout_section.h"
#include "feature_settings/settings_screen.h"
#include "feature_settings/settings_state.h"
#include "feature_settings/person_pieces.h"
#include "feature_settings/sync_section.h"
#include "feature_settings/sync_state.h"
#include "records/stamp.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/empty_layout.h"
#include "toolkit/navigator.h"

namespace kavro {

// The first of guest name, reference and id that is present wins. The reference and id are codes,
// so they are marked left-to-right to keep their order inside right-to-left text; the guest name
// goes through unmarked.
QString meBillTitle(const TicketView& ticket) {
  if (ticket.guestName()) return *ticket.guestName();
  if (ticket.ref()) return bidi::ltr(*ticket.ref());
  return bidi::ltr(ticket.id().wire());
}

// Compares calendar days in the device's local time, not elapsed hours: a bill opened at 23:50 is
// no longer of today at 00:10. A stamp that does not parse counts as not today, so the subtitle
// takes the form with the date.
bool openedToday(const TicketView& ticket, WallTime now) {
  const std::optional<WallTime> opened = parseStamp(ticket.openedAt());
  const auto day = [](WallTime at) {
    return QDateTime::fromMSecsSinceEpoch(
               std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count())
        .toLocalTime()
        .date();
  };
  return opened && day(*opened) == day(now);
}

// Joins table, round and opening time, leaving out the parts that are missing. With the label " 7
// " and lines of rounds 1, 3 and 2, the row gives table 7, round 3 and then the time.
QString meBillSubtitle(KavroBridge& core, const TicketView& ticket, const std::optional<QString>& tableLabel) {
  // The bill's round is the highest among its lines. Starting from 0 means a bill with no lines
  // shows no round at all.
  qint32 round = 0;
  for (const TicketLineView& line : ticket.lines()) round = std::max(round, line.round());
  QStringList parts;
  // The blank check matters beyond typed spaces: rebuild() passes an empty label when a ticket's
  // table id is not in the table map, and the table part is then dropped.
  if (tableLabel && !tableLabel->trimmed().isEmpty())
    parts << trKey(core, QStringLiteral("order.table")) + QLatin1Char(' ') + bidi::isolate(tableLabel->trimmed());
  if (round > 0) parts << trKey(core, QStringLiteral("tables.round")) + QLatin1Char(' ') + bidi::ltr(QString::number(round));
  // A bill opened today says only its time: with the date a phone's row cuts it.
  const QString stamp = readOr(
      ticket.openedAt(),
      [&] {
        return openedToday(ticket, clock().wallNow()) ? core.formatTime(ticket.openedAt(), TimeStyle::time)
                                                      : core.formatStamp(ticket.openedAt());
      },
      "bill stamp");
  parts << bidi::isolate(stamp);
  return parts.join(QStringLiteral(" · "));
}

// Ready is tested first, so a ticket that is both ready and queued shows as ready. With no value
// the row gets neither a status nor a tone.
std::optional<KavroStatus> meBillStatus(KavroBridge& core, const TicketView& ticket) {
  if (ticket.status() == TicketStatus::ready)
    return KavroStatus{trKey(core, QStringLiteral("notif.ready")), KavroTone::success, std::nullopt};
  if (ticket.queued()) return KavroStatus{trKey(core, QStringLiteral("waiter.queued")), KavroTone::warning, std::nullopt};
  return std::nullopt;
}

MeScreen::MeScreen(QWidget* parent)
    : DeviceRowsPage(QStringLiteral("me.row."), parent), ref_(this, [this] { rebuild(); }), acts_(ref_, settingsViewsOver(this)) {
  setObjectName(QStringLiteral("screen.me"));
  pageColumn(this, 0);
  // The body is built when the page is placed, not in the constructor. Until then billsHost_ is
  // unset, and rebuild() returns early on that.
  whenPlaced(this, [this] {
    scaffold_ = new KavroPageScaffold(
        buildBody(), {.contentWidth = KavroContentWidth::reading, .frameBody = true, .title = QString()});
    layout()->addWidget(scaffold_);
    // A move or a swap seats a bill at another table: the floor's changes read the bills again too.
    for (const TickProvider* tick : {&ticketTickProvider, &floorTickProvider})
      ref_.listen(*tick, [this](const qint64&) { launch(ref_.notifier(meBillsProvider).load(), "my bills"); });
    // The loads wait until after a frame, by which time the page may be gone; the captured alive
    // flag is tested before ref_ is touched.
    clock().postFrame([this, alive = ref_.alive()] {
      if (!alive) return;
      launch(ref_.notifier(settingsProvider).load(), "settings load");
      launch(ref_.notifier(meBillsProvider).load(), "my bills");
    });
    // The first fill: buildBody() leaves the headers and navigation rows without their words, so
    // they need this pass to get them.
    ref_.rebuildNow();
  });
}

QWidget* MeScreen::buildBody() {
  auto* body = new QWidget();
  auto* column = pageColumn(body, 24);
  column->setContentsMargins(0, 16, 0, 24);
  column->addWidget(new ProfileCard());

  // My bills: how many, and once there is one, what they come to together.
  auto* billsHeader = new KavroSectionHeader(QString());
  auto* trailing = new QWidget();
  auto* trailingRow = new QHBoxLayout(trailing);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  // The text starts with the space before its dot: the figure and "· Subtotal" stand one space apart,
  // as the dot and the word do.
  trailingRow->setSpacing(0);
  count_ = new SyncFigure(QStringLiteral("0"));
  count_->setObjectName(QStringLiteral("me.bill_count"));
  countText_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 1);
  countText_->setObjectName(QStringLiteral("me.bill_count_text"));
  trailingRow->addWidget(count_);
  trailingRow->addWidget(countText_);
  billsHeader->setTrailing(trailing);
  // rebuild() labels the headers by position: the bills header has to be added first (0) and the
  // device header second (1).
  headers_ << billsHeader;
  billsHost_ = new QWidget();
  // Gives the host the layout that rebuild() later fetches, empties and fills.
  pageColumn(billsHost_, 0);
  column->addWidget(pageSection(billsHeader, billsHost_));

  column->addWidget(new SyncSection({.compact = true, .ticketsOnly = true, .onMore = [this] { openSync(); }}));

  // Turns a sheet function into a row's tap handler. The function pointer is captured by value
  // because the handler outlives this local lambda.
  const auto open = [this](QCoro::Task<> (*show)(QWidget*)) {
    return [this, show] { launch(show(this), "me sheet"); };
  };
  printer_ = pageNavRow("me.row.printer", KavroGlyph::printer, open(&showPrinterSheet));
  diagnostics_ = pageNavRow("me.row.diagnostics", KavroGlyph::alertCircle, open(&showDiagnosticsSheet));
  legal_ = pageNavRow("me.row.legal", KavroGlyph::note, open(&showLegalSheet));
  auto* rows = new KavroCard({printer_, new KavroHairline(), diagnostics_, new KavroHairline(), legal_}, 0);
  rows->setFlush(true);
  auto* deviceHeader = new KavroSectionHeader(QString());
  headers_ << deviceHeader;
  column->addWidget(pageSection(deviceHeader, rows));

  auto* preferences = new QWidget();
  auto* prefColumn = pageColumn(preferences, 24);
  error_ = new NoticeBanner(QString(), ChipTone::warning);
  error_->setIcon(QStringLiteral("exclamationmark.circle"));
  error_->setObjectName(QStringLiteral("me.error"));
  prefColumn->addWidget(error_);
  prefColumn->addWidget(new SellLayoutSection());
  prefColumn->addWidget(new AppearanceCard());
  signOut_ = new SignOutBlock(QStringLiteral("me.sign_out"), KavroButtonVariant::secondary,
                              [this] { launch(signOut(), "me sign out"); });
  prefColumn->addWidget(signOut_);
  column->addWidget(preferences);
  column->addStretch(1);
  return new KavroRefresh([this] { return refresh(); }, pageScroll(body));
}

// The page can be destroyed while the pull is under way, so the reread holds a QPointer and gives
// up if it has been cleared.
QCoro::Task<> MeScreen::refresh() {
  QPointer<MeScreen> self(this);
  co_await pullThenReread(ref_, [self]() -> QCoro::Task<> {
    if (!self) co_return;
    // Both loads start here, before either is awaited, so they run side by side. After the first
    // await only the local tasks are used, so the page may go away in between.
    QCoro::Task<> bills = self->ref_.notifier(meBillsProvider).load();
    QCoro::Task<> sync = self->ref_.notifier(syncProvider).load();
    co_await std::move(bills);
    co_await std::move(sync);
  });
}

// Answers from shown_, the bills the rows were last built from, and is empty before the first
// rebuild.
QList<TicketId> MeScreen::billIds() const {
  QList<TicketId> out;
  if (shown_)
    for (const TicketView& t : std::get<0>(*shown_)) out << t.id();
  return out;
}

// Finds the row by the object name rebuild() gives it, so the "me.bill." prefix must stay the same
// in both places. Null when no row has that id.
KavroListRow* MeScreen::billRow(const TicketId& id) const {
  return findChild<KavroListRow*>(QStringLiteral("me.bill.") + id.wire());
}

void MeScreen::rebuild() {
  if (!billsHost_) return;
  followLocale(ref_, this);
  const QList<TicketView> bills = ref_.watch(meBillsProvider);
  const QHash<TableId, QString> tables = ref_.watch(meTablesProvider);
  // Picks out just the config and the error, the two settings values this page uses.
  const auto facts = ref_.select(settingsProvider, [](const SettingsState& s) { return std::tuple(s.config, s.error); });
  const auto& [config, error] = facts;
  const auto shell = ref_.select(shellProvider, [](const ShellState& s) {
    return std::tuple(s.ownTill.has_value(), s.session ? s.session->currency() : QString());
  });
  const auto& [tillOpen, currency] = shell;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };

  scaffold_->header()->setTitle(tr("nav.me"));
  headers_[0]->setLabel(tr("me.my_bills"));
  count_->setFigure(QString::number(bills.size()));
  // The subtotal is a sum, not a word for the count: it reads with the bills' amount beside it.
  qint64 subtotal = 0;
  // Adds up whole minor units, so nothing is rounded: 1250 and 300 make 1550, which is formatted
  // as money only afterwards.
  for (const TicketView& t : bills) subtotal += t.totalMinor();
  countText_->setText(QStringLiteral(" · ") + tr("order.subtotal") + QLatin1Char(' ') +
                      KavroFormat::money(subtotal, currency, KavroFormat::localeOf(this)));
  countText_->setVisible(!bills.isEmpty());
  // The rows say their round and status in the language: a change of either builds them again.
  const QString language = ref_.select(localeProvider, [](const LocaleState& l) { return l.code; });
  // A rebuild for another reason, such as a settings error, leaves the rows standing. On the first
  // pass shown_ is empty, so the block runs even without bills and puts up the empty state.
  if (!shown_ || *shown_ != std::tuple(bills, tables, language)) {
    shown_.emplace(bills, tables, language);
    QLayout* host = billsHost_->layout();
    // Deletion is put off to the event loop, so a row still handling an event is not destroyed
    // under it.
    emptyLayout(host, Emptying::deleteLater);
    if (bills.isEmpty()) {
      auto* empty = new EmptyState({.icon = QStringLiteral("receipt"),
                                    .title = tr("me.no_bills"),
                                    .message = tr("me.no_bills_message"),
                                    .animationSize = 140});
      empty->setObjectName(QStringLiteral("me.no_bills"));
      host->addWidget(new KavroCard(empty));
    } else {
      auto* card = new KavroCard();
      card->setFlush(true);
      for (qsizetype i = 0; i < bills.size(); ++i) {
        const TicketView& t = bills[i];
        // Lines go between rows only: three bills get two.
        if (i > 0) card->addChild(new KavroHairline());
        const std::optional<KavroStatus> status = meBillStatus(*core, t);
        auto* row = new KavroListRow({.variant = KavroListRowVariant::bill,
                                      .title = meBillTitle(t),
                                      .subtitle = meBillSubtitle(
                                          *core, t, t.tableId() ? std::optional(tables.value(*t.tableId())) : std::nullopt),
                                      .amount = t.totalMinor(),
                                      .currency = currency,
                                      .status = status,
                                      .tone = status ? std::optional(status->tone) : std::nullopt});
        row->setObjectName(QStringLiteral("me.bill.") + t.id().wire());
        card->addChild(row);
      }
      host->addWidget(card);
    }
  }

  headers_[1]->setLabel(tr("settings.this_device"));
  refillNavRow(printer_, tr("settings.printer"), printerSummary(*core, config));
  refillNavRow(diagnostics_, tr("settings.diagnostics"), diagnosticsLine(*core));
  refillNavRow(legal_, tr("settings.legal"));

  // The banner is hidden while there is no error, and its text is set only when there is one.
  error_->setVisible(error.has_value());
  if (error) error_->setText(error->of(*core));
  // Whether the shell reports an own till decides the hold on sign-out, renewed on each full pass.
  signOut_->setHeld(*core, tillOpen);
}

// The shell is refreshed only if signing out succeeded and the page still exists, since ref_
// belongs to the page; a sign-out that returns false leaves the shell as it is.
QCoro::Task<> MeScreen::signOut() {
  QPointer<MeScreen> self(this);
  const bool out = co_await acts_.signOut();
  if (out && self) ref_.notifier(shellProvider).refresh();
}

// Reached from the compact sync section's onMore handler; the result of the pushed page is not
// used.
void MeScreen::openSync() {
  launch(KavroPages::push<bool>(this, [] { return new SyncScreen(); }), "open sync");
}

}  // namespace kavro
