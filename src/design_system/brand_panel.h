#pragma once
// The brand artwork (symbol and lockup, chosen by theme brightness and script) and the brand panel,
// the decorated half of the sign-in layout on wide screens.

#include <QImage>
#include <QString>
#include <QWidget>

namespace kavro {

// The artwork's resource path: ":/brand/symbol_primary.png" and the like.
QString symbolAsset(bool dark);
QString lockupAsset(bool arabic, bool dark);

// The artwork at `path` as shipped ready to draw in `box` on a screen of `pixelRatio`: premultiplied
// pixels already scaled to the device pixels drawn, read where the resource lies (no copy, nothing
// decoded). Shipped for the sizes the screens draw (the watermark 360, the symbol 56, the lockup
// 220 x 28) at ratios 1 and 2; a null image for any other.
QImage readyArtwork(const QString& path, const QSizeF& box, qreal pixelRatio);
QString readyArtworkPath(const QString& path, const QSizeF& box, qreal pixelRatio);

// On screens of a ratio the artwork is not shipped ready for, starts reading it on a worker, scaled
// for `pixelRatio`, so that the first screen to show it finds it ready; a paint that needs the artwork
// first waits for the reading.
void preloadBrandArtwork(qreal pixelRatio);

// Paints `image` fitted inside `box` without cropping, centred (or at the start with `startAligned`).
void paintFitted(QPainter& painter, const QImage& image, const QRectF& box, bool startAligned,
                 Qt::LayoutDirection direction);

class KavroSymbol : public QWidget {
 public:
  explicit KavroSymbol(qreal size = 56, qreal opacity = 1.0, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal size_;
  qreal opacity_;
};

class KavroLockup : public QWidget {
 public:
  explicit KavroLockup(bool arabic = false, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool arabic_;
};

class KavroBrandPanel : public QWidget {
 public:
  KavroBrandPanel(const QString& headline, const QString& tagline, const QString& footer, bool arabic,
                  QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString headline_;
  QString tagline_;
  QString footer_;
  bool arabic_;
};

}  // namespace kavro
