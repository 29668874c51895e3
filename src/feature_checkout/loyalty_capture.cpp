/*
 * Turns three kinds of input into one captured loyalty identity. Camera codes, wedge text and the
 * phone field all end in offer(), which has the core classify the text and passes a token or phone
 * through hand() to the host's callback. Two flags hold back further input: handing_ while that
 * callback runs, and busy_ as the host sets it. Texts and scanner wait for the first show inside
 * the app's container, because both need the core. The scan sheet at the end is one such host: it
 * feeds captures to the checkout and mirrors its busy state and error back.
 */
#include "feature_checkout/loyalty_capture.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/icons.h"
#include "design_system/sheet.h"
#include "design_system/spinner.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_checkout/checkout_provider.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

const QString kToken = QStringLiteral("token");
const QString kPhone = QStringLiteral("phone");
constexpr int kCameraHeight = 220;
constexpr qreal kCameraRadius = 12;

// The wedge: a field nobody sees that a barcode scanner types into. No room, no caret, no
// selection, no on-screen keyboard.
class WedgeField : public QLineEdit {
 public:
  explicit WedgeField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("loyalty.wedge"));
    // Zero size rather than hidden: Qt gives no keyboard focus to a hidden widget, and without
    // focus the scanner's keystrokes would not arrive here.
    setFixedSize(0, 0);
    setFrame(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Text, QPalette::Highlight, QPalette::HighlightedText})
      pal.setColor(role, Qt::transparent);
    setPalette(pal);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

// The camera's picture in a rounded box, or, without a camera, a QR mark and a ready line.
class LoyaltyScanCapture::CameraBox : public QWidget {
 public:
  explicit CameraBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loyalty.camera"));
    setFixedHeight(kCameraHeight);
    icon_ = new KavroIcon(QStringLiteral("qrcode"), 40, this);
    ready_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 2, this);
    ready_->label().setOptions({.maxLines = 2, .alignment = Qt::AlignCenter});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addWidget(ready_);
    column->addStretch(1);
  }
  void setReadyText(const QString& text) { ready_->setText(text); }
  // Lowered beneath its siblings so that the picture never covers the icon and the ready line. The
  // box keeps its size by hand, here and in resizeEvent, as the preview is not in the layout.
  void setPreview(QWidget* preview) {
    preview_ = preview;
    if (preview_) {
      preview_->setParent(this);
      preview_->setGeometry(rect());
      preview_->lower();
    }
  }
  // Can go either way during the widget's life, since the scanner's availability callback calls it
  // as well as startScanner().
  void setCamera(bool camera) {
    camera_ = camera;
    icon_->setVisible(!camera);
    ready_->setVisible(!camera);
    if (preview_) preview_->setVisible(camera);
    update();
  }
  bool placeholder() const { return !camera_; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (preview_) preview_->setGeometry(rect());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCameraRadius, kCameraRadius);
    // A mask clips child widgets too, which is what rounds the preview's corners; the rounded path
    // in paintEvent shapes only the box's own background.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KavroColors& colors = KavroColors::of(this);
    QPainterPath shape;
    // A pen 1 wide is centred on its path. With the half-pixel inset a box 300 wide has its path
    // from 0.5 to 299.5, so the line covers 0 to 300 and is not cut off at the edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCameraRadius, kCameraRadius);
    p.fillPath(shape, camera_ ? QColor(Qt::black) : colors.surfaceSunken);
    if (!camera_) {
      p.setPen(QPen(colors.line, 1));
      p.drawPath(shape);
    }
  }

 private:
  KavroIcon* icon_;
  KavroRoleText* ready_;
  QWidget* preview_ = nullptr;
  bool camera_ = false;
};

