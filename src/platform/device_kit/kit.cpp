/*
 * Gathers the module's parts behind one Kit object and hands it out through a single exported C
 * function.
 */
#include "platform/device_kit/parts.h"

namespace kavro::device_kit {
namespace {

class ModuleKit final : public Kit {
 public:
  std::unique_ptr<SoundPlayer> sound(const QString& source) const override { return soundPlayer(source); }
  std::unique_ptr<AnimationPlayer> animation(const QByteArray& json, const QString& key) const override {
    return animationPlayer(json, key);
  }
  std::unique_ptr<CameraScanner> cameraScanner(const QList<BarcodeFormat>& formats,
                                               CameraFacing facing) const override {
    // The namespace is needed: the bare name would find this method itself.
    return device_kit::cameraScanner(formats, facing);
  }
  QList<ScannedBarcode> readBarcodes(const QImage& picture, const QList<BarcodeFormat>& formats) const override {
    return device_kit::readBarcodes(picture, formats);
  }
  std::unique_ptr<RfcommSocket> rfcommSocket() const override { return device_kit::rfcommSocket(); }
};

}  // namespace
}  // namespace kavro::device_kit

// C linkage keeps the name unmangled, as load() looks it up by its plain text.
extern "C" __attribute__((visibility("default"))) const kavro::device_kit::Kit* kavro_device_kit() {
  // The module keeps ownership; callers get a pointer they must not delete.
  static const kavro::device_kit::ModuleKit kit;
  return &kit;
}
