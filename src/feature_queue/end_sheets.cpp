#include "feature_queue/end_sheets.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/format.h"
#include "design_system/segmented.h"
#include "design_system/sheet.h"
#include "design_system/view_pieces.h"
#include "feature_queue/incoming_state.h"
#include "feature_queue/queue_pieces.h"
#include "state/wiring.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

QString trimmed(const KavroTextController* c) { return c->text().trimmed(); }

NoticeBanner* errorNotice(QWidget* parent) {
  auto* notice = new NoticeBanner(QString(), ChipTone::danger, parent);
  notice->setIcon(QStringLiteral("exclamationmark.circle"));
  notice->setObjectName(QStringLiteral("end.error"));
  notice->hide();
  return notice;
}

void showError(NoticeBanner* notice, KavroBridge& core, const std::optional<UiText>& error) {
  notice->setVisible(error.has_value());
  if (error) notice->setText(error->of(core));
}

}  // namespace

// ---- decline ---------------------------------------------------------------------------------------

DeclineSheet::DeclineSheet(DeliveryOrderView order, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), order_(std::move(order)),
      reason_(new KavroTextController(QString(), this)) {
  setObjectName(QStringLiteral("decline-sheet"));
  connect(reason_, &KavroTextController::textChanged, this, [this] {
    if (button_) button_->setButtonEnabled(!trimmed(reason_).isEmpty());
  });
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void DeclineSheet::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto [error, busy] = ref_.select(incomingProvider, [](const IncomingState& s) {
    return std::pair(s.error, s.isBusy);
  });
  if (!built_) {
    built_ = true;
    QVBoxLayout* column = columnOf(this, 16, QMargins(20, 20, 20, 20));
    column->addWidget(new KavroRoleText(trKey(*core, QStringLiteral("queue.decline")), KavroType::h2(), &KavroColors::text));
    auto* who = new QWidget(this);
    QHBoxLayout* row = rowOf(who, 8);
    row->addWidget(new KavroRoleText(order_.customerName(), KavroType::body(), &KavroColors::textMuted), 1);
    if (order_.ref()) {
      auto* ref = new KavroRoleText(KavroFormat::ltr(*order_.ref()), KavroType::num(), &KavroColors::textMuted);
      ref->setObjectName(QStringLiteral("end.ref"));
      row->addWidget(ref);
    }
    column->addWidget(who);
    notice_ = errorNotice(this);
    column->addWidget(notice_);
    column->addWidget(new KavroField(reason_, {.kind = KavroFieldKind::note,
                                               .hint = trKey(*core, QStringLiteral("queue.decline_reason")),
                                               .glyph = KavroGlyph::note,
                                               .onSubmitted = [this](const QString&) { confirm(); },
                                               .autofocus = true,
                                               .textInputAction = KavroInputAction::done}));
    button_ = new KavroButton(trKey(*core, QStringLiteral("queue.decline")), [this] { confirm(); },
                              KavroButtonVariant::danger);
    button_->setGlyph(KavroGlyph::xCircle);
    button_->setObjectName(QStringLiteral("end.confirm"));
    button_->setButtonEnabled(false);
    column->addWidget(button_);
  }
  showError(notice_, *core, error);
  button_->setBusy(busy);
}

void DeclineSheet::confirm() {
  const QString reason = trimmed(reason_);
  if (reason.isEmpty()) return;
  IncomingNotifier& queue = ref_.notifier(incomingProvider);
  if (queue.state().isBusy) return;  // one request at a time
  QPointer<DeclineSheet> self(this);
  launch(
      [](QPointer<DeclineSheet> self, QCoro::Task<bool> declining) -> QCoro::Task<> {
        const bool done = co_await std::move(declining);
        if (done && self) KavroSheet::close(self, true);
      }(self, queue.declineDelivery(order_, reason)),
      "decline an online order");
}

// ---- cancel ----------------------------------------------------------------------------------------

CancelSheet::CancelSheet(DeliveryOrderView order, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), order_(std::move(order)),
      reason_(new KavroTextController(QString(), this)) {
  setObjectName(QStringLiteral("cancel-sheet"));
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void CancelSheet::setRestore(bool restore) { restore_ = restore; }

void CancelSheet::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto [error, busy] = ref_.select(incomingProvider, [](const IncomingState& s) {
    return std::pair(s.error, s.isBusy);
  });
  if (!built_) {
    built_ = true;
    QVBoxLayout* column = columnOf(this, 16, QMargins(20, 20, 20, 20));
    column->addWidget(new KavroRoleText(trKey(*core, QStringLiteral("delivery.cancel")), KavroType::h2(), &KavroColors::text));
    column->addWidget(new KavroRoleText(order_.customerName(), KavroType::body(), &KavroColors::textMuted));
    notice_ = errorNotice(this);
    column->addWidget(notice_);
    column->addWidget(new KavroField(reason_, {.kind = KavroFieldKind::note,
                                               .hint = trKey(*core, QStringLiteral("delivery.cancel_reason")),
                                               .glyph = KavroGlyph::note}));
    auto* restoreRow = new QWidget(this);
    QHBoxLayout* row = rowOf(restoreRow, 8);
    row->addWidget(new KavroRoleText(trKey(*core, QStringLiteral("delivery.restore_inventory")), KavroType::body(),
                                &KavroColors::text, 2),
                   1);
    auto* choice = new KavroSegmented<bool>(
        {{false, trKey(*core, QStringLiteral("toggle.off")), QStringLiteral("restore.off"), QString()},
         {true, trKey(*core, QStringLiteral("toggle.on")), QStringLiteral("restore.on"), QString()}},
        restore_, [this](const bool& on) { setRestore(on); }, KavroSegmentStyle::buttons, false, restoreRow);
    restoreChoice_ = choice;
    row->addWidget(choice, 1);
    column->addWidget(restoreRow);
    button_ = new KavroButton(trKey(*core, QStringLiteral("delivery.cancel")), [this] { confirm(); },
                              KavroButtonVariant::danger);
    button_->setGlyph(KavroGlyph::xCircle);
    button_->setObjectName(QStringLiteral("end.confirm"));
    column->addWidget(button_);
  }
  showError(notice_, *core, error);
  button_->setBusy(busy);
}

void CancelSheet::confirm() {
  IncomingNotifier& queue = ref_.notifier(incomingProvider);
  if (queue.state().isBusy) return;
  const QString text = trimmed(reason_);
  const std::optional<QString> reason = text.isEmpty() ? std::nullopt : std::optional(text);
  QPointer<CancelSheet> self(this);
  launch(
      [](QPointer<CancelSheet> self, QCoro::Task<bool> cancelling) -> QCoro::Task<> {
        const bool done = co_await std::move(cancelling);
        if (done && self) KavroSheet::close(self, true);
      }(self, queue.cancelDelivery(order_, reason, restore_)),
      "cancel an online order");
}

// The builders are named: GCC 12 destroys temporaries of a co_await expression twice.
QCoro::Task<> showDeclineSheet(QWidget* context, DeliveryOrderView order) {
  const SheetBuilder builder = [order] { return new DeclineSheet(order); };
  co_await showKavroSheet<bool>(context, builder, {.size = SheetSize::hug, .maxWidth = 540});
}

QCoro::Task<> showCancelSheet(QWidget* context, DeliveryOrderView order) {
  const SheetBuilder builder = [order] { return new CancelSheet(order); };
  co_await showKavroSheet<bool>(context, builder, {.size = SheetSize::hug, .maxWidth = 540});
}

}  // namespace kavro
