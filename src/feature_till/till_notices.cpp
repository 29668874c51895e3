/*
 * Draws the till tab's three notices: a till open on another device, bills still open, and the
 * lock. Each keeps a copy of the view it was given; a setter replaces that copy and redraws the
 * existing widgets in place. The first two translate their texts through ref_ and draw first from
 * a whenPlaced callback. The lock notice gets finished texts, so it can draw in its constructor.
 * Actions go back to the owner through callbacks.
 */
#include "feature_till/till_notices.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/modal.h"
#include "records/till_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"

namespace kavro {

namespace {

QVBoxLayout* bareColumn(QWidget* host) {
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

// A stamp the core cannot format is shown as it came, so the line still says when.
QString formatted(KavroBridge& core, const QString& stamp) {
  return readOr(stamp, [&] { return core.formatStamp(stamp); }, "till stamp");
}

}  // namespace

// ---- the till elsewhere ------------------------------------------------------------------------------

TillElsewherePanel::TillElsewherePanel(TillElsewhereView elsewhere, bool canForceClose, bool busy,
                                       std::function<void(const QString&)> onForceClose, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      elsewhere_(std::move(elsewhere)),
      canForceClose_(canForceClose),
      busy_(busy),
      onForceClose_(std::move(onForceClose)),
      parts_(noticeCard(KavroGlyph::alertTriangle, &KavroColors::warning)) {
  // Texts and label start empty here, and rebuild() fills them along with the button's busy state
  // and visibility. That way a language change and new data take the same path.
  setObjectName(QStringLiteral("till.elsewhere"));
  bareColumn(this)->addWidget(parts_.card);
  body_ = new KavroRoleText(QString(), KavroType::body(), &KavroColors::textSecondary);
  since_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted);
  addNoticeLine(parts_, body_);
  addNoticeLine(parts_, since_);
  button_ = new KavroButton(QString(), [this] { launch(confirmForceClose(), "force close elsewhere"); },
                            KavroButtonVariant::danger, KavroButtonSize::regular);
  button_->setObjectName(QStringLiteral("till.force_close_elsewhere"));
  button_->setGlyph(KavroGlyph::lock);
  parts_.card->addChild(button_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// These are plain members that no provider watches, so the redraw has to be called from here.
void TillElsewherePanel::set(TillElsewhereView elsewhere, bool canForceClose, bool busy) {
  elsewhere_ = std::move(elsewhere);
  canForceClose_ = canForceClose;
  busy_ = busy;
  rebuild();
}

QString TillElsewherePanel::body() const {
  return body_->label().text();
}

QString TillElsewherePanel::since() const {
  return since_->label().text();
}

void TillElsewherePanel::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const QString& key) { return trKey(*core, key); };
  parts_.title->setText(tr(QStringLiteral("till.open_elsewhere_title")));
  QString body = tr(QStringLiteral("till.open_elsewhere_body"));
  // The translated sentence carries the {device} placeholder, which lets each language put the
  // device's name where its grammar needs it.
  body.replace(QStringLiteral("{device}"), till::elsewhereDeviceLabel(elsewhere_, tr));
  body_->setText(body);
  // The stamp is isolated so that its digits and marks keep their own order when the sentence
  // around it runs right to left.
  since_->setText(tr(QStringLiteral("till.open_since")) + QLatin1Char(' ') +
                  bidi::isolate(formatted(*core, elsewhere_.openedAt())));
  button_->setLabel(tr(QStringLiteral("till.force_close_elsewhere")));
  button_->setBusy(busy_);
  // Someone who may not force a close still sees the notice, only without the button.
  button_->setVisible(canForceClose_);
}

// Asks first and closes nothing itself: after a yes the owner's callback gets the title text and
// does the rest. The panel can be deleted while the question is open, which turns the QPointer
// null, so self is tested before any member is used. The local shared pointer keeps the core alive
// through the wait.
QCoro::Task<> TillElsewherePanel::confirmForceClose() {
  QPointer<TillElsewherePanel> self(this);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  const bool confirmed = co_await showKavroConfirm(this, tr("common.cancel"), tr("till.force_close_elsewhere"),
                                                   tr("till.force_close_elsewhere"), tr("till.open_elsewhere_title"));
  if (!self || !confirmed) co_return;
  // The language may have changed while the question was up.
  onForceClose_(trKey(*bridge(ref_), QStringLiteral("till.open_elsewhere_title")));
}

// ---- open bills --------------------------------------------------------------------------------------

OpenBillsNoticeBanner::OpenBillsNoticeBanner(OpenBillsNoticeView notice, QWidget* parent)
    : NoticeBanner(QString(), ChipTone::info, parent), ref_(this, [this] { rebuild(); }), notice_(std::move(notice)) {
  // The empty text and info tone given to the base are only a start; the first rebuild sets both
  // from the notice.
  setObjectName(QStringLiteral("till.open_bills"));
  setIcon(QStringLiteral("doc.text"));
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void OpenBillsNoticeBanner::setNotice(OpenBillsNoticeView notice) {
  notice_ = std::move(notice);
  rebuild();
}

void OpenBillsNoticeBanner::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // The wording rule takes its translation and stamp formatting as functions, so it needs no
  // bridge of its own. A stamp that cannot be formatted goes into the sentence raw, through
  // formatted().
  setText(till::openBillsText(
      notice_, [&](const QString& key) { return trKey(*core, key); },
      [&](const QString& stamp) { return formatted(*core, stamp); }));
  setTone(till::openBillsWarn(notice_) ? ChipTone::warning : ChipTone::info);
}

// ---- the lock ----------------------------------------------------------------------------------------

TillLockNotice::TillLockNotice(TillLockView lock, QWidget* parent)
    : QWidget(parent), lock_(std::move(lock)), parts_(noticeCard(KavroGlyph::lock, &KavroColors::textMuted)) {
  setObjectName(QStringLiteral("till.lock_notice"));
  bareColumn(this)->addWidget(parts_.card);
  body_ = new KavroRoleText(QString(), KavroType::body(), &KavroColors::textSecondary);
  addNoticeLine(parts_, body_);
  // The button starts with no label or action and is hidden explicitly, so showing the card does
  // not bring it up. It appears once setRetry supplies an action.
  retry_ = new KavroButton(QString(), nullptr, KavroButtonVariant::secondary, KavroButtonSize::regular);
  retry_->setObjectName(QStringLiteral("till.lock_notice.retry"));
  retry_->setGlyph(KavroGlyph::refresh);
  retry_->hide();
  parts_.card->addChild(retry_);
  refresh();
}

void TillLockNotice::setRetry(const QString& label, std::function<void()> action) {
  // Visibility is decided before the action is moved from, since a moved-from function can no
  // longer be relied on to tell whether it was set. Passing an empty function hides the button
  // again.
  retry_->setVisible(bool(action));
  retry_->setLabel(label);
  retry_->setAction(std::move(action));
}

void TillLockNotice::setLock(TillLockView lock) {
  lock_ = std::move(lock);
  refresh();
}

QString TillLockNotice::title() const {
  return parts_.title->label().text();
}

QString TillLockNotice::body() const {
  return body_->label().text();
}

void TillLockNotice::refresh() {
  // The core's texts come translated already.
  parts_.title->setText(lock_.title());
  body_->setText(lock_.message());
  // The glyph follows whether the till can be opened: a muted lock when it can, a warning triangle
  // when it cannot. Both branches set it, so a changed lock never keeps the previous glyph.
  if (lock_.canOpen()) {
    setRoleGlyph(parts_.glyph, KavroGlyph::lock, &KavroColors::textMuted);
  } else {
    setRoleGlyph(parts_.glyph, KavroGlyph::alertTriangle, &KavroColors::warning);
  }
}

}  // namespace kavro
