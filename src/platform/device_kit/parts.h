#pragma once
// The module's parts, one source each, put together by its kit (kit.cpp).

#include "platform/device_kit.h"

namespace kavro::device_kit {

std::unique_ptr<SoundPlayer> soundPlayer(const QString& source);
std::unique_ptr<AnimationPlayer> animationPlayer(const QByteArray& json, const QString& key);
std::unique_ptr<CameraScanner> cameraScanner(const QList<BarcodeFormat>& formats, CameraFacing facing);
QList<ScannedBarcode> readBarcodes(const QImage& picture, const QList<BarcodeFormat>& formats);
std::unique_ptr<RfcommSocket> rfcommSocket();

}  // namespace kavro::device_kit
