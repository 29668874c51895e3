// The camera scanner: Qt Multimedia's camera and ZXing's reader.
#include "platform/device_kit/parts.h"

#include <QCamera>
#include <QCoreApplication>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoSink>

#include <ZXing/ReadBarcode.h>

#include <atomic>

namespace kavro::device_kit {

namespace {

// Decoding is slower than a frame: one decode at a time, at most this often.
constexpr qint64 kDecodeEveryMs = 150;
// Frames are decoded at this width at most; a card held to the camera stays readable.
constexpr int kDecodeWidth = 800;

// A format other than qrCode adds nothing, so a list without it gives the empty set, for which
// decode() returns no codes.
ZXing::BarcodeFormats zxingFormats(const QList<BarcodeFormat>& formats) {
  ZXing::BarcodeFormats out;
  for (BarcodeFormat f : formats)
    if (f == BarcodeFormat::qrCode) out |= ZXing::BarcodeFormat::QRCode;
  return out;
}

QList<ScannedBarcode> decode(const QImage& frame, ZXing::BarcodeFormats formats) {
  // ZXing reads every format when given none; nothing asked is nothing read.
  if (formats.empty()) return {};
  // A 1920x1080 frame is reduced to 800x450; one already 800 wide or less keeps its size.
  QImage gray = frame.width() > kDecodeWidth ? frame.scaledToWidth(kDecodeWidth, Qt::FastTransformation) : frame;
  gray = gray.convertToFormat(QImage::Format_Grayscale8);
  // The view only points at the pixels of gray, which must outlive the read. Image rows are padded
  // to four bytes, so a 798-pixel row takes 800 bytes and the row length has to be given.
  const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                              int(gray.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setTryHarder(false);
  QList<ScannedBarcode> out;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (!result.isValid()) continue;
    const std::string text = result.text();
    // A valid code whose text is empty still counts as found, with no value in place of an empty
    // string.
    out.append(ScannedBarcode{text.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(text))});
  }
  return out;
}

class QtCameraScanner;

// Paints the newest frame so that it covers the box, centred; hands frames to the decoder.
class CameraPreview : public QWidget {
 public:
  CameraPreview(QtCameraScanner* owner, BarcodeDetection onDetect, QWidget* parent)
      : QWidget(parent), owner_(owner), onDetect_(std::move(onDetect)) {
    setObjectName(QStringLiteral("camera-preview"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
  }
  ~CameraPreview() override;

  void showFrame(const QVideoFrame& frame);
  // From here on frames are still shown if given, but none is decoded, and an answer already
  // queued is dropped.
  void detached() { owner_ = nullptr; }
  void detected(const QList<ScannedBarcode>& codes) {
    if (onDetect_ && !codes.isEmpty()) onDetect_(codes);
  }

 protected:
  // Scales the frame until both sides reach the box and cuts the overhang evenly: a 1600x1200
  // frame in a 400x400 box is drawn about 533x400, starting near x = -67.
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF box = size();
    const QSizeF cover = QSizeF(image_.size()).scaled(box, Qt::KeepAspectRatioByExpanding);
    const QRectF target((box.width() - cover.width()) / 2, (box.height() - cover.height()) / 2, cover.width(),
                        cover.height());
    p.drawImage(target, image_);
  }

 private:
  QtCameraScanner* owner_;
  BarcodeDetection onDetect_;
  QImage image_;
  QElapsedTimer sinceDecode_;
  // Shared with the running decode, which clears it at its end even if the preview has been
  // destroyed by then.
  std::shared_ptr<std::atomic<bool>> decoding_ = std::make_shared<std::atomic<bool>>(false);

  friend class QtCameraScanner;
};

class QtCameraScanner : public CameraScanner {
 public:
  // When several cameras face the wanted way, the last one listed is taken. With none, the
  // system's default is used, whichever way it faces; a null device after that means there is no
  // camera.
  QtCameraScanner(const QList<BarcodeFormat>& formats, CameraFacing facing) : formats_(zxingFormats(formats)) {
    const QCameraDevice::Position wanted =
        facing == CameraFacing::front ? QCameraDevice::FrontFace : QCameraDevice::BackFace;
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    for (const QCameraDevice& d : inputs)
      if (d.position() == wanted) device_ = d;
    if (device_.isNull()) device_ = QMediaDevices::defaultVideoInput();
    available_ = !device_.isNull();
  }
  ~QtCameraScanner() override { dispose(); }

