/*
 * Shows how the outbox stands: a health card on top, then the refused, blocked and waiting items,
 * as a section that can be embedded and as a page around it. The fixed widgets are made once in
 * the constructor, and rebuild() fills them from SyncState, with syncSectionLists deciding what is
 * listed and counted. Presses go to the sync notifier or to acts_. The section asks for a load
 * after it is placed, on the connectivity pulse and on each sync tick, and it watches the
 * provider, so new state brings another rebuild().
 */
#include "feature_settings/sync_section.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/realtime_signals.h"
#include "app_core/reauth_request.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/modal.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "feature_settings/page_pieces.h"
#include "feature_settings/person_pieces.h"
#include "feature_settings/sync_state.h"
#include "records/device_rules.h"
#include "records/sync_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/keyed_children.h"

namespace kavro {

namespace {

// The figure is marked left to right, so it keeps its shape inside text of a right-to-left
// language.
QString count(qint64 n) {
  return KavroFormat::ltr(QString::number(n));
}

// Keeps the order of the items, and gives an empty list when none of them is a ticket.
QList<OutboxItemView> ticketsOf(const QList<OutboxItemView>& items) {
  QList<OutboxItemView> out;
  for (const OutboxItemView& item : items)
    if (sync::isTicketKind(item.kind())) out << item;
  return out;
}

// The texts of a question asked under `context`, read before it is shown.
// One outbox item: a hairline above all but the first, the row, and under a refused item its reason.
class OutboxItemRow : public QWidget {
 public:
  // `onDiscard` asks, then drops the item.
  OutboxItemRow(bool stuck, std::function<void(QString itemId)> onDiscard, QWidget* parent = nullptr)
      : QWidget(parent), stuck_(stuck), onDiscard_(std::move(onDiscard)) {
    auto* column = pageColumn(this, 0);
    line_ = new KavroHairline();
    row_ = new KavroListRow({.variant = KavroListRowVariant::bill, .showChevron = false});
    column->addWidget(line_);
    column->addWidget(row_);
    // The button and the reason exist only in a row made as stuck. The flag is fixed for the row's
    // life, and set() branches on the same flag before it touches them.
    if (stuck_) {
      // The handler reads itemId_ when pressed, not when it is made, so it discards the item that
      // the last set() put here.
      discard_ = new KavroButton(QString(), [this] { onDiscard_(itemId_); }, KavroButtonVariant::danger,
                                 KavroButtonSize::compact);
      discard_->setGlyph(KavroGlyph::trash);
      discard_->setObjectName(QStringLiteral("sync.discard"));
      reason_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::danger);
      reason_->setObjectName(QStringLiteral("sync.reason"));
      auto* reasonBox = new QWidget();
      auto* indent = pageColumn(reasonBox, 0);
      indent->setContentsMargins(20, 0, 20, 12);
      indent->addWidget(reason_);
      column->addWidget(reasonBox);
    }
  }

  // Fills the row in place and can be called again with newer data. It must run once before the
  // row is of use, as the constructor leaves the texts and the item id empty.
  void set(KavroBridge& core, const OutboxItemView& item, bool first) {
    itemId_ = item.itemId();
    line_->setVisible(!first);
    const auto tr = [&](const char* key) { return trKey(core, QString::fromLatin1(key)); };
    // If the core cannot format the time, the raw queuedAt text is shown instead, so one bad stamp
    // does not stop the list from being filled.
    const QString stamp = readOr(item.queuedAt(), [&] { return core.formatStamp(item.queuedAt()); }, "outbox stamp");
    // The stamp is isolated so that its direction does not disturb the dot and the words that
    // follow it.
    QString subtitle = KavroFormat::isolate(stamp);
    // For an item tried three times the subtitle is the stamp, a dot, the sync.tries text, a colon
    // and 3. rowShowsTries decides whether that second part appears.
    if (sync::rowShowsTries(item)) subtitle += QStringLiteral(" · ") + tr("sync.tries") + QStringLiteral(": ") + count(item.attempts());
    KavroListRowData data{.variant = KavroListRowVariant::bill,
                          .title = outboxOpLabel(core, item.kind()),
                          .subtitle = subtitle,
                          .showChevron = false};
    if (stuck_) {
      data.status = KavroStatus{tr("sync.stuck"), KavroTone::danger, std::nullopt};
      data.tone = KavroTone::danger;
      discard_->setLabel(tr("sync.discard"));
      // The data is built from scratch on each call, so the same button has to be handed over
      // again each time.
      data.trailing = discard_;
      // An item refused without a text of its own gets the general sync.refused line, so the
      // reason is not left blank.
      reason_->setText(sync::refusalText(item).value_or(tr("sync.refused")));
    } else {
      // One key decides both the words and the tone: sync.sending gets the accent, any other state
      // stays neutral.
      const QString key = sync::rowStateKey(item);
      data.status = KavroStatus{trKey(core, key),
                                key == QStringLiteral("sync.sending") ? KavroTone::accent : KavroTone::neutral,
                                std::nullopt};
    }
    row_->setData(std::move(data));
  }

