/*
 * Shows the reconfigure sheet and keeps it in step with its controller. The constructor lays out
 * fixed widgets with empty texts; rebuild() fills in texts, banners and button states, called by
 * the widget ref and by the controller after a change. The first showing starts the reading and
 * the periodic re-read. The buttons launch the controller's coroutines, whose progress comes back
 * through rebuild().
 */
#include "app/reconfigure_panel.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/device_reset.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/clipped_text.h"
#include "design_system/modal.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"

namespace kavro {

namespace {

QWidget* gap(int height, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setFixedHeight(height);
  return w;
}

}  // namespace

// With kind "k" and no reference the key is "blocker-k-": the last dash stays. Blockers of one
// kind are told apart by their reference alone.
QString ReconfigurePanel::blockerKey(const ReconfigureBlockerView& blocker) {
  return QStringLiteral("blocker-") + blocker.kind() + QLatin1Char('-') + blocker.ref().value_or(QString());
}

ReconfigurePanel::ReconfigurePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("reconfigure.panel"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  header_ = new KavroHeader(QString(), this);
  header_->setSafeTop(false);
  header_->setActions({new KavroHeaderAction(KavroGlyph::close, [this] { KavroSheet::close(this); })});
  column->addWidget(header_);
  column->addWidget(gap(8, this));
  body_ = new KavroClippedText(QString(), KavroType::bodySm(), this);
  TextOptions wrap;
  wrap.maxLines = 6;
  body_->label().setOptions(wrap);
  column->addWidget(body_);
  column->addWidget(gap(16, this));
  blockedHeader_ = new KavroSectionHeader(QString(), this);
  column->addWidget(blockedHeader_);
  // The banners get a box of their own, so rebuild() can replace them without disturbing the order
  // of the outer column.
  bannerBox_ = new QWidget(this);
  bannerColumn_ = new QVBoxLayout(bannerBox_);
  bannerColumn_->setContentsMargins(0, 0, 0, 0);
  bannerColumn_->setSpacing(8);
  column->addWidget(bannerBox_);
  // Kept as a member because it is shown and hidden with the error; otherwise 8 pixels of empty
  // space would remain.
  errorGap_ = gap(8, this);
  column->addWidget(errorGap_);
  error_ = new NoticeBanner(QString(), ChipTone::danger, this);
  error_->setObjectName(QStringLiteral("reconfigure-error"));
  error_->setIcon(QStringLiteral("exclamationmark.circle"));
  column->addWidget(error_);
  column->addWidget(gap(16, this));
  push_ = new KavroButton(QString(), [this] { push(); }, KavroButtonVariant::secondary, KavroButtonSize::regular, this);
  push_->setObjectName(QStringLiteral("reconfigure-push"));
  push_->setGlyph(KavroGlyph::refresh);
  column->addWidget(push_);
  column->addWidget(gap(8, this));
  confirm_ = new KavroButton(QString(), [this] { reconfigure(); }, KavroButtonVariant::danger,
                             KavroButtonSize::regular, this);
  confirm_->setObjectName(QStringLiteral("reconfigure-confirm"));
  column->addWidget(confirm_);
  column->addStretch(1);
  errorGap_->hide();
  error_->hide();
}

ReconfigurePanel::~ReconfigurePanel() = default;

void ReconfigurePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget can be shown more than once; the first read and the timer must be set up a single
  // time.
  if (started_) return;
  started_ = true;
  // First shown inside the sheet, where the state container is found.
  runReported("reconfigure panel", [this] {
    reread();
    timer_ = clock().every(kRereadPeriod, [this] {
      // Ticks during a start are skipped, but the timer runs on: if the start fails, readiness is
      // read again at the next tick, at most 2 s later.
      if (!acts_.starting()) runReported("reconfigure re-read", [this] { reread(); });
    });
  });
}

void ReconfigurePanel::reread() { acts_.reread(); }

// Called while acts_ is being initialised, before the constructor's body has made the widgets. The
// functions therefore capture just the panel and reach its members when they run.
ReconfigureViews ReconfigurePanel::views() {
  // This lambda is itself a coroutine and reads its captured panel through the closure, so the
  // closure must live on while the question is open; the controller keeps it in its views.
  return ReconfigureViews{.confirm = [this]() -> QCoro::Task<bool> {
                            const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
                            co_return co_await showKavroConfirm(
                                this, trKey(*core, QStringLiteral("common.cancel")),
                                trKey(*core, QStringLiteral("reconfigure.confirm")),
                                trKey(*core, QStringLiteral("reconfigure.confirm_title")),
                                trKey(*core, QStringLiteral("reconfigure.confirm_body")));
                          },
                          .close = [this] { KavroSheet::close(this); }};
}

