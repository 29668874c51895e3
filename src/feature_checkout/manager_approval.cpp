/*
 * Shows a sheet that takes a manager's PIN and closes with the approval it earned. Return in the
 * field and the button both lead to approve(), which checks the PIN, goes busy and launches run().
 * That awaits the submit call and either closes the sheet with the answer or shows the refusal and
 * lets the manager try again. rebuild() puts busy_ and error_ on the widgets, so it has to follow
 * each change of them.
 */
#include "feature_checkout/manager_approval.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/focus.h"
#include "design_system/sheet.h"
#include "design_system/touch.h"
#include "toolkit/async.h"

namespace kavro {

QCoro::Task<std::optional<ApprovalView>> askManagerWith(QWidget* context, ApproveWithPin approve, QString reason) {
  SheetBuilder build = [approve = std::move(approve), reason = std::move(reason)] {
    return new ApprovalSheet(approve, reason);
  };
  co_return co_await showKavroSheet<ApprovalView>(context, std::move(build),
                                                  SheetOptions{.size = SheetSize::hug, .maxWidth = 420});
}

namespace {

// Packs the approval into std::any, the one answer type the sheet handles, so the same sheet can
// serve submit calls with other results.
QCoro::Task<std::any> answered(QCoro::Task<ApprovalView> approving) {
  ApprovalView approval = co_await std::move(approving);
  co_return std::any(std::move(approval));
}

}  // namespace

// Only adapts the typed call to SubmitPin and delegates; the description line is switched on for
// this form.
ApprovalSheet::ApprovalSheet(ApproveWithPin approveCall, QString reason, QWidget* parent)
    : ApprovalSheet([approveCall = std::move(approveCall)](QString pin) { return answered(approveCall(std::move(pin))); },
                    std::move(reason), true, parent) {}

ApprovalSheet::ApprovalSheet(SubmitPin submit, QString prompt, bool described, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      submit_(std::move(submit)),
      reason_(std::move(prompt)),
      described_(described) {
  setObjectName(QStringLiteral("approval-sheet"));
  pin_ = new KavroTextController(QString(), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  title_ = new KavroRoleText(QString(), KavroType::h3(), &KavroColors::text, 2, this);
  reasonText_ = new KavroRoleText(reason_, KavroType::body(), &KavroColors::textSecondary, 1000, this);
  reasonText_->setObjectName(QStringLiteral("approval.reason"));
  desc_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 1000, this);
  field_ = new KavroField(pin_, KavroFieldOptions{.kind = KavroFieldKind::pin,
                                                  .icon = QStringLiteral("lock"),
                                                  .onSubmitted = [this](const QString&) { approve(); },
                                                  .maxLength = kMaxPinLength},
                          this);
  field_->setObjectName(QStringLiteral("approval.pin"));
  banner_ = new NoticeBanner(QString(), ChipTone::danger, this);
  banner_->setIcon(QStringLiteral("exclamationmark.circle"));
  banner_->setObjectName(QStringLiteral("approval.error"));
  banner_->hide();
  button_ = new KavroButton(QString(), [this] { approve(); }, KavroButtonVariant::primary);
  button_->setIcon(QStringLiteral("checkmark.circle"));
  button_->setObjectName(QStringLiteral("approval.approve"));
  // The casts give the list a single element type, which a braced list in a range-for needs.
  for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(reasonText_), static_cast<QWidget*>(desc_),
                     static_cast<QWidget*>(field_), static_cast<QWidget*>(banner_), static_cast<QWidget*>(button_)})
    column->addWidget(w);
}

ApprovalSheet::~ApprovalSheet() {
  // The PIN leaves no copy behind once the sheet has gone.
  pin_->clear();
}

void ApprovalSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The constructor leaves title, hint and button label empty, so the first show has to fill them.
  rebuild();
  // A sheet shown again doesn't pull the focus back to the PIN field.
  if (!focusAsked_) {
    focusAsked_ = true;
    EntranceFocus::focusAfterEntrance(this, field_->input());
  }
}

void ApprovalSheet::rebuild() {
  if (!containerFor(this)) return;  // texts come from the core, found once the sheet sits in the app
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  title_->setText(trKey(*core, QStringLiteral("approval.title")));
  desc_->setText(trKey(*core, QStringLiteral("approval.desc")));
  desc_->setVisible(described_);
  field_->setHint(trKey(*core, QStringLiteral("approval.pin")));
  button_->setLabel(trKey(*core, QStringLiteral("approval.approve")));
  field_->setFieldEnabled(!busy_);
  button_->setBusy(busy_);
  banner_->setVisible(error_.has_value());
  if (error_) banner_->setText(error_->of(*core));
}

void ApprovalSheet::approve() {
  // Return still reaches this method by its own path, so the check stands here and not just in the
  // button's state.
  if (busy_) return;
  // Spaces around the PIN neither count towards its length nor get sent.
  const QString pin = pin_->text().trimmed();
  if (pin.size() < kMinPinLength) return;
  // Raised before the launch, so a second tap or Return can't send the PIN twice.
  busy_ = true;
  error_.reset();
  rebuild();
  launch(run(pin), "manager approval");
}

QCoro::Task<> ApprovalSheet::run(QString pin) {
  // Taken before the await, since the sheet may be dismissed while the call is out; after it no
  // member is touched without asking this token.
  const AliveToken alive = ref_.alive();
  // A local copy keeps the callable alive in the coroutine's frame even if the sheet and its
  // submit_ are gone.
  const SubmitPin submit = submit_;
  std::any answer;
  std::optional<KavroError> refused;
  try {
    answer = co_await submit(std::move(pin));
  } catch (const KavroError& e) {
    refused = e;
  }
  if (refused) {
    // Needs nothing from the sheet, so the warning is felt even when the sheet was dismissed
    // before the refusal came.
    KavroHaptics::warning();
    if (!alive) co_return;
    busy_ = false;
    error_ = refusalText(*refused);
    // The refused PIN is wiped, so the next try starts from an empty field.
    pin_->clear();
    rebuild();
    co_return;
  }
  // Busy stays on while the sheet leaves; a late approval after a dismissal goes nowhere.
  if (alive) KavroSheet::close(this, std::move(answer));
}

}  // namespace kavro