  KavroListRow* row() const { return row_; }
  // Null for a row that was not made as stuck.
  KavroRoleText* reason() const { return reason_; }

 private:
  bool stuck_;
  std::function<void(QString)> onDiscard_;
  // Empty until the first set().
  QString itemId_;
  KavroHairline* line_;
  KavroListRow* row_;
  KavroButton* discard_ = nullptr;
  KavroRoleText* reason_ = nullptr;
};

KavroCard* listCard(QWidget* child) {
  auto* card = new KavroCard(child);
  card->setFlush(true);
  return card;
}

}  // namespace

// ---- what is shown -----------------------------------------------------------------------------------

SyncSectionLists syncSectionLists(const SyncState& state, bool compact, bool ticketsOnly) {
  // Works only from its arguments, so what is shown can be worked out without any widget. The
  // filters come first and the cut second, so a compact list of tickets is cut by the number of
  // tickets.
  const sync::OutboxGroups groups = state.groups();
  SyncSectionLists lists;
  lists.waiting = ticketsOnly ? ticketsOf(groups.waiting) : groups.waiting;
  lists.stuck = ticketsOnly ? ticketsOf(groups.stuck) : groups.stuck;
  lists.held = ticketsOnly ? QList<OutboxItemView>() : groups.held;
  // With zero here fillBlocked hides the whole blocked part, so a list of tickets shows neither
  // held items nor the recover action.
  lists.blocked = ticketsOnly ? 0 : state.blocked();
  // A list exactly at the limit is not cut. With four items above it, shown holds
  // kCompactWaitingRows items and more is 4, while waiting stays whole because the header and the
  // push button count from it.
  const bool cut = compact && lists.waiting.size() > kCompactWaitingRows;
  lists.shown = cut ? lists.waiting.first(kCompactWaitingRows) : lists.waiting;
  lists.more = int(lists.waiting.size() - lists.shown.size());
  // "Everything is sent" speaks of the whole outbox, also where only the tickets are listed.
  lists.empty = groups.waiting.isEmpty() && groups.stuck.isEmpty() && state.blocked() == 0;
  return lists;
}

QString outboxOpLabel(KavroBridge& core, const QString& kind) {
  // The label is either a key to translate or text that is ready to show, and isKey tells which.
  const sync::KindLabel label = sync::kindLabel(kind);
  return label.isKey ? trKey(core, label.text) : label.text;
}

SyncFigure::SyncFigure(const QString& text, const KavroTextStyle& style, QColor KavroColors::*role, QWidget* parent)
    : KavroRoleText(text, style, role, 1, parent) {
  // Counts keep their digits' order in either direction.
  setLayoutDirection(Qt::LeftToRight);
  // The width is fixed to the size hint, so the figure takes only the room its digits need.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void SyncFigure::setFigure(const QString& text) {
  setText(text);
  // Going from 9 to 10 needs more room, and with a fixed width the layout has to be told to ask
  // for the size hint again.
  updateGeometry();
}

// ---- the section -------------------------------------------------------------------------------------

