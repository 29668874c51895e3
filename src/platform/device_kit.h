#pragma once
// The adapters the first screen has no use for (the chime's player, the vector animations' player, the
// camera's scanner, the Bluetooth socket) link Qt Multimedia, Qt Bluetooth, ZXing and rlottie: some
// thirty shared libraries the loader would otherwise map and relocate before `main`. They live in a
// module of their own (`kavro_device_kit`), loaded the first time one of them is asked for. The module
// holds nothing of this project's libraries: it sees Qt and the system libraries only, and answers
// through the interfaces below, so one copy of each of our types stays in the application.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/camera_scanner.h"

namespace kavro::device_kit {

// A short sound, played from its start on every call and never waited for.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void play() = 0;
};

// A parsed vector animation (Lottie JSON) and its renderer.
class AnimationPlayer {
 public:
  virtual ~AnimationPlayer() = default;
  virtual int frameCount() const = 0;
  virtual double frameRate() const = 0;
  virtual std::chrono::milliseconds duration() const = 0;
  virtual QSize size() const = 0;
  virtual int frameAt(double progress) const = 0;
  virtual void setFillColor(const QString& keyPath, const QColor& color) = 0;
  virtual void setStrokeColor(const QString& keyPath, const QColor& color) = 0;
  // Frame `frame` into `image` (premultiplied ARGB, cleared), scaled to fit it.
  virtual void render(int frame, QImage& image) const = 0;
};

// An RFCOMM connection to a device's serial-port service. Every answer comes through the event loop;
// none comes once the socket is destroyed.
class RfcommSocket {
 public:
  virtual ~RfcommSocket() = default;
  // `done(true)` once connected; `done(false)` on an error or a close first.
  virtual void connectTo(const QString& address, std::function<void(bool)> done) = 0;
  virtual bool isConnected() const = 0;
  virtual QString peerAddress() const = 0;
  // `done(true)` once the whole piece is written; `done(false)` when it could not be, or on an error
  // or a close first.
  virtual void write(const QByteArray& piece, std::function<void(bool)> done) = 0;
  virtual void disconnect() = 0;
};

class Kit {
 public:
  virtual ~Kit() = default;
  virtual std::unique_ptr<SoundPlayer> sound(const QString& source) const = 0;
  // None when the data is not a playable animation.
  virtual std::unique_ptr<AnimationPlayer> animation(const QByteArray& json, const QString& key) const = 0;
  virtual std::unique_ptr<CameraScanner> cameraScanner(const QList<BarcodeFormat>& formats,
                                                       CameraFacing facing) const = 0;
  virtual QList<ScannedBarcode> readBarcodes(const QImage& picture, const QList<BarcodeFormat>& formats) const = 0;
  virtual std::unique_ptr<RfcommSocket> rfcommSocket() const = 0;
};

// The module's kit, loaded on the first call; none (the reason logged once) when it cannot be loaded.
const Kit* kit();
// Whether the module has been loaded into this process.
bool loaded();

}  // namespace kavro::device_kit

// The module's one entry point.
extern "C" const kavro::device_kit::Kit* kavro_device_kit();