  void start() override {
    // A second start does nothing while the camera exists, and a disposed scanner cannot be
    // started again.
    if (disposed_ || camera_ || !available_) return;
    camera_ = std::make_unique<QCamera>(device_);
    session_ = std::make_unique<QMediaCaptureSession>();
    sink_ = std::make_unique<QVideoSink>();
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    // The sink is also the connection's context, so the handler ends with the sink when dispose()
    // destroys it. Frames arriving while there is no preview are dropped.
    QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, sink_.get(), [this](const QVideoFrame& frame) {
      if (preview_) preview_->showFrame(frame);
    });
    QObject::connect(camera_.get(), &QCamera::errorOccurred, camera_.get(), [this](QCamera::Error error) {
      if (error != QCamera::NoError) setAvailable(false);
    });
    camera_->start();
  }

  // Runs its steps once, though the destructor calls it too. The preview is detached first, so its
  // later destruction does not call back here; the session goes before the sink and the camera it
  // was given.
  void dispose() override {
    if (disposed_) return;
    disposed_ = true;
    if (camera_) camera_->stop();
    if (preview_) preview_->detached();
    preview_ = nullptr;
    session_.reset();
    sink_.reset();
    camera_.reset();
  }

  bool hasCamera() const override { return available_ && !disposed_; }
  void setOnAvailability(std::function<void(bool)> onAvailability) override {
    onAvailability_ = std::move(onAvailability);
  }

  QWidget* createPreview(BarcodeDetection onDetect, QWidget* parent) override {
    auto* preview = new CameraPreview(this, std::move(onDetect), parent);
    preview_ = preview;
    return preview;
  }

  void previewGone(CameraPreview* preview) {
    // An older preview may be destroyed after a newer one was made; the comparison keeps the newer
    // one receiving frames.
    if (preview_ == preview) preview_ = nullptr;
  }
  ZXing::BarcodeFormats formats() const { return formats_; }

 private:
  void setAvailable(bool available) {
    if (available_ == available) return;
    available_ = available;
    if (onAvailability_) onAvailability_(available);
  }

  ZXing::BarcodeFormats formats_;
  QCameraDevice device_;
  bool available_ = false;
  bool disposed_ = false;
  std::function<void(bool)> onAvailability_;
  std::unique_ptr<QCamera> camera_;
  std::unique_ptr<QMediaCaptureSession> session_;
  std::unique_ptr<QVideoSink> sink_;
  // The widget belongs to its Qt parent and can be deleted at any time, so it is only watched
  // here.
  QPointer<CameraPreview> preview_;
};

CameraPreview::~CameraPreview() {
  if (owner_) owner_->previewGone(this);
}

void CameraPreview::showFrame(const QVideoFrame& frame) {
  image_ = frame.toImage();
  update();
  // Every frame is painted, but one is decoded only when no decode is running and 150 ms have
  // passed since the last one started. After a 40 ms decode the next waits for the rest of the
  // 150; after a 400 ms decode the next frame is taken at once.
  if (!owner_ || image_.isNull() || decoding_->load()) return;
  if (sinceDecode_.isValid() && sinceDecode_.elapsed() < kDecodeEveryMs) return;
  sinceDecode_.start();
  decoding_->store(true);
  // The decode runs on the pool; its answer comes back to this preview only while it lives.
  const QPointer<CameraPreview> self = this;
  // The job takes its own handle on the image, the formats and the flag, so it touches neither the
  // preview nor the scanner from the pool thread.
  QThreadPool::globalInstance()->start([self, image = image_, formats = owner_->formats(), busy = decoding_] {
    QList<ScannedBarcode> codes = decode(image, formats);
    busy->store(false);
    if (codes.isEmpty()) return;
    // The application is the target rather than the preview, which may be gone by now; the handler
    // runs on the application's thread, where the preview and its owner are checked just before
    // use.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, codes = std::move(codes)] {
          if (self && self->owner_) self->detected(codes);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace

// A still picture takes the same path as a camera frame, so it too is reduced to 800 pixels wide
// before reading.
QList<ScannedBarcode> readBarcodes(const QImage& picture, const QList<BarcodeFormat>& formats) {
  return decode(picture, zxingFormats(formats));
}

std::unique_ptr<CameraScanner> cameraScanner(const QList<BarcodeFormat>& formats, CameraFacing facing) {
  return std::make_unique<QtCameraScanner>(formats, facing);
}

}  // namespace kavro::device_kit
