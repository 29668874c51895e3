/*
 * Builds a sheet that adds loyalty points for a finished sale and shows the answer. One column
 * holds three parts, a waiting ring, a capture form and an answer, and rebuild() picks between
 * them from the state kept in acts_. Nothing is filled in until the sheet is first shown inside a
 * container. A sale with a known member then starts its award by itself, while any other sale
 * waits for the capture form to supply a token or phone.
 */
#include "feature_checkout/loyalty_award.h"

#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/fallback.h"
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
  // The first match wins, so a queued outcome with 0 units gets the cloud, not the exclamation
  // mark. The colour is returned as a member pointer and looked up in the theme when the mark is
  // drawn up.
  if (outcome.queued()) return {QStringLiteral("icloud.and.arrow.up"), &KavroColors::warning};
  if (outcome.alreadyCollected()) return {QStringLiteral("checkmark.seal"), &KavroColors::accent};
  if (outcome.units() != 0) return {QStringLiteral("checkmark.circle.fill"), &KavroColors::success};
  return {QStringLiteral("exclamationmark.circle"), &KavroColors::textMuted};
}

}  // namespace

// Builds all three parts once with empty texts; rebuild() later fills and switches them rather
// than creating widgets again.
LoyaltyAwardSheet::LoyaltyAwardSheet(QString occurredAt, std::optional<OrderId> orderId,
                                     std::optional<OrderId> receiptId, std::optional<QString> memberId, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      acts_(ref_,
            AwardedSale{.occurredAt = std::move(occurredAt),
                        .orderId = std::move(orderId),
                        .receiptId = std::move(receiptId),
                        .memberId = std::move(memberId)},
            [] { KavroHaptics::impact(); }, [this] { rebuild(); }) {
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
  // The form's token or phone goes through the same award() as the automatic start, so both paths
  // end in acts_.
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
  // Set here as well because rebuild() does nothing before the first show; a known member gets the
  // ring from the start.
  pendingRing_->setVisible(pending());
}

// Kills the token so that a frame callback still waiting does not touch the destroyed sheet.
LoyaltyAwardSheet::~LoyaltyAwardSheet() { alive_.kill(); }

// True only for a known member with neither result nor error yet. An error ends it, which brings
// up the capture form as the way to try again.
bool LoyaltyAwardSheet::pending() const { return acts_.sale().memberId && !acts_.result() && !acts_.error(); }

void LoyaltyAwardSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show without a container leaves started_ false, so a later show can still start the sheet.
  // Once started, hiding and showing again does not award a second time.
  if (started_ || !containerFor(this)) return;
  // Must be set before rebuildNow(), since rebuild() returns at once while it is false.
  started_ = true;
  ref_.rebuildNow();
  if (!acts_.sale().memberId) return;
  // The member is known: award without asking, once the sheet is on screen.
  const AliveToken alive = alive_.token();
  // The sheet can be gone by the next frame, so the token is checked before `this` is used. Both
  // arguments are empty because acts_ already holds the member id.
  clock().postFrame([this, alive] {
    if (alive) launch(award(std::nullopt, std::nullopt), "loyalty award");
  });
}

QCoro::Task<> LoyaltyAwardSheet::award(std::optional<QString> token, std::optional<QString> phone) {
  return acts_.award(std::move(token), std::move(phone));
}

void LoyaltyAwardSheet::rebuild() {
  if (!started_) return;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&core](const QString& key) { return trKey(*core, key); };
  pendingRing_->setVisible(pending());
  // With a known member: ring alone at first, then the form if an error arrives, or the answer if
  // a result does. Without one, the form stays up, marked busy during an award, until there is a
  // result.
  asking_->setVisible(!pending() && !acts_.result());
  answer_->setVisible(acts_.result().has_value());
  title_->setText(tr(QStringLiteral("loyalty.add_points_title")));
  capture_->setBusy(acts_.busy());
  capture_->setError(acts_.error() ? acts_.error()->of(*core) : QString());
  if (acts_.result()) {
    const auto [icon, tone] = resultMark(*acts_.result());
    icon_->setName(icon);
    icon_->setColor(KavroColors::of(this).*tone);
    headline_->setText(loyalty::awardHeadline(tr, *acts_.result()));
    detail_->setText(loyalty::awardDetail(tr, readOr(QString(), [&core] { return core->locale(); }, "award locale"),
                                         *acts_.result()));
    done_->setLabel(tr(QStringLiteral("common.done")));
  }
  updateGeometry();
}

}  // namespace kavro