QList<NoticeBanner*> ReconfigurePanel::banners() const {
  return banners_;
}

void ReconfigurePanel::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const KavroColors& colors = KavroColors::of(this);
  const qreal side = gutter(layoutOf(this));
  layout()->setContentsMargins(int(side), 16, int(side), 16);
  header_->setTitle(trKey(*core, QStringLiteral("reconfigure.title")));
  body_->setText(trKey(*core, QStringLiteral("reconfigure.body")));
  body_->setColor(colors.textSecondary);
  blockedHeader_->setLabel(trKey(*core, QStringLiteral("reconfigure.blocked_header")));

  // Before the first successful read there is no readiness, which counts as not ready: the blocked
  // header shows, without banners, and confirming is disabled.
  const bool ready = acts_.readiness() && acts_.readiness()->ready();
  // The old banners live until the event loop deletes them; the list is emptied at once so that it
  // holds just the new ones.
  for (NoticeBanner* b : banners_) b->deleteLater();
  banners_.clear();
  if (ready) {
    auto* banner = new NoticeBanner(trKey(*core, QStringLiteral("reconfigure.ready")), ChipTone::success, bannerBox_);
    banner->setObjectName(QStringLiteral("reconfigure-ready"));
    banner->setIcon(QStringLiteral("checkmark.circle"));
    banners_ << banner;
  } else if (acts_.readiness()) {
    for (const ReconfigureBlockerView& blocker : acts_.readiness()->blockers()) {
      const bool dead = blocker.kind() == BlockerKind::dead;
      // Tone and icon are chosen apart: a dead blocker is danger with the exclamation mark, an
      // open till is warning with the lock, and other kinds are warning with the exclamation mark.
      auto* banner = new NoticeBanner(blocker.message(), dead ? ChipTone::danger : ChipTone::warning, bannerBox_);
      banner->setObjectName(blockerKey(blocker));
      banner->setIcon(blocker.kind() == BlockerKind::tillOpen ? QStringLiteral("lock")
                                                                   : QStringLiteral("exclamationmark.circle"));
      banners_ << banner;
    }
  }
  for (NoticeBanner* b : banners_) {
    bannerColumn_->addWidget(b);
    // A hidden widget takes no room in a layout, so the new banners are shown before
    // updateGeometry() below.
    b->show();
  }
  blockedHeader_->setVisible(!ready);

  if (acts_.failure()) error_->setText(acts_.failure()->of(*core));
  error_->setVisible(acts_.failure().has_value());
  errorGap_->setVisible(acts_.failure().has_value());

  push_->setLabel(trKey(*core, acts_.pushing() ? QStringLiteral("reconfigure.pushing") : QStringLiteral("reconfigure.push_now")));
  push_->setBusy(acts_.pushing());
  push_->setButtonEnabled(!acts_.pushing() && !acts_.starting());
  confirm_->setLabel(trKey(*core, QStringLiteral("reconfigure.confirm")));
  confirm_->setBusy(acts_.starting());
  // The two acts exclude each other. During a push on a ready device, both buttons are disabled
  // but only the push button looks busy.
  confirm_->setButtonEnabled(ready && !acts_.pushing() && !acts_.starting());
  updateGeometry();
}

void ReconfigurePanel::push() {
  // Nothing to do on completion: the controller has already reported the result through its
  // changed callback.
  launchFor(this, pushNow(), [] {}, "reconfigure push");
}

QCoro::Task<> ReconfigurePanel::pushNow() { return acts_.pushNow(); }

void ReconfigurePanel::reconfigure() {
  launchFor(this, confirmAndStart(), [] {}, "reconfigure");
}

QCoro::Task<> ReconfigurePanel::confirmAndStart() { return acts_.confirmAndStart(); }

// The bool only fills the sheet's answer type: the panel closes without giving one, and the result
// is dropped.
QCoro::Task<> showReconfigureSheet(QWidget* context) {
  co_await showKavroSheet<bool>(context, [] { return new ReconfigurePanel(); });
}

}  // namespace kavro
