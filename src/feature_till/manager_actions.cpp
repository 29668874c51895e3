/*
 * Shows the acts that wait for a manager and takes a picked batch through PIN approval. Banner and
 * page both follow managerActionsProvider; the pick and the last outcome belong to the page and go
 * with it. Pressing authorize fixes the ids, opens the PIN sheet and lets the sheet hand the PIN
 * to the notifier; an outcome then clears the pick and is shown above the list. The page makes its
 * widgets when it is placed, so code that may run earlier has to test for them.
 */
#include "feature_till/manager_actions.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/list_row.h"
#include "design_system/page.h"
#include "design_system/sheet.h"
#include "design_system/states.h"
#include "design_system/tab_stack.h"
#include "feature_checkout/manager_approval.h"
#include "feature_till/till_pieces.h"
#include "records/waste_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/clock.h"
#include "toolkit/empty_layout.h"

namespace kavro {

namespace {

// The approval sheet deals in std::any. The type put in here must stay the BatchAuthorizeView that
// showKavroSheet is asked for below, or the result could not be taken out again. A failure passes
// through the co_await to the sheet.
QCoro::Task<std::any> answered(QCoro::Task<BatchAuthorizeView> authorizing) {
  BatchAuthorizeView outcome = co_await std::move(authorizing);
  co_return std::any(std::move(outcome));
}

// Without a staff name the line starts at the time, with no leading dot. Time and reference are
// wrapped so that each keeps its own order in right-to-left text.
QString metaLine(KavroBridge& core, const ManagerActionView& action) {
  QStringList parts;
  if (!action.staffName().isEmpty()) parts << action.staffName();
  parts << bidi::isolate(core.formatStamp(action.createdAt())) << bidi::ltr(action.refText());
  return parts.join(QStringLiteral(" \u00b7 "));
}

}  // namespace

QCoro::Task<std::optional<BatchAuthorizeView>> askManagerBatch(
    QWidget* context, std::function<QCoro::Task<BatchAuthorizeView>(QString pin)> onSubmit, QString prompt) {
  SheetBuilder build = [onSubmit = std::move(onSubmit), prompt = std::move(prompt)]() -> QWidget* {
    auto* sheet = new ApprovalSheet([onSubmit](QString pin) { return answered(onSubmit(std::move(pin))); }, prompt,
                                    false);
    sheet->setObjectName(QStringLiteral("batch-pin-sheet"));
    return sheet;
  };
  co_return co_await showKavroSheet<BatchAuthorizeView>(context, std::move(build),
                                                        SheetOptions{.size = SheetSize::hug, .maxWidth = 420});
}

// ---- the banner ---------------------------------------------------------------------------------------

ManagerActionsBanner::ManagerActionsBanner(QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), banner_(new NoticeBanner(QString(), ChipTone::warning)) {
  setObjectName(QStringLiteral("review.banner"));
  stretchedColumn(this, 0)->addWidget(banner_);
  banner_->setAction([this] {
    launch(KavroPages::push<bool>(this, [] { return new ManagerActionsScreen(); }), "review page");
  });
  // Not hidden before its first rebuild: a hidden widget placed with its parent is never told so.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void ManagerActionsBanner::rebuild() {
  const auto [count, text] = ref_.select(managerActionsProvider, [](const ManagerActionsView& v) {
    return std::pair(v.count(), v.bannerText());
  });
  banner_->setText(text);
  // The whole widget is hidden at zero, so it takes no room in the layout it stands in.
  setVisible(count > 0);
}

// ---- the page -----------------------------------------------------------------------------------------

ManagerActionsScreen::ManagerActionsScreen(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("review-page"));
  stretchedColumn(this, 0);
  // The texts need the core, which is reached once the page has a place; until then body_ and the
  // other widgets made here are null. rebuildNow comes last because rebuild needs them set.
  whenPlaced(this, [this] {
    const std::shared_ptr<KavroBridge> core = bridge(ref_);
    body_ = new QWidget;
    auto* column = stretchedColumn(body_, 24);
    column->setContentsMargins(0, 16, 0, 24);
    outcome_ = new NoticeBanner(QString(), ChipTone::success);
    outcome_->setIcon(QStringLiteral("checkmark.circle"));
    outcome_->setObjectName(QStringLiteral("review.outcome"));
    offline_ = new NoticeBanner(QString(), ChipTone::info);
    offline_->setIcon(QStringLiteral("wifi.slash"));
    offline_->setObjectName(QStringLiteral("review.offline"));
    rows_ = new QWidget;
    stretchedColumn(rows_, 0);
    list_ = new QWidget;
    auto* listColumn = stretchedColumn(list_, 12);
    auto* card = new KavroCard(rows_);
    card->setFlush(true);
    details_ = new QWidget;
    stretchedColumn(details_, 4);
    listColumn->addWidget(card);
    listColumn->addWidget(details_);
    empty_ = new EmptyState({.icon = QStringLiteral("checkmark.circle"), .title = trKey(*core, QStringLiteral("review.cleared"))});
    empty_->setMinimumHeight(140);
    authorize_ = new KavroButton(trKey(*core, QStringLiteral("review.title")), [this] { authorize(); },
                                 KavroButtonVariant::primary);
    authorize_->setGlyph(KavroGlyph::lock);
    authorize_->setObjectName(QStringLiteral("review.authorize"));
    for (QWidget* w : {static_cast<QWidget*>(outcome_), static_cast<QWidget*>(offline_), list_, empty_,
                       static_cast<QWidget*>(authorize_)})
      column->addWidget(w);
    column->addStretch(1);
    layout()->addWidget(new KavroPageScaffold(touchScroll(body_), {.contentWidth = KavroContentWidth::form,
                                                                   .frameBody = true,
                                                                   .title = trKey(*core, QStringLiteral("review.title"))}));
    ref_.rebuildNow();
  });
}

