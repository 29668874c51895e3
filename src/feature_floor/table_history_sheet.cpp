/*
 * Shows a table's past sittings in a sheet: a header over a body that is a loading skeleton, an
 * error, an empty state or the figures and sittings. Once placed, the sheet starts a read, whose
 * result is stored before a rebuild picks the body from the stored state. A retry goes back to
 * loading and reads again. The body is replaced only when its state, the currency or the locale
 * differs from what it was built for.
 */
#include "feature_floor/table_history_sheet.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/format.h"
#include "design_system/money.h"
#include "design_system/page.h"
#include "design_system/sheet.h"
#include "design_system/skeleton.h"
#include "design_system/states.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_floor/bill_scroll.h"
#include "records/floor_words.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/flow_layout.h"

namespace kavro {

// The keys are those tableHistoryErrorKey returns, so a key renamed there must be renamed here
// too. Any other key, such as the unreadable or general one, gets the cross.
QString tableHistoryErrorIcon(const QString& key) {
  if (key == QLatin1String("tables.history_offline")) return QStringLiteral("wifi.slash");
  if (key == QLatin1String("tables.history_forbidden")) return QStringLiteral("lock");
  if (key == QLatin1String("tables.history_missing")) return QStringLiteral("questionmark.circle");
  return QStringLiteral("xmark.circle");
}

// Turns one sitting into the texts of its row, without building widgets. A sitting with guest Ana,
// reference T-104 and 4 covers is titled Ana, and its subtitle joins the time span, the duration,
// T-104 and the guest count. Without a guest name, T-104 becomes the title and is left out of the
// subtitle.
SittingRowText sittingRowText(KavroBridge& core, const TableSittingView& sitting, const floor::DurationUnits& units) {
  SittingRowText row;
  // Trimming makes a name of blanks count as no name, so the title falls through to the reference.
  const QString guest = sitting.guestName().value_or(QString()).trimmed();
  // Position 11 of the sitting is its reference.
  const QString reference = sitting.staffName();
  const bool guestTitled = !guest.isEmpty();
  row.title = guestTitled          ? guest
              : !reference.isEmpty() ? bidi::ltr(reference)
                                     : trKey(core, QStringLiteral("tables.sittings"));
  QString span = core.formatTime(sitting.startedAt(), TimeStyle::dateTime);
  // The start carries the date and the end only the time. A sitting without an end shows its start
  // alone.
  if (sitting.endedAt()) span += QStringLiteral("–") + core.formatTime(*sitting.endedAt(), TimeStyle::time);
  QStringList parts{bidi::ltr(span), floor::formatMinutes(sitting.minutes(), units)};
  if (guestTitled && !reference.isEmpty()) parts << bidi::ltr(reference);
  // Missing and zero covers are both left out rather than shown as no guests.
  if (sitting.covers() && *sitting.covers() > 0)
    parts << floor::guestsText(core, *sitting.covers());
  row.subtitle = bidi::joinIsolated(parts, QStringLiteral(" · "));
  row.amount = sitting.totalMinor();
  // A row shows either an amount or a tag. Without an amount, an open sitting gets the accented
  // tag for still open, and every other status the one for voided.
  if (!row.amount) {
    row.tagAccent = sitting.status() == SittingStatus::open;
    row.tag = trKey(core, row.tagAccent ? QStringLiteral("tables.still_open") : QStringLiteral("history.voided"));
  }
  return row;
}

namespace {

// One figure: the label small and secondary above the value large and left to right.
QWidget* figure(const QString& key, const QString& label, const QString& value) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("history.figure.") + key);
  auto* labelRole = new KavroRoleText(label, KavroType::labelSm(), &KavroColors::textSecondary, 1, box);
  auto* valueText = new KavroRoleText(bidi::ltr(value), KavroType::numLg(), &KavroColors::text, 1, box);
  valueText->setObjectName(QStringLiteral("value"));
  auto* card = new KavroCard({labelRole, valueText}, 4);
  card->setPadding(KavroInsets::all(14));
  card->setMinimumWidth(150);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
  return box;
}

}  // namespace