// Builds everything with empty texts. The closing refresh() sets visibility only, because started_
// is still false; the labels are filled on the first show.
LoyaltyScanCapture::LoyaltyScanCapture(LoyaltyCapture onCapture, QWidget* parent)
    : QWidget(parent), onCapture_(std::move(onCapture)), ref_(this, [this] { retext(); }) {
  setObjectName(QStringLiteral("loyalty-capture"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  hint_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 3, this);
  hint_->label().setOptions({.maxLines = 3, .alignment = Qt::AlignCenter});
  column->addWidget(hint_);

  cameraBox_ = new CameraBox(this);
  column->addWidget(cameraBox_);
  wedge_ = new WedgeField(this);
  connect(wedge_, &QLineEdit::textChanged, this, [this](const QString& text) { wedgeChanged(text); });
  connect(wedge_, &QLineEdit::returnPressed, this, [this] { wedgeSubmitted(); });
  column->addWidget(wedge_);

  phoneBox_ = new QWidget(this);
  auto* phoneColumn = new QVBoxLayout(phoneBox_);
  phoneColumn->setContentsMargins(0, 0, 0, 0);
  phoneColumn->setSpacing(12);
  phone_ = new KavroTextController(QString(), this);
  phoneField_ = new KavroField(phone_,
                               {.kind = KavroFieldKind::phone,
                                .icon = QStringLiteral("phone.fill"),
                                .onSubmitted = [this](const QString& text) { offer(text, true); },
                                .look = {.height = 52, .radius = 10, .padding = 12}},
                               phoneBox_);
  phoneField_->setObjectName(QStringLiteral("loyalty.phone"));
  // Stays left to right even when the surrounding layout runs right to left.
  phoneField_->setLayoutDirection(Qt::LeftToRight);
  phoneColumn->addWidget(phoneField_);
  lookUp_ = new KavroButton(QString(), [this] { offer(phone_->text(), true); }, KavroButtonVariant::primary,
                            KavroButtonSize::regular, phoneBox_);
  lookUp_->setObjectName(QStringLiteral("loyalty.look_up"));
  phoneColumn->addWidget(lookUp_);
  column->addWidget(phoneBox_);

  ring_ = new KavroSpinner(22, std::nullopt, this);
  column->addWidget(ring_, 0, Qt::AlignHCenter);
  error_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::danger, 4, this);
  error_->setObjectName(QStringLiteral("loyalty.error"));
  error_->label().setOptions({.maxLines = 4, .alignment = Qt::AlignCenter});
  column->addWidget(error_);
  toggle_ = new KavroButton(QString(), [this] { togglePhoneMode(); }, KavroButtonVariant::ghost,
                            KavroButtonSize::compact, this);
  toggle_->setObjectName(QStringLiteral("loyalty.mode"));
  column->addWidget(toggle_, 0, Qt::AlignHCenter);
  error_->hide();
  refresh();
}

LoyaltyScanCapture::~LoyaltyScanCapture() {
  // Killed first, so a callback that still arrives while the timer and the scanner are being shut
  // down finds its token dead and leaves the widget alone.
  alive_.kill();
  wedgeClear_.cancel();
  if (scanner_) scanner_->dispose();
}

void LoyaltyScanCapture::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events repeat, but the scanner must start once. Without a container started_ stays false,
  // so a later show tries again.
  if (started_ || !containerFor(this)) return;
  started_ = true;
  ref_.rebuildNow();
  startScanner();
  const AliveToken alive = alive_.token();
  clock().postFrame([this, alive] {
    // The mode is read when the frame has passed, not when it was asked for: a switch to the phone
    // in between keeps the wedge from taking the focus.
    if (alive && !phoneMode_) wedge_->setFocus(Qt::OtherFocusReason);
  });
}

void LoyaltyScanCapture::startScanner() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  CameraFacing facing = CameraFacing::back;
  try {
    if (core->deviceConfig().scannerCamera() == ScannerCamera::front) facing = CameraFacing::front;
  } catch (const KavroError&) {
    // No device settings: the back camera.
  }
  facing_ = facing;
  scanner_ = CameraScanner::create({BarcodeFormat::qrCode}, facing);
  const AliveToken alive = alive_.token();
  // Registered before start(), so a change reported while the camera starts is not missed.
  scanner_->setOnAvailability([this, alive](bool camera) {
    if (alive) cameraBox_->setCamera(camera);
  });
  cameraBox_->setPreview(scanner_->createPreview(
      [this, alive](const QList<ScannedBarcode>& codes) {
        if (alive) onCamera(codes);
      },
      cameraBox_));
  scanner_->start();
  // Sets the box from the scanner's state right after the start, whether or not the callback has
  // run by now.
  cameraBox_->setCamera(scanner_->hasCamera());
}

QWidget* LoyaltyScanCapture::cameraBox() const { return cameraBox_; }

bool LoyaltyScanCapture::showsPlaceholder() const { return cameraBox_->placeholder(); }

