/*
 * Builds the PIN sheet and runs the path from that sheet to the message modal. The button and the
 * field's submit both enter through go(), which checks the length and launches the controller's
 * punch. The controller answers through callbacks: a redraw when its state changes, a close that
 * carries the punch out as the sheet's result, or a warning that clears the PIN. punchFrom waits
 * for the sheet first and opens the modal after it, if there was a punch and its context still
 * exists.
 */
#include "feature_till/till_punch.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/modal.h"
#include "design_system/sheet.h"
#include "design_system/touch.h"
#include "feature_till/till_pieces.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/navigator.h"

namespace kavro {

TillPunchSheet::TillPunchSheet(QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      pin_(new KavroTextController(QString(), this)),
      acts_(ref_,
            TillPunchViews{.punched = [this](TillPunchView punch) { KavroSheet::close(this, std::move(punch)); },
                           .refused =
                               [this] {
                                 KavroHaptics::warning();
                                 pin_->clear();
                               }},
            [this] { rebuild(); }) {
  setObjectName(QStringLiteral("till-punch-sheet"));
  auto* column = stretchedColumn(this, 12);
  column->setContentsMargins(24, 24, 24, 24);
  auto* title = new KavroRoleText(QString(), KavroType::h3(), &KavroColors::text);
  title->setObjectName(QStringLiteral("till-punch.title"));
  auto* hint = new KavroRoleText(QString(), KavroType::body(), &KavroColors::textSecondary);
  hint->setObjectName(QStringLiteral("till-punch.hint"));
  field_ = new KavroField(pin_, {.kind = KavroFieldKind::pin,
                                 .icon = QStringLiteral("lock"),
                                 .onSubmitted = [this](const QString&) { go(); },
                                 .autofocus = true,
                                 .maxLength = kMaxPin});
  field_->setObjectName(QStringLiteral("till-punch.pin"));
  banner_ = new NoticeBanner(QString(), ChipTone::danger);
  banner_->setIcon(QStringLiteral("exclamationmark.circle"));
  banner_->setObjectName(QStringLiteral("till-punch.error"));
  button_ = new KavroButton(QString(), [this] { go(); });
  button_->setObjectName(QStringLiteral("till-punch.button"));
  button_->setIcon(QStringLiteral("clock"));
  for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(hint), static_cast<QWidget*>(field_),
                     static_cast<QWidget*>(banner_), static_cast<QWidget*>(button_)})
    column->addWidget(w);
  // The texts above are created empty; this first rebuild fills them in once the sheet is placed.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

TillPunchSheet::~TillPunchSheet() {
  // The PIN goes with the sheet.
  pin_->clear();
}

void TillPunchSheet::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  findChild<KavroRoleText*>(QStringLiteral("till-punch.title"))->setText(tr("staff.till_punch"));
  findChild<KavroRoleText*>(QStringLiteral("till-punch.hint"))->setText(tr("staff.till_punch_hint"));
  field_->setHint(tr("staff.till_punch_pin"));
  field_->setAccessibleName(tr("staff.till_punch_pin"));
  field_->setFieldEnabled(!acts_.busy());
  // The text is read only when there is an error; without one the banner keeps its old text and is
  // hidden by the next line.
  if (acts_.error()) banner_->setText(acts_.error()->of(*core));
  banner_->setVisible(acts_.error().has_value());
  button_->setLabel(tr("staff.till_punch"));
  button_->setBusy(acts_.busy());
}

void TillPunchSheet::go() {
  if (acts_.busy()) return;
  const QString pin = pin_->text();
  // Trimming serves the length check alone, and the PIN goes out untrimmed: " 123 " trims to three
  // characters and is not sent, while "1234 " trims to four and is sent with its space.
  if (pin.trimmed().size() < kMinPin) return;
  launch(acts_.punch(pin), "till punch");
}

QCoro::Task<std::optional<TillPunchView>> showTillPunch(QWidget* context) {
  QCoro::Task<std::optional<TillPunchView>> shown = showKavroSheet<TillPunchView>(
      context, [] { return new TillPunchSheet(); }, SheetOptions{.size = SheetSize::hug, .maxWidth = 420});
  co_return co_await std::move(shown);
}

QCoro::Task<> punchFrom(QWidget* context) {
  const QPointer<QWidget> guard(context);
  QCoro::Task<std::optional<TillPunchView>> asking = showTillPunch(context);
  const std::optional<TillPunchView> punch = co_await std::move(asking);
  // No value means the sheet closed without a punch; a null guard means the context was destroyed
  // during the wait, and the container lookup below needs it.
  if (!punch || !guard) co_return;
  const std::shared_ptr<KavroBridge> core =
      detail::readState<std::shared_ptr<KavroBridge>>(*containerFor(guard), bridgeProvider.id);
  const QString done = trKey(*core, QStringLiteral("common.done"));
  const QString message = punch->message();
  QCoro::Task<std::optional<bool>> modal = showKavroModal<bool>(guard, [message, done]() -> QWidget* {
    auto* body = new KavroModalBody(message, std::nullopt, {done, nullptr, false});
    body->setObjectName(QStringLiteral("till-punch.modal"));
    QPointer<KavroModalBody> self(body);
    // The action is set after construction because it needs a pointer to the finished body, which
    // the constructor call above could not yet supply.
    body->primaryButton()->setAction([self] {
      if (!self) return;
      if (Navigator* nav = Navigator::maybeOf(self)) nav->maybePop(true);
    });
    return body;
  });
  co_await std::move(modal);
}

}  // namespace kavro
