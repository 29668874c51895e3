/*
 * Draws a window that follows the start of the application, with a title, a status text and, after
 * a failure, a retry button. The watch on the boot provider reruns rebuild(), which turns the
 * boot's value, error or loading state into a phase and a text and asks for a repaint.
 * paintEvent() then draws from those stored fields and never reads the boot itself. The painted
 * text and the button both take their place from textBox(), so they stay aligned when the window
 * is resized.
 */
#include "app/root_window.h"

#include <QPainter>

#include "app/boot.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/button.h"
#include "design_system/theme.h"
#include "toolkit/failure.h"
#include "toolkit/text_painter.h"

namespace kavro {

namespace {
constexpr int kTextWidth = 480;
constexpr int kTitleHeight = 40;
constexpr int kStatusHeight = 72;
constexpr int kGap = 16;
}  // namespace

RootWindow::RootWindow(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), ref_(container, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("rootWindow"));
  setWindowTitle(QStringLiteral("Kavro Cashier"));
  // Tells Qt not to erase the background first; paintEvent() has to keep filling the whole rect
  // for this to hold.
  setAttribute(Qt::WA_OpaquePaintEvent);
  provideContainer(this, container);
  retry_ = new KavroButton(
      QString(), [&container] { container.invalidate(bootProvider); }, KavroButtonVariant::primary,
      KavroButtonSize::regular, this);
  retry_->setObjectName(QStringLiteral("bootRetry"));
  retry_->hide();
  resize(1280, 800);
  // Has to come after retry_ is made, because rebuild() hides, labels and shows it.
  ref_.rebuildNow();
}

void RootWindow::rebuild() {
  const AsyncValue<BootData> boot = ref_.watch(bootProvider);
  // Tested first, so a value wins even when the state also carries an error.
  if (boot.hasValue()) {
    phase_ = Phase::ready;
    const std::shared_ptr<KavroBridge>& bridge = boot.valueOrNone()->core.bridge();
    status_ = QStringLiteral("The core (version %1) has started.").arg(bridge->version());
    retry_->hide();
  } else if (boot.hasError()) {
    // The failed page stays up, its retry busy, while a retried boot runs.
    phase_ = Phase::failed;
    try {
      std::rethrow_exception(boot.error());
    } catch (const BootFailure& failure) {
      status_ = failure.message();
      retry_->setLabel(failure.retryLabel());
    } catch (...) {
      status_ = describeException(boot.error());
      retry_->setLabel(bootRetryFallback());
    }
    retry_->setBusy(boot.isLoading());
    retry_->show();
    // The new label can change the button's size hint, so it is centred again.
    placeRetry();
  } else {
    phase_ = Phase::booting;
    status_ = QStringLiteral("Starting…");
    retry_->hide();
  }
  update();
}

QRectF RootWindow::textBox() const {
  // At the starting height of 800, top is 400 - 56 - 16 = 328, so the box ends at 440 and the
  // button starts at 456.
  const qreal top = height() / 2.0 - (kTitleHeight + kStatusHeight) / 2.0 - kGap;
  return QRectF((width() - kTextWidth) / 2.0, top, kTextWidth, kTitleHeight + kStatusHeight);
}

void RootWindow::resizeEvent(QResizeEvent*) {
  placeRetry();
}

void RootWindow::placeRetry() {
  const QSize button = retry_->sizeHint();
  const QRectF box = textBox();
  retry_->setGeometry(QRect(QPoint(int((width() - button.width()) / 2.0), int(box.bottom() + kGap)), button));
}

void RootWindow::paintEvent(QPaintEvent*) {
  const KavroColors& colors = KavroThemeManager::forWidget(this).colors();
  QPainter painter(this);
  painter.fillRect(rect(), colors.canvas);
  const QRectF box = textBox();
  TextOptions centred;
  centred.alignment = Qt::AlignHCenter | Qt::AlignTop;
  painter.setPen(colors.text);
  TextPainter::paint(painter, QRectF(box.topLeft(), QSizeF(box.width(), kTitleHeight)), windowTitle(),
                     KavroType::h2(), centred);
  centred.maxLines = 3;
  painter.setPen(phase_ == Phase::failed ? colors.danger : colors.textSecondary);
  TextPainter::paint(painter, QRectF(box.left(), box.top() + kTitleHeight, box.width(), kStatusHeight),
                     status_, KavroType::body(), centred);
}

}  // namespace kavro
