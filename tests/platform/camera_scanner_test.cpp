// The camera scanner's own parts: reading a QR code out of a picture as a frame would bring it, and
// the camera one where there is no camera to open.
#include <gtest/gtest.h>

#include <QImage>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "platform/camera_scanner.h"

namespace kavro {
namespace {

// A QR code of `text` drawn in the middle of a larger grey picture, as a camera frame shows a card.
QImage frameWithCode(const std::string& text) {
  const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                    .setMargin(2)
                                    .setEncoding(ZXing::CharacterSet::UTF8)
                                    .encode(text, 240, 240);
  QImage frame(1280, 720, QImage::Format_RGB32);
  frame.fill(QColor(150, 150, 150));
  const int left = (frame.width() - bits.width()) / 2;
  const int top = (frame.height() - bits.height()) / 2;
  for (int y = 0; y < bits.height(); ++y)
    for (int x = 0; x < bits.width(); ++x) frame.setPixel(left + x, top + y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return frame;
}

TEST(CameraScanner, ReadsTheQrCodeOfAFrameAndNothingFromAFrameWithout) {
  // A card's code in Latin letters, and one in Arabic letters and digits, read back unchanged.
  for (const QString& text : {QStringLiteral("KV-1001"), QStringLiteral("بطاقة ١٠٠١")}) {
    SCOPED_TRACE(text.toStdString());
    const QList<ScannedBarcode> codes = readBarcodes(frameWithCode(text.toStdString()), {BarcodeFormat::qrCode});
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes.first().rawValue, text);
  }
  QImage blank(640, 480, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_TRUE(readBarcodes(blank, {BarcodeFormat::qrCode}).isEmpty());
  EXPECT_TRUE(readBarcodes(frameWithCode("KV-1001"), {}).isEmpty()) << "no formats asked, none read";
}

TEST(CameraScanner, TheFactoryCanBeReplacedAndPutBack) {
  int made = 0;
  CameraScanner::Factory previous = CameraScanner::setFactory([&made](const QList<BarcodeFormat>& formats, CameraFacing facing) {
    ++made;
    return makeCameraScanner(formats, facing);
  });
  std::unique_ptr<CameraScanner> scanner = CameraScanner::create({BarcodeFormat::qrCode}, CameraFacing::front);
  EXPECT_EQ(made, 1);
  CameraScanner::setFactory(std::move(previous));
  // Whatever this machine has, a disposed scanner has no camera.
  QWidget host;
  QWidget* preview = scanner->createPreview([](const QList<ScannedBarcode>&) {}, &host);
  ASSERT_TRUE(preview);
  scanner->start();
  scanner->dispose();
  EXPECT_FALSE(scanner->hasCamera());
}

}  // namespace
}  // namespace kavro