TableHistorySheet::TableHistorySheet(TableId tableId, QString label, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), tableId_(std::move(tableId)), label_(std::move(label)) {
  setObjectName(QStringLiteral("table-history"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(8);
  auto* top = new QWidget(this);
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(24, 8, 24, 0);
  header_ = new KavroHeader(QString(), top);
  topColumn->addWidget(header_);
  column->addWidget(top);
  // The read starts once the sheet reaches the container.
  whenPlaced(this, [this] {
    // The rebuild comes first so that the header has its title and close action while the core is
    // still answering.
    ref_.rebuildNow();
    launch(load(), "table history");
  });
}

TableHistorySheet::~TableHistorySheet() = default;

QCoro::Task<> TableHistorySheet::load() {
  // Taken before the wait, because the sheet can be closed and deleted while the read is under
  // way. After the wait no member may be touched until the token has been checked.
  const AliveToken alive = ref_.alive();
  QCoro::Task<TableHistoryRead> reading = readTableHistory(bridge(ref_), tableId_);
  TableHistoryRead read = co_await std::move(reading);
  if (!alive) co_return;
  // The read gives a history or an error key, so just one of the two is stored.
  if (read.history) history_ = std::move(read.history);
  else error_ = read.errorKey;
  // Must be cleared before the rebuild, which looks at loading ahead of the error and the history.
  loading_ = false;
  ref_.rebuildNow();
}

void TableHistorySheet::retry() {
  // The old error goes and loading is set before the rebuild, so the skeleton replaces the error
  // before the new read starts.
  error_.reset();
  loading_ = true;
  ref_.rebuildNow();
  launch(load(), "table history");
}

// Safe to run repeatedly: the header is set anew each time, while the body is kept if nothing it
// depends on has changed.
void TableHistorySheet::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const QString currency = ref_.select(shellProvider, [](const ShellState& s) {
    return s.session ? s.session->currency() : QString();
  });
  header_->setTitle(trKey(*core, QStringLiteral("tables.history")) + QStringLiteral(" · ") + label_);
  header_->setSubtitle(trKey(*core, QStringLiteral("tables.history_hint")));
  auto* close = new KavroHeaderAction(KavroGlyph::close, [this] { KavroSheet::close(this); },
                                      trKey(*core, QStringLiteral("common.cancel")));
  close->setObjectName(QStringLiteral("history.close"));
  header_->setActions({close});
  // An error is represented by its own key, so one error following another still counts as a
  // change.
  const QString shape = loading_ ? QStringLiteral("loading") : error_ ? *error_ : history_ ? QStringLiteral("shown") : QString();
  // For example "shown|EUR|en". Currency and locale belong in it because the body's texts are
  // formatted once, when it is built.
  const QString builtFor = shape + QLatin1Char('|') + currency + QLatin1Char('|') + core->locale();
  // Keeping the body also keeps its scroll position. A second history is still shown, because a
  // retry passes through the loading state and so changes the key.
  if (body_ && builtFor == builtFor_) return;
  builtFor_ = builtFor;
  // Deleting the widget also takes it out of the layout, so the new body lands in the same place
  // under the header.
  delete body_;
  body_ = bodyFor(*core, currency);
  if (body_) layout()->addWidget(body_);
}

// Builds the body for the current state without a parent; the layout in rebuild adopts it. The
// order of the checks matters, since loading hides everything else and an error comes before any
// history.
QWidget* TableHistorySheet::bodyFor(KavroBridge& core, const QString& currency) {
  if (loading_) {
    auto* skeleton = new SkeletonList(4);
    skeleton->setObjectName(QStringLiteral("history.loading"));
    return skeleton;
  }
  if (error_) {
    EmptyStateOptions options{.icon = tableHistoryErrorIcon(*error_), .title = trKey(core, *error_)};
    // Only this key offers a retry. It covers both offline and transient failures, which may pass,
    // while a forbidden or missing history shows no button.
    if (*error_ == QLatin1String("tables.history_offline")) {
      options.actionLabel = trKey(core, QStringLiteral("history.retry"));
      options.onAction = [this] { retry(); };
    }
    auto* state = new EmptyState(options);
    state->setObjectName(QStringLiteral("history.error"));
    return state;
  }
  // With nothing loaded there is no body, and a later rebuild tries again because it keeps only a
  // body that exists.
  if (!history_) return nullptr;
  if (history_->sittings().isEmpty()) {
    auto* state = new EmptyState({.icon = QStringLiteral("clock"),
                                  .title = trKey(core, QStringLiteral("tables.history_empty")),
                                  .message = trKey(core, QStringLiteral("tables.history_empty_hint"))});
    state->setObjectName(QStringLiteral("history.empty"));
    return state;
  }
  const TableHistoryView& h = *history_;
  const QString language = core.locale();
  const floor::DurationUnits units = floor::DurationUnits::of(core);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(24, 8, 24, 24);
  column->setSpacing(12);

  auto* figures = new QWidget(inner);
  figures->setObjectName(QStringLiteral("history.figures"));
  auto* flow = new FlowLayout(10, 10, figures);
  // Amounts arrive in minor units and are formatted with the session's currency, which is an empty
  // string when there is no session.
  const auto money = [&](qint64 minor) { return Money::format(minor, currency, language); };
  flow->addWidget(figure(QStringLiteral("takings"), trKey(core, QStringLiteral("tables.takings")), money(h.takingsMinor())));
  flow->addWidget(
      figure(QStringLiteral("avg_bill"), trKey(core, QStringLiteral("tables.avg_bill")), money(h.averageBillMinor())));
  flow->addWidget(figure(QStringLiteral("covers"), trKey(core, QStringLiteral("tables.covers")), QString::number(h.covers())));
  flow->addWidget(figure(QStringLiteral("avg_time"), trKey(core, QStringLiteral("tables.avg_time")),
                         floor::formatMinutes(h.averageMinutes(), units)));
  flow->addWidget(
      figure(QStringLiteral("turns"), trKey(core, QStringLiteral("tables.turns")), floor::turnsText(h.turnsHundredths())));
  column->addWidget(figures);

  auto* section = new KavroSectionHeader(trKey(core, QStringLiteral("tables.sittings")), inner);
  auto* count = new KavroRoleText(bidi::ltr(QString::number(h.sittings().size())), KavroType::num(),
                                  &KavroColors::textMuted, 1);
  section->setTrailing(count);
  column->addWidget(section);
  auto* card = new KavroCard(nullptr, inner);
  card->setFlush(true);
  bool first = true;
  for (const TableSittingView& sitting : h.sittings()) {
    const SittingRowText text = sittingRowText(core, sitting, units);
    auto* row = new KavroRow(text.title);
    row->setObjectName(QStringLiteral("history.sitting.") + sitting.id());
    row->setSubtitle(text.subtitle);
    if (text.amount) {
      auto* amount = new MoneyText(MoneyLook{.amount = *text.amount, .currency = currency, .style = &KavroType::num(), .color = std::nullopt});
      amount->setAlignment(Qt::AlignTrailing);
      row->setValue(amount);
    } else {
      row->setTrailing(new KavroTag(text.tag, text.tagAccent ? KavroTone::accent : KavroTone::neutral));
    }
    // The line goes before each row except the first, so three sittings get two lines and none at
    // the edges.
    if (!first) card->addChild(new KavroHairline);
    first = false;
    card->addChild(row);
  }
  column->addWidget(card);
  // Takes up the spare height, so a short list stays at the top instead of spreading out.
  column->addStretch(1);
  QWidget* scroll = bill::scrollOf(inner);
  scroll->setObjectName(QStringLiteral("history.body"));
  return scroll;
}

QCoro::Task<> showTableHistory(QWidget* context, QString label, TableId tableId) {
  // Label and id are captured by copy, so the builder does not depend on this coroutine's
  // parameters.
  SheetBuilder build = [label, tableId]() -> QWidget* { return new TableHistorySheet(tableId, label); };
  const SheetOptions options{.size = SheetSize::large};
  // The sheet's result is dropped, as nothing is chosen in it.
  co_await showKavroSheet<bool>(context, std::move(build), options);
}

}  // namespace kavro