SyncSection::SyncSection(SyncSectionOptions options, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), acts_(ref_, settingsViewsOver(this)), options_(std::move(options)) {
  setObjectName(QStringLiteral("sync.section"));
  auto* column = pageColumn(this, 16);
  auto* health = new QWidget();
  buildHealth(health);
  column->addWidget(health);
  // Has to come after pageColumn, whose layout buildParts adds to, and after the health card,
  // which is to stand on top.
  buildParts();
  // The listeners and the first fill wait until the widget has its place; until then the parts
  // below the health card stay hidden.
  whenPlaced(this, [this] {
    ref_.listen(connectivityPulseProvider, [this](qint64) {
      launch(ref_.notifier(syncProvider).load(), "sync load on pulse");
    });
    // Every write the core queues or sends moves the outbox: what the section says follows it.
    ref_.listen(syncTickProvider, [this](qint64) { launch(ref_.notifier(syncProvider).load(), "sync load on change"); });
    // The first load is put off until after the frame, so rebuildNow() below first shows what the
    // provider already holds. The section may be destroyed before that frame comes, hence the
    // captured token.
    clock().postFrame([this, alive = ref_.alive()] {
      if (alive) launch(ref_.notifier(syncProvider).load(), "sync load");
    });
    ref_.rebuildNow();
  });
}

// Makes the health card's widgets without their texts, which fillHealth sets on each rebuild so
// that they follow the language.
void SyncSection::buildHealth(QWidget* host) {
  pageColumn(host, 0);
  connection_ = new KavroRow(QString());
  connection_->setObjectName(QStringLiteral("sync.connection"));
  wifi_ = roleGlyph(KavroGlyph::wifiOff, 22, &KavroColors::warning);
  connection_->setLeading(wifi_);

  auth_ = new NoticeBanner(QString(), ChipTone::danger);
  auth_->setObjectName(QStringLiteral("sync.auth_paused"));
  auth_->setIcon(QStringLiteral("lock"));
  auth_->setAction([this] { ref_.notifier(reauthRequestProvider).bump(); });
  repairs_ = new NoticeBanner(QString(), ChipTone::warning);
  repairs_->setObjectName(QStringLiteral("sync.repairs"));
  repairs_->setIcon(QStringLiteral("shield"));
  skew_ = new NoticeBanner(QString(), ChipTone::warning);
  skew_->setObjectName(QStringLiteral("sync.clock_skew"));
  skew_->setIcon(QStringLiteral("clock"));

  push_ = new KavroButton(QString(), [this] { launch(ref_.notifier(syncProvider).syncNow(), "sync now"); });
  push_->setObjectName(QStringLiteral("sync.push"));
  push_->setGlyph(KavroGlyph::refresh);
  // A long press starts the same full sync as the rebuild button, so it can also be reached in the
  // compact form, where that button is hidden.
  push_->setLongPressAction([this] { launch(acts_.syncFull(), "full sync"); });
  rebuild_ = new KavroButton(QString(), [this] { launch(acts_.syncFull(), "full sync"); }, KavroButtonVariant::ghost);
  rebuild_->setObjectName(QStringLiteral("sync.rebuild"));
  rebuild_->setGlyph(KavroGlyph::undo);
  rebuildHint_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted);
  rebuildHint_->setObjectName(QStringLiteral("sync.rebuild_hint"));
  auto* card = new KavroCard({connection_, auth_, repairs_, skew_, push_, rebuild_, rebuildHint_}, 12);
  card->setObjectName(QStringLiteral("sync.health"));
  growsWithText(card);
  host->layout()->addWidget(card);
  // Set once here, as options_ stays the same for the section's life; fillHealth changes only the
  // button's label and whether it is enabled.
  rebuild_->setVisible(!options_.compact);
  rebuildHint_->setVisible(!options_.compact);
}

