/*
 * Draws the open till's sync state as one row: a spinner or glyph, a sentence, a count of pending
 * items and a retry button. The constructor creates the pieces once without texts, and rebuild()
 * fills, shows or hides them from tillSyncProvider's state. sync::stripLook() decides between
 * running, stale and done; faceOf() turns that look into words and colours, while rebuild() uses
 * it for the spinner and the button.
 */
#include "feature_till/till_sync.h"

#include <QHBoxLayout>

#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/spinner.h"
#include "design_system/status_value.h"
#include "feature_till/till_pieces.h"
#include "records/sync_rules.h"
#include "state/wiring.h"
#include "toolkit/accessible_control.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"

namespace kavro {

namespace {

// The role is a pointer to a member of KavroColors, so it names a palette entry rather than a
// fixed colour. The tone picks the glyph and the spinner's colour.
struct StripFace {
  QString text;
  QColor KavroColors::*role;
  KavroTone tone;
};

StripFace faceOf(KavroBridge& core, const TillOpenSyncView& view, bool retrying) {
  const auto tr = [&](const QString& key) { return trKey(core, key); };
  switch (sync::stripLook(view, retrying)) {
    case sync::StripLook::running:
      return {tr(QStringLiteral("sync.running")), &KavroColors::accent, KavroTone::accent};
    case sync::StripLook::stale: {
      QString text = tr(sync::staleReasonKey(view));
      // A stamp that cannot be formatted is shown raw, and a missing one becomes a dash: "Last
      // sent {time}" would then read "Last sent —". The isolate keeps the stamp's direction from
      // disturbing a right-to-left sentence.
      const std::optional<QString> stamp = sync::stripStamp(view);
      const QString time =
          stamp ? bidi::isolate(readOr(*stamp, [&] { return core.formatStamp(*stamp); }, "sync strip stamp"))
                : QStringLiteral("\u2014");
      text.replace(QStringLiteral("{time}"), time);
      return {text, &KavroColors::warning, KavroTone::warning};
    }
    // Leaves the switch for the return below, which also gives the function a result after the
    // switch.
    case sync::StripLook::done:
      break;
  }
  return {tr(QStringLiteral("sync.done")), &KavroColors::success, KavroTone::success};
}

// A status without a glyph of its own resolves to its tone's default, so the strip uses the same
// signs as other statuses.
KavroGlyph toneGlyph(KavroTone tone) {
  return KavroStatus{.label = QString(), .tone = tone, .glyph = std::nullopt}.resolvedGlyph();
}

}  // namespace

TillSyncStrip::TillSyncStrip(bool inHeader, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), inHeader_(inHeader) {
  setObjectName(QStringLiteral("till.sync_strip"));
  setMinimumHeight(48);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  spinner_ = new KavroSpinner(16);
  glyph_ = roleGlyph(KavroGlyph::checkCircle, 16, &KavroColors::success);
  text_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textSecondary, 1);
  pending_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 1);
  pending_->setObjectName(QStringLiteral("till.sync_strip.pending"));
  pending_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  // Ignored width with stretch 1 gives the sentence whatever room is left, so a long one cannot
  // widen the strip; the count beside it never grows past its own size hint.
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  retry_ = new KavroButton(QString(), nullptr, KavroButtonVariant::ghost, KavroButtonSize::compact);
  retry_->setObjectName(QStringLiteral("till.sync_strip.retry"));
  // The notifier is looked up at each press, and launch() runs the retry because a press handler
  // cannot await it.
  retry_->setAction([this] { launch(ref_.notifier(tillSyncProvider).retry(), "till sync retry"); });
  row->addWidget(spinner_, 0, Qt::AlignVCenter);
  row->addWidget(glyph_, 0, Qt::AlignVCenter);
  row->addWidget(text_, 1, Qt::AlignVCenter);
  row->addWidget(pending_, 0, Qt::AlignVCenter);
  row->addWidget(retry_, 0, Qt::AlignVCenter);
  setAccessibleDescription(QString());
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

QString TillSyncStrip::text() const {
  return text_->label().text();
}

void TillSyncStrip::rebuild() {
  // Watched before the early return below, so a hidden strip still hears the change that brings it
  // back.
  const TillSyncState state = ref_.watch(tillSyncProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Without a view there is nothing to show; in the header, tillSyncShowsInHeader() must agree as
  // well, judged at the current wall time.
  const bool shown =
      state.view && (!inHeader_ || tillSyncShowsInHeader(*state.view, clock().wallNow()));
  setVisible(shown);
  if (!shown) return;
  const TillOpenSyncView& view = *state.view;
  const StripFace face = faceOf(*core, view, state.retrying);
  busy_ = sync::stripLook(view, state.retrying) == sync::StripLook::running;
  // At most one of busy_ and stale holds: running shows the spinner, stale the glyph with the
  // retry button, done the glyph alone.
  const bool stale = sync::stripLook(view, state.retrying) == sync::StripLook::stale;
  spinner_->setColor(toneColors(face.tone, KavroColors::of(this)).foreground);
  spinner_->setVisible(busy_);
  setRoleGlyph(glyph_, toneGlyph(face.tone), face.role);
  glyph_->setVisible(!busy_);
  text_->setText(face.text);
  text_->label().setRevealText(face.text);
  const bool pending = view.pendingCount() > 0;
  if (pending) {
    // With 3 pending, {count} becomes "3", marked left-to-right for right-to-left texts. At 0 the
    // label is hidden and its old text stays unseen.
    pending_->setText(trKey(*core, QStringLiteral("sync.pending_count"))
                          .replace(QStringLiteral("{count}"), bidi::ltr(QString::number(view.pendingCount()))));
  }
  pending_->setVisible(pending);
  // The button was created without a label, so each rebuild sets it in the core's current wording.
  retry_->setLabel(trKey(*core, QStringLiteral("sync.retry")));
  retry_->setVisible(stale);
  // A live region: the name is the text, and a new name is announced.
  setLiveText(this, face.text);
}

}  // namespace kavro