// The hint and the toggle's label depend on the mode, so a mode change has to come through here as
// well as a rebuild by ref_.
void LoyaltyScanCapture::retext() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  auto t = [&core](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  hint_->setText(t(phoneMode_ ? "loyalty.phone_hint" : "loyalty.scan_hint"));
  cameraBox_->setReadyText(t("loyalty.scanner_ready"));
  phoneField_->setHint(t("loyalty.phone_placeholder"));
  phoneField_->input()->setAccessibleName(t("loyalty.phone_label"));
  lookUp_->setLabel(t("loyalty.look_up"));
  toggle_->setLabel(t(phoneMode_ ? "loyalty.scan_card_instead" : "loyalty.use_phone"));
}

void LoyaltyScanCapture::refresh() {
  cameraBox_->setVisible(!phoneMode_);
  phoneBox_->setVisible(phoneMode_);
  lookUp_->setButtonEnabled(!busy_);
  ring_->setVisible(busy_);
  // Before the first show there may be no container to find the core in, so the texts are left
  // alone.
  if (started_) retext();
}

void LoyaltyScanCapture::setBusy(bool busy) {
  // Hosts may repeat the same value on each rebuild. Leaving early means only a real change from
  // busy to idle moves the focus back to the wedge.
  if (busy_ == busy) return;
  const bool finished = busy_ && !busy;
  busy_ = busy;
  refresh();
  if (finished && !phoneMode_) wedge_->setFocus(Qt::OtherFocusReason);
}

void LoyaltyScanCapture::setError(const QString& error) {
  error_->setText(error);
  error_->setVisible(!error.isEmpty());
}

void LoyaltyScanCapture::togglePhoneMode() {
  phoneMode_ = !phoneMode_;
  refresh();
  const AliveToken alive = alive_.token();
  // Waits a frame so the newly shown control is in place. focusForMode() reads the mode only then,
  // so two quick toggles end on the field of the final mode.
  clock().postFrame([this, alive] {
    if (alive) focusForMode();
  });
}

void LoyaltyScanCapture::focusForMode() {
  if (phoneMode_)
    phoneField_->input()->setFocus(Qt::OtherFocusReason);
  else
    wedge_->setFocus(Qt::OtherFocusReason);
}

// A token is taken as soon as the text classifies as one, even in the middle of typing. A phone
// number needs `complete`, because a text still being typed may already look like one before its
// last digits are in.
void LoyaltyScanCapture::offer(const QString& text, bool complete) {
  if (busy_ || handing_) return;
  const LoyaltyScanInput input = bridge(ref_)->classifyLoyaltyInput(text);
  if (input.kind() == kToken) {
    wedgeClear_.cancel();
    {
      // Without the blocker clear() would emit textChanged and re-enter offer() through
      // wedgeChanged() with an empty text, before handing_ is set.
      const QSignalBlocker quiet(wedge_);
      wedge_->clear();
    }
    hand(input.value(), std::nullopt);
  } else if (input.kind() == kPhone && complete) {
    hand(std::nullopt, input.value());
  }
}

void LoyaltyScanCapture::hand(std::optional<QString> token, std::optional<QString> phone) {
  // Set before the launch, so a second text arriving while the host works is dropped in offer().
  handing_ = true;
  // Captures nothing on purpose: a coroutine keeps its parameters in its own frame, while captures
  // would die with this local lambda. The callback is passed as a copy, so it outlasts the widget
  // if the sheet closes in the middle of the call.
  auto run = [](LoyaltyScanCapture* self, AliveToken alive, LoyaltyCapture capture, std::optional<QString> token,
                std::optional<QString> phone) -> QCoro::Task<> {
    // Cleared on every way out; a failure goes on to whoever launched the hand-over.
    struct Clear {
      LoyaltyScanCapture* self;
      AliveToken alive;
      ~Clear() {
        if (alive) self->handing_ = false;
      }
    } clear{self, alive};
    QCoro::Task<> handed = capture(std::move(token), std::move(phone));
    co_await std::move(handed);
  };
  launch(run(this, alive_.token(), onCapture_, std::move(token), std::move(phone)), "loyalty hand-over");
}