void SyncSection::buildParts() {
  // The cast relies on pageColumn having given this widget a QVBoxLayout in the constructor, so
  // buildParts cannot run before that.
  auto* column = static_cast<QVBoxLayout*>(layout());
  // Makes one group header and stores its count through the figure reference, so that rebuild()
  // can reach it later. extra, if there is one, stands after the count.
  const auto header = [](const char* name, SyncFigure*& figure, QWidget* extra) {
    auto* h = new KavroSectionHeader(QString());
    h->setObjectName(QString::fromLatin1(name));
    auto* trailing = new QWidget();
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    figure = new SyncFigure(QString());
    row->addWidget(figure, 0, Qt::AlignVCenter);
    if (extra) row->addWidget(extra, 0, Qt::AlignVCenter);
    h->setTrailing(trailing);
    return h;
  };
  // stuck
  retryAll_ = new KavroButton(
      QString(), [this] { launch(ref_.notifier(syncProvider).retryAll(), "retry outbox"); }, KavroButtonVariant::ghost,
      KavroButtonSize::compact);
  retryAll_->setObjectName(QStringLiteral("sync.retry_all"));
  retryAll_->setGlyph(KavroGlyph::refresh);
  stuckHeader_ = header("sync.stuck_header", stuckCount_, retryAll_);
  stuckRows_ = new KeyedChildren(0);
  stuckCard_ = listCard(stuckRows_);
  stuckCard_->setObjectName(QStringLiteral("sync.stuck"));
  // blocked
  blockedHeader_ = header("sync.blocked_header", blockedCount_, nullptr);
  heldRows_ = new KeyedChildren(0);
  heldCard_ = listCard(heldRows_);
  heldCard_->setObjectName(QStringLiteral("sync.held"));
  blockedHint_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted);
  blockedHint_->setObjectName(QStringLiteral("sync.blocked_hint"));
  closeWarning_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::warning);
  closeWarning_->setObjectName(QStringLiteral("sync.blocked_close_warning"));
  recover_ = new KavroButton(
      QString(), [this] { launch(ref_.notifier(syncProvider).recover(), "recover till outbox"); },
      KavroButtonVariant::secondary);
  recover_->setObjectName(QStringLiteral("sync.recover"));
  recover_->setGlyph(KavroGlyph::undo);
  needShift_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted);
  needShift_->setObjectName(QStringLiteral("sync.recover_need_shift"));
  recoveredRow_ = new QWidget();
  recoveredRow_->setObjectName(QStringLiteral("sync.recovered"));
  auto* recovered = new QHBoxLayout(recoveredRow_);
  recovered->setContentsMargins(0, 0, 0, 0);
  recovered->setSpacing(6);
  recoveredCount_ = new SyncFigure(QString(), KavroType::num(), &KavroColors::success);
  recoveredText_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::success, 1);
  recovered->addWidget(recoveredText_);
  recovered->addWidget(recoveredCount_, 1);
  blockedCard_ = new KavroCard({blockedHint_, closeWarning_, recover_, needShift_, recoveredRow_}, 12);
  blockedCard_->setObjectName(QStringLiteral("sync.blocked_card"));
  growsWithText(blockedCard_);
  // waiting
  waitingHeader_ = header("sync.waiting_header", waitingCount_, nullptr);
  waitingRows_ = new KeyedChildren(0);
  moreLine_ = new KavroHairline();
  more_ = new KavroListRow({.variant = KavroListRowVariant::nav,
                            .onTap = [this] {
                              // Looked up at the tap, and without a handler the tap does nothing.
                              if (options_.onMore) options_.onMore();
                            }});
  more_->setObjectName(QStringLiteral("sync.more"));
  auto* waitingBox = new QWidget();
  auto* waitingColumn = pageColumn(waitingBox, 0);
  waitingColumn->addWidget(waitingRows_);
  waitingColumn->addWidget(moreLine_);
  waitingColumn->addWidget(more_);
  waitingCard_ = listCard(waitingBox);
  waitingCard_->setObjectName(QStringLiteral("sync.waiting"));

  // The order of this list is the order on the page: refused items first, then blocked ones, then
  // waiting ones. All are hidden until rebuild() finds something to show in them. The casts give
  // the braced list one element type.
  for (QWidget* w : {static_cast<QWidget*>(stuckHeader_), static_cast<QWidget*>(stuckCard_),
                     static_cast<QWidget*>(blockedHeader_), static_cast<QWidget*>(heldCard_),
                     static_cast<QWidget*>(blockedCard_), static_cast<QWidget*>(waitingHeader_),
                     static_cast<QWidget*>(waitingCard_)}) {
    column->addWidget(w);
    w->hide();
  }
}

