#include "feature_checkout/loyalty_award.h"

#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/icons.h"
#include "design_system/sheet.h"
#include "design_system/spinner.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_checkout/loyalty_capture.h"
#include "records/loyalty_rules.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

namespace {

// The result's mark follows the headline's order.
std::pair<QString, QColor KavroColors::*> resultMark(const LoyaltyAwardOutcome& outcome) {
  if (outcome.queued()) return {QStringLiteral("icloud.and.arrow.up"), &KavroColors::warning};
  if (outcome.alreadyCollected()) return {QStringLiteral("checkmark.seal"), &KavroColors::accent};
  if (outcome.units() != 0) return {QStringLiteral("checkmark.circle.fill"), &KavroColors::success};
  return {QStringLiteral("exclamationmark.circle"), &KavroColors::textMuted};
}

}  // namespace

LoyaltyAwardSheet::LoyaltyAwardSheet(QString occurredAt, std::optional<QString> orderId,
                                     std::optional<QString> receiptId, std::optional<QString> memberId, QWidget* parent)
    : QWidget(parent),
      occurredAt_(std::move(occurredAt)),
      orderId_(std::move(orderId)),
      receiptId_(std::move(receiptId)),
      memberId_(std::move(memberId)),
      ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("loyalty-award-sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);

  pendingRing_ = new KavroSpinner(26, std::nullopt, this);
  pendingRing_->setObjectName(QStringLiteral("loyalty.award.pending"));
  column->addWidget(pendingRing_, 0, Qt::AlignCenter);

  asking_ = new QWidget(this);
  auto* ask = new QVBoxLayout(asking_);
  ask->setContentsMargins(0, 0, 0, 0);
  ask->setSpacing(8);
  title_ = new KavroRoleText(QString(), KavroType::h3(), &KavroColors::text, 2, asking_);
  title_->label().setOptions({.maxLines = 2, .alignment = Qt::AlignCenter});
  ask->addWidget(title_);
  capture_ = new LoyaltyScanCapture(
      [this](std::optional<QString> token, std::optional<QString> phone) { return award(std::move(token), std::move(phone)); },
      asking_);
  ask->addWidget(capture_);
  column->addWidget(asking_);

  answer_ = new QWidget(this);
  auto* shown = new QVBoxLayout(answer_);
  shown->setContentsMargins(0, 0, 0, 0);
  shown->setSpacing(12);
  icon_ = new KavroIcon(QString(), 26, answer_);
  icon_->setObjectName(QStringLiteral("loyalty.award.icon"));
  shown->addWidget(icon_, 0, Qt::AlignHCenter);
  headline_ = new KavroRoleText(QString(), KavroType::h3(), &KavroColors::text, 2, answer_);
  headline_->setObjectName(QStringLiteral("loyalty.award.headline"));
  headline_->label().setOptions({.maxLines = 2, .alignment = Qt::AlignCenter});
  shown->addWidget(headline_);
  detail_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 3, answer_);
  detail_->setObjectName(QStringLiteral("loyalty.award.detail"));
  detail_->label().setOptions({.maxLines = 3, .alignment = Qt::AlignCenter});
  shown->addWidget(detail_);
  done_ = new KavroButton(QString(), [this] { KavroSheet::close(this, true); }, KavroButtonVariant::primary,
                          KavroButtonSize::regular, answer_);
  done_->setObjectName(QStringLiteral("loyalty.award.done"));
  shown->addWidget(done_);
  column->addWidget(answer_);
  asking_->hide();
  answer_->hide();
  pendingRing_->setVisible(pending());
}

LoyaltyAwardSheet::~LoyaltyAwardSheet() { alive_.kill(); }

bool LoyaltyAwardSheet::pending() const { return memberId_ && !result_ && !error_; }

void LoyaltyAwardSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_ || !containerFor(this)) return;
  started_ = true;
  ref_.rebuildNow();
  if (!memberId_) return;
  // The member is known: award without asking, once the sheet is on screen.
  const AliveToken alive = alive_.token();
  clock().postFrame([this, alive] {
    if (alive) launch(award(std::nullopt, std::nullopt), "loyalty award");
  });
}

QCoro::Task<> LoyaltyAwardSheet::award(std::optional<QString> token, std::optional<QString> phone) {
  const AliveToken alive = alive_.token();
  busy_ = true;
  error_.reset();
  rebuild();
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // A scan names its own member; the charge's member counts only without one.
  const std::optional<QString> memberId = token || phone ? std::nullopt : memberId_;
  const std::optional<QString> orderId = orderId_;
  const std::optional<QString> receiptId = receiptId_;
  const QString occurredAt = occurredAt_;
  std::optional<LoyaltyAwardOutcome> outcome;
  try {
    QCoro::Task<LoyaltyAwardOutcome> awarding = core->loyaltyAward(orderId, receiptId, occurredAt, token, phone, memberId);
    outcome = co_await std::move(awarding);
  } catch (const KavroError& e) {
    if (!alive) co_return;
    error_ = UiText::fromError(e);
  } catch (...) {
    if (alive) {
      busy_ = false;
      rebuild();
    }
    throw;
  }
  if (!alive) co_return;
  if (outcome) {
    result_ = std::move(outcome);
    KavroHaptics::impact();
  }
  busy_ = false;
  rebuild();
}

void LoyaltyAwardSheet::rebuild() {
  if (!started_) return;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&core](const QString& key) { return trKey(*core, key); };
  pendingRing_->setVisible(pending());
  asking_->setVisible(!pending() && !result_);
  answer_->setVisible(result_.has_value());
  title_->setText(tr(QStringLiteral("loyalty.add_points_title")));
  capture_->setBusy(busy_);
  capture_->setError(error_ ? error_->of(*core) : QString());
  if (result_) {
    const auto [icon, tone] = resultMark(*result_);
    icon_->setName(icon);
    icon_->setColor(KavroColors::of(this).*tone);
    headline_->setText(loyalty::awardHeadline(tr, *result_));
    detail_->setText(loyalty::awardDetail(tr, *result_));
    done_->setLabel(tr(QStringLiteral("common.done")));
  }
  updateGeometry();
}

}  // namespace kavro