// Looks at the first code in the frame only. The camera reports a card again and again while it is
// held up, so repeats are filtered before anything is offered.
void LoyaltyScanCapture::onCamera(const QList<ScannedBarcode>& codes) {
  if (codes.isEmpty() || !codes.first().rawValue) return;
  const QString value = *codes.first().rawValue;
  const Millis now = clock().now();
  // The window slides, as each repeat moves lastCodeAt_. A card seen at 0, 1500 and 3000 ms is
  // handed on once, since each gap is 1500; after a gap of 2000 ms or more it counts as a new
  // scan.
  if (lastCode_ == value && now - lastCodeAt_ < kSameCodeWindow) {
    lastCodeAt_ = now;
    return;
  }
  // Other codes leave before being remembered, so a stray QR code in view does not make the last
  // card count as new.
  if (bridge(ref_)->classifyLoyaltyInput(value).kind() != kToken) return;
  lastCode_ = value;
  lastCodeAt_ = now;
  offer(value, true);
}

// Each change restarts the pause: characters 50 ms apart build up one text, while a gap of 400 ms
// discards the fragment so that it can't run into the next scan. The timer is set before the offer
// because offer() cancels it when the text is a token. Clearing by the timer comes back here with
// an empty text, which starts no new timer.
void LoyaltyScanCapture::wedgeChanged(const QString& text) {
  wedgeClear_.cancel();
  if (!text.isEmpty()) {
    const AliveToken alive = alive_.token();
    wedgeClear_ = clock().after(kWedgePause, [this, alive] {
      if (alive) wedge_->clear();
    });
  }
  offer(text);
}

// Return ends the text, so a phone number counts now too. The text is copied out before the field
// is emptied, and the field is emptied whatever the core makes of it, ready for the next scan.
void LoyaltyScanCapture::wedgeSubmitted() {
  wedgeClear_.cancel();
  const QString text = wedge_->text();
  {
    const QSignalBlocker quiet(wedge_);
    wedge_->clear();
  }
  offer(text, true);
}

// ---- the scan sheet ------------------------------------------------------------------------------

QCoro::Task<> showLoyaltyScanSheet(QWidget* context) {
  SheetBuilder build = [] { return new LoyaltyScanSheet; };
  co_await showKavroSheet<bool>(context, std::move(build), SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
}

LoyaltyScanSheet::LoyaltyScanSheet(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("loyalty-scan-sheet"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  title_ = new KavroRoleText(QString(), styleWith(KavroType::h3(), {.weight = QFont::Bold}), &KavroColors::text, 2, content);
  title_->label().setOptions({.maxLines = 2, .alignment = Qt::AlignCenter});
  column->addWidget(title_);
  capture_ = new LoyaltyScanCapture(
      [this](std::optional<QString> token, std::optional<QString> phone) { return scan(std::move(token), std::move(phone)); },
      content);
  column->addWidget(capture_);
  scroll->setWidget(content);
  // Has to follow setWidget(), which switches the content's background fill on; earlier it would
  // have no effect.
  content->setAutoFillBackground(false);
  outer->addWidget(scroll);
}

// A scan still waiting on the core then ends without trying to close the sheet.
LoyaltyScanSheet::~LoyaltyScanSheet() { alive_.kill(); }

void LoyaltyScanSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (containerFor(this)) ref_.rebuildNow();
}

void LoyaltyScanSheet::rebuild() {
  // Watching, not just reading: later changes of the checkout state run rebuild() again, which is
  // how busy and error reach the capture.
  const CheckoutState s = ref_.watch(checkoutProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  title_->setText(trKey(*core, QStringLiteral("loyalty.scan_title")));
  capture_->setBusy(s.loyaltyBusy);
  capture_->setError(s.loyaltyError ? s.loyaltyError->of(*core) : QString());
}

QCoro::Task<> LoyaltyScanSheet::scan(std::optional<QString> token, std::optional<QString> phone) {
  const AliveToken alive = alive_.token();
  // scanLoyalty takes the phone first and the token second, the reverse of this method. Both have
  // the same type, so the compiler would not notice a swap.
  QCoro::Task<bool> found = ref_.notifier(checkoutProvider).customer().scanLoyalty(std::move(phone), std::move(token));
  const bool attached = co_await std::move(found);
  // When no member was attached the sheet stays open for another try. closing_ keeps a second
  // success from closing it twice.
  if (attached && alive && !closing_) {
    closing_ = true;
    KavroSheet::close(this);
  }
}

}  // namespace kavro