void SyncSection::rebuild() {
  // Watching, and not just reading, is what brings rebuild() back when a load or a push changes
  // the state.
  const SyncState state = ref_.watch(syncProvider);
  const SyncSectionLists lists = syncSectionLists(state, options_.compact, options_.ticketsOnly);
  fillHealth(state, lists);

  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  const bool anyStuck = !lists.stuck.isEmpty();
  stuckHeader_->setVisible(anyStuck);
  stuckCard_->setVisible(anyStuck);
  stuckHeader_->setLabel(tr("sync.stuck") + QStringLiteral(" · ") + tr("sync.needs_you"));
  stuckCount_->setFigure(count(lists.stuck.size()));
  retryAll_->setLabel(tr("sync.retry_all"));
  // Runs for an empty list too, so the rows of items that have left the outbox do not remain in
  // the hidden card.
  fillItems(stuckRows_, lists.stuck, true);

  fillBlocked(state, lists);

  const bool anyWaiting = !lists.waiting.isEmpty();
  waitingHeader_->setVisible(anyWaiting);
  waitingCard_->setVisible(anyWaiting);
  waitingHeader_->setLabel(tr("sync.waiting"));
  // Counts all waiting items, while the rows below come from the list that may have been cut; the
  // difference is the figure in the more row.
  waitingCount_->setFigure(count(lists.waiting.size()));
  fillItems(waitingRows_, lists.shown, false);
  moreLine_->setVisible(lists.more > 0);
  more_->setVisible(lists.more > 0);
  // Starts from the row's present data so that its variant and tap handler are kept; only the
  // title and the figure change.
  KavroListRowData more = more_->data();
  more.title = tr("sync.more");
  more.value = count(lists.more);
  more_->setData(std::move(more));
}