QStringList ManagerActionsScreen::rowsShown() const {
  QStringList out;
  if (!rows_) return out;
  // Sections are counted from zero and run to the end: review.action.a gives a, and an id such as
  // a.b, with a dot of its own, stays whole. A picked a reads a=1.
  for (KavroListRow* row : rows_->findChildren<KavroListRow*>(Qt::FindDirectChildrenOnly))
    out << row->objectName().section(QLatin1Char('.'), 2) + (row->data().selected ? QStringLiteral("=1") : QStringLiteral("=0"));
  return out;
}

void ManagerActionsScreen::toggle(const QString& actionId) {
  selected_ = review::toggled(selected_, ref_.read(managerActionsProvider).actions(), actionId);
  // The pick is the page's own and no provider reports it, so the redraw has to be asked for.
  rebuild();
}

void ManagerActionsScreen::rebuild() {
  if (!body_) return;
  const ManagerActionsView view = ref_.watch(managerActionsProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Once set, the outcome stays up until the next one or until the page goes. Entries left in
  // remaining() turn it from success to warning.
  outcome_->setVisible(result_.has_value());
  if (result_) {
    outcome_->setText(result_->message());
    outcome_->setTone(result_->remaining().isEmpty() ? ChipTone::success : ChipTone::warning);
  }
  offline_->setVisible(!view.offlineNote().isEmpty());
  offline_->setText(view.offlineNote());
  const bool pending = view.count() > 0;
  list_->setVisible(pending);
  empty_->setVisible(!pending);
  authorize_->setVisible(pending);
  authorize_->setButtonEnabled(view.canAuthorize());
  // A tap on a row leads here through toggle, so the row whose handler is running must not be
  // deleted at once; deleteLater waits for the event loop. Emptying also comes before the return
  // below, or a cleared list would keep its old rows.
  emptyLayout(rows_->layout(), Emptying::deleteLater);
  emptyLayout(details_->layout(), Emptying::deleteLater);
  if (!pending) return;
  bool first = true;
  for (const ManagerActionView& action : view.actions()) {
    if (!first) rows_->layout()->addWidget(new KavroHairline(true));
    first = false;
    // Copied for the tap, since `action` refers into a view that ends with this call.
    const QString id = action.id();
    auto* row = new KavroListRow({.variant = KavroListRowVariant::pick,
                                  .title = action.title(),
                                  .subtitle = metaLine(*core, action),
                                  .glyph = action.status() == ManagerActionStatus::refused ? KavroGlyph::alertTriangle
                                                                                             : KavroGlyph::alertCircle,
                                  .onTap = [this, id] { toggle(id); },
                                  .selected = review::isChosen(selected_, id),
                                  .showChevron = false});
    row->setObjectName(QStringLiteral("review.action.") + id);
    rows_->layout()->addWidget(row);
    details_->layout()->addWidget(new KavroRoleText(action.title() + QStringLiteral(" \u2014 ") + action.subtitle(),
                                               KavroType::bodySm(), &KavroColors::textMuted));
  }
}

void ManagerActionsScreen::authorize() {
  // The ids are those shown as picked when the button is pressed: an act that arrives while the PIN
  // sheet is open is never authorized unseen.
  const QList<QString> ids = review::idsToAuthorize(selected_, ref_.read(managerActionsProvider).actions());
  // With no ids to send, the PIN is not asked for.
  if (ids.isEmpty()) return;
  auto run = [](ManagerActionsScreen* self, AliveToken alive, QList<QString> ids) -> QCoro::Task<> {
    ManagerActionsNotifier& holder = self->ref_.notifier(managerActionsProvider);
    const AliveToken holderAlive = holder.alive();
    const QString prompt = trKey(*self->ref_.read(bridgeProvider), QStringLiteral("review.enter_pin"));
    // The notifier may go while the sheet is open, so its token is tested before the reference is
    // used, and the throw reaches the sheet as a failure. The ids are a copy: each PIN tried is
    // sent with the same ones.
    std::function<QCoro::Task<BatchAuthorizeView>(QString)> submit = [&holder, holderAlive, ids](QString pin) {
      if (!holderAlive) throw KavroError::internal(QStringLiteral("review closed"));
      return holder.authorize(std::move(pin), ids);
    };
    QCoro::Task<std::optional<BatchAuthorizeView>> asked = askManagerBatch(self, std::move(submit), prompt);
    const std::optional<BatchAuthorizeView> outcome = co_await std::move(asked);
    // None means the sheet was dismissed: the pick and the former outcome stay as they were.
    if (!outcome || !alive) co_return;
    self->selected_.clear();
    self->result_ = outcome;
    // The notifier's authorize has already read the list again by the time it answers, so this
    // draws the acts still waiting, with the pick emptied.
    self->rebuild();
  };
  launch(run(this, ref_.alive(), ids), "review authorize");
}

}  // namespace kavro
