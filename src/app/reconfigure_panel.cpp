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
  bannerBox_ = new QWidget(this);
  bannerColumn_ = new QVBoxLayout(bannerBox_);
  bannerColumn_->setContentsMargins(0, 0, 0, 0);
  bannerColumn_->setSpacing(8);
  column->addWidget(bannerBox_);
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
  if (started_) return;
  started_ = true;
  // First shown inside the sheet, where the state container is found.
  runReported("reconfigure panel", [this] {
    reread();
    timer_ = clock().every(kRereadPeriod, [this] {
      if (!starting_) runReported("reconfigure re-read", [this] { reread(); });
    });
  });
}

void ReconfigurePanel::reread() {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  ready_ = readOr(ready_, [&] { return std::optional(core->reconfigureReadiness()); }, "reconfigure readiness");
  rebuild();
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

  const bool ready = ready_ && ready_->ready();
  for (NoticeBanner* b : banners_) b->deleteLater();
  banners_.clear();
  if (ready) {
    auto* banner = new NoticeBanner(trKey(*core, QStringLiteral("reconfigure.ready")), ChipTone::success, bannerBox_);
    banner->setObjectName(QStringLiteral("reconfigure-ready"));
    banner->setIcon(QStringLiteral("checkmark.circle"));
    banners_ << banner;
  } else if (ready_) {
    for (const ReconfigureBlockerView& blocker : ready_->blockers()) {
      const bool dead = blocker.kind() == BlockerKind::dead;
      auto* banner = new NoticeBanner(blocker.message(), dead ? ChipTone::danger : ChipTone::warning, bannerBox_);
      banner->setObjectName(blockerKey(blocker));
      banner->setIcon(blocker.kind() == BlockerKind::tillOpen ? QStringLiteral("lock")
                                                                   : QStringLiteral("exclamationmark.circle"));
      banners_ << banner;
    }
  }
  for (NoticeBanner* b : banners_) {
    bannerColumn_->addWidget(b);
    b->show();
  }
  blockedHeader_->setVisible(!ready);

  if (failure_) error_->setText(failure_->of(*core));
  error_->setVisible(failure_.has_value());
  errorGap_->setVisible(failure_.has_value());

  push_->setLabel(trKey(*core, pushing_ ? QStringLiteral("reconfigure.pushing") : QStringLiteral("reconfigure.push_now")));
  push_->setBusy(pushing_);
  push_->setButtonEnabled(!pushing_ && !starting_);
  confirm_->setLabel(trKey(*core, QStringLiteral("reconfigure.confirm")));
  confirm_->setBusy(starting_);
  confirm_->setButtonEnabled(ready && !pushing_ && !starting_);
  updateGeometry();
}

void ReconfigurePanel::push() {
  launchFor(this, pushNow(), [] {}, "reconfigure push");
}

QCoro::Task<> ReconfigurePanel::pushNow() {
  pushing_ = true;
  failure_.reset();
  rebuild();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  QPointer<ReconfigurePanel> self(this);
  std::optional<ReconfigureReadinessView> answer;
  try {
    answer = co_await core->reconfigurePushNow();
  } catch (...) {
    // The buttons come back before the failure is reported.
    if (self) {
      pushing_ = false;
      rebuild();
    }
    throw;
  }
  if (!self) co_return;
  pushing_ = false;
  ready_ = std::move(answer);
  rebuild();
}

void ReconfigurePanel::reconfigure() {
  launchFor(this, confirmAndStart(), [] {}, "reconfigure");
}

QCoro::Task<> ReconfigurePanel::confirmAndStart() {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  QPointer<ReconfigurePanel> self(this);
  const bool yes = co_await showKavroConfirm(
      this, trKey(*core, QStringLiteral("common.cancel")), trKey(*core, QStringLiteral("reconfigure.confirm")),
      trKey(*core, QStringLiteral("reconfigure.confirm_title")), trKey(*core, QStringLiteral("reconfigure.confirm_body")));
  if (!yes || !self) co_return;
  starting_ = true;
  failure_.reset();
  rebuild();
  // The reset replaces the container the panel reads from: take the notifier while it is there.
  DeviceResetNotifier& reset = ref_.notifier(deviceResetProvider);
  try {
    co_await core->startReconfigure();
  } catch (const KavroError& error) {
    if (!self) co_return;
    starting_ = false;
    failure_ = UiText::fromError(error);
    reread();
    co_return;
  } catch (...) {
    if (self) {
      starting_ = false;
      failure_ = UiText::fromKey(QStringLiteral("err.generic"));
      reread();
    }
    throw;
  }
  if (self) KavroSheet::close(this);
  reset.reset();
}

QCoro::Task<> showReconfigureSheet(QWidget* context) {
  co_await showKavroSheet<bool>(context, [] { return new ReconfigurePanel(); });
}

}  // namespace kavro