void SyncSection::fillHealth(const SyncState& state, const SyncSectionLists& lists) {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  // Watched before the branch on online, so a change of the flag also brings a rebuild while the
  // offline title is shown.
  const bool realtimeFlag = ref_.watch(realtimeConnectedProvider);
  const std::optional<SyncStatusView>& status = state.status;
  // A missing status counts as offline.
  const bool online = status && status->online();

  setRoleGlyph(wifi_, online ? KavroGlyph::wifi : KavroGlyph::wifiOff,
               online ? &KavroColors::success : &KavroColors::warning);
  // Live needs both the watched flag and the core's own word that it is subscribed. If the core
  // cannot be asked, the row says it is not live.
  if (online) {
    const bool live =
        realtimeFlag && readOr(false, [&] { return core->isRealtimeSubscribed(); }, "realtime subscribed");
    connection_->setTitle(tr("chrome.online") + QStringLiteral(" · ") + tr(live ? "sync.live_on" : "sync.live_off"));
  } else {
    connection_->setTitle(tr("chrome.offline"));
  }
  connection_->setSubtitle(lists.empty ? tr("sync.empty") : QString());
  const bool lanActive = readOr(false, [&] { return core->lanActive(); }, "lan active");
  // The peers are counted only while the LAN is active; otherwise, or when the count cannot be
  // read, it is 0 and no piece is shown.
  const quint32 peers = lanActive ? readOr(quint32(0), [&] { return core->lanPeerCount(); }, "lan peers") : 0;
  // The row keeps room for a trailing piece that is there, so the piece comes and goes.
  if (peers >= 1 && !peers_) {
    // Made when the count goes from 0 to 1 or more. A later change from 2 to 3 only sets the
    // figure, and a fall to 0 takes the piece away.
    peers_ = new QWidget();
    peers_->setObjectName(QStringLiteral("sync.peers"));
    auto* row = new QHBoxLayout(peers_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    peerCount_ = new SyncFigure(QString());
    peerText_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 1);
    // "label: figure", which needs no agreement of the word with the number.
    row->addWidget(peerText_, 0, Qt::AlignVCenter);
    row->addWidget(peerCount_, 0, Qt::AlignVCenter);
    connection_->setTrailing(peers_);
  } else if (peers < 1 && peers_) {
    connection_->setTrailing(nullptr);
    peers_ = nullptr;
  }
  // peerCount_ and peerText_ sit inside peers_, so they may be used only while it is there.
  if (peers_) {
    peerCount_->setFigure(count(peers));
    peerText_->setText(tr("settings.lan_peers") + u':');
  }

  // Without a status nothing is known yet: the offline title and no banners.
  auth_->setVisible(status && status->authPaused());
  auth_->setText(tr("chrome.auth_paused"));
  auth_->setTrailing(BannerActionPill{tr("chrome.auth_paused_action")});
  const qsizetype repairs = status ? status->repaired().size() : 0;
  repairs_->setVisible(repairs > 0);
  repairs_->setText(tr("sync.repaired") + QStringLiteral(" · ") + count(repairs));
  qint64 skew = 0;
  // Without a status the core is not asked and the skew stays 0. With one, the LAN's answer and
  // the device's own skew are weighed together, and an empty LAN status stands in when the LAN is
  // off or cannot be read.
  if (status) {
    const LanStatusView none({});
    const LanStatusView lan = lanActive ? readOr(none, [&] { return core->lanStatus(); }, "lan status") : none;
    const qint32 device = readOr(qint32(0), [&] { return core->clockSkewMinutes(); }, "clock skew");
    skew = device::effectiveClockSkewMinutes(lan, lanActive, device);
  }
  skew_->setVisible(device::showsClockSkewBanner(skew));
  skew_->setText(tr("chrome.clock_skew"));
  skew_->setTrailingText(count(skew) + QChar(0x2032));

  // Counts from the filtered list, so a section that shows only tickets offers to push with the
  // number of tickets.
  const int waiting = int(lists.waiting.size());
  push_->setLabel(tr(state.pushing ? "sync.pushing" : "sync.push"));
  // The button stands out only when something waits. With three items it is primary and carries a
  // 3; with none it is secondary and has no figure, but it can still be pressed.
  push_->setVariant(waiting > 0 ? KavroButtonVariant::primary : KavroButtonVariant::secondary);
  push_->setTrailing(waiting > 0 ? count(waiting) : QString(), &KavroType::num());
  push_->setBusy(state.pushing);
  rebuild_->setLabel(tr("sync.rebuild"));
  // While a push runs, the full rebuild cannot be started from this button.
  rebuild_->setButtonEnabled(!state.pushing);
  rebuildHint_->setText(tr("sync.rebuild_hint"));
}

void SyncSection::fillBlocked(const SyncState& state, const SyncSectionLists& lists) {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  const bool shown = lists.blocked > 0;
  blockedHeader_->setVisible(shown);
  blockedCard_->setVisible(shown);
  // The list needs items of its own: with a blocked count of 2 and no held items, the header and
  // the card appear without it.
  heldCard_->setVisible(shown && !lists.held.isEmpty());
  blockedHeader_->setLabel(tr("sync.blocked"));
  blockedCount_->setFigure(count(lists.blocked));
  fillItems(heldRows_, lists.held, false);

  const bool behindOpen = state.heldBehindOpen();
  // Selects only whether there is a till, so other changes of the shell state do not rebuild the
  // section.
  const bool hasTill = ref_.select(shellProvider, [](const ShellState& s) { return s.ownTill.has_value(); });
  blockedHint_->setText(tr(behindOpen ? "sync.blocked_open_hint" : "sync.blocked_hint"));
  closeWarning_->setVisible(state.heldBlocksClose());
  closeWarning_->setText(tr("sync.blocked_close_warning"));
  recover_->setVisible(behindOpen);
  recover_->setLabel(tr("sync.recover"));
  recover_->setBusy(state.recovering);
  // Items behind an open till can be recovered only with a till of one's own. Without one the
  // button stays visible but disabled, and the same explanation is given as its hold hint and as
  // the line below it.
  recover_->setButtonEnabled(hasTill);
  recover_->setHoldHint(hasTill ? QString() : tr("sync.recover_need_shift"));
  needShift_->setVisible(behindOpen && !hasTill);
  needShift_->setText(tr("sync.recover_need_shift"));
  // Tests for a value and not for a number above zero, so a recovery that brought back nothing
  // still reports 0.
  recoveredRow_->setVisible(state.recovered.has_value());
  recoveredCount_->setFigure(count(state.recovered.value_or(0)));
  recoveredText_->setText(tr("sync.recovered") + u':');
}

// Brings one host's rows in line with a list in two passes: first the set of children by key, then
// the contents of each row. The second pass also refreshes rows that were there before, whose
// tries or state may have changed.
void SyncSection::fillItems(KeyedChildren* host, const QList<OutboxItemView>& items, bool stuck) {
  QList<KeyedChild> children;
  for (const OutboxItemView& item : items)
    children << KeyedChild{QStringLiteral("sync.item.") + item.itemId(), [this, stuck] {
                             // A row is made as stuck or not and cannot change later. That works
                             // because a host is always filled with the same flag: true for
                             // stuckRows_, false for heldRows_ and waitingRows_.
                             return new OutboxItemRow(
                                 stuck, [this](const QString& id) { launch(acts_.discard(id), "discard outbox item"); });
                           }};
  host->setChildren(children);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  for (qsizetype i = 0; i < items.size(); ++i) {
    // The key must be built exactly as above, or the row is not found. The cast holds because this
    // host's children come only from the factory above.
    auto* row = static_cast<OutboxItemRow*>(host->childFor(QStringLiteral("sync.item.") + items[i].itemId()));
    row->set(*core, items[i], i == 0);
  }
}

namespace {
// Strips the prefix that fillItems puts before the id, so sync.item.42 gives 42; the two must
// change together. A hidden card gives an empty list.
QStringList idsIn(const KeyedChildren* rows, bool visible) {
  QStringList ids;
  if (!visible) return ids;
  for (const QString& key : rows->keys()) ids << key.mid(QStringLiteral("sync.item.").size());
  return ids;
}
}  // namespace

QStringList SyncSection::stuckIds() const {
  // isHidden() tells whether the card itself was hidden, where isVisible() would also be false
  // while the window has not been shown yet.
  return idsIn(stuckRows_, !stuckCard_->isHidden());
}
QStringList SyncSection::heldIds() const {
  return idsIn(heldRows_, !heldCard_->isHidden());
}
// Gives only the rows on show, so in the compact form the items behind the more row are left out.
QStringList SyncSection::waitingIds() const {
  return idsIn(waitingRows_, !waitingCard_->isHidden());
}

// ---- the page ----------------------------------------------------------------------------------------

SyncScreen::SyncScreen(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("screen.sync"));
  pageColumn(this, 0);
  whenPlaced(this, [this] {
    // The page's contents are made once it has its place, and the closing rebuildNow() gives the
    // scaffold its title.
    auto* body = new QWidget();
    auto* column = pageColumn(body, 0);
    column->setContentsMargins(0, 16, 0, 24);
    section_ = new SyncSection(SyncSectionOptions{});
    column->addWidget(section_);
    column->addStretch(1);
    scaffold_ = new KavroPageScaffold(pageScroll(body),
                                      {.contentWidth = KavroContentWidth::reading, .frameBody = true, .title = QString()});
    layout()->addWidget(scaffold_);
    ref_.rebuildNow();
  });
}

void SyncScreen::rebuild() {
  // A rebuild can come before the page is placed, when there is no scaffold yet. The closing
  // rebuildNow() in the constructor makes up for it.
  if (!scaffold_) return;
  followLocale(ref_, this);
  // Only the title is set here, as the section has its own ref_ and rebuilds itself.
  scaffold_->header()->setTitle(trKey(*bridge(ref_), QStringLiteral("sync.title")));
}

}  // namespace kavro
