#pragma once
// What a widget knows about its window and the platform: size, safe padding, the on-screen keyboard,
// reduced motion and the platform's brightness. Read it at the point of use with mediaOf(widget); a
// subtree (a test, the shell's motion choice) may override any field for everything below it.

#include <QMarginsF>
#include <QObject>
#include <QSizeF>

#include <optional>

class QDBusVariant;
class QWidget;

namespace kavro {

struct MediaData {
  QSizeF size;              // the window's logical size
  QMarginsF safePadding;    // system bars and cut-outs the content keeps clear of
  qreal keyboardInset = 0;  // height of the on-screen keyboard over the bottom of the window
  bool reducedMotion = false;
  bool platformDark = false;
  bool operator==(const MediaData&) const = default;
};

struct MediaOverride {
  std::optional<QSizeF> size = {};
  std::optional<QMarginsF> safePadding = {};
  std::optional<qreal> keyboardInset = {};
  std::optional<bool> reducedMotion = {};
  std::optional<bool> platformDark = {};
};

// The media in force at `widget`: the platform's, under every override on the way up to its window.
MediaData mediaOf(const QWidget* widget);
// The one reduced-motion test of every animated piece: the platform's setting under the nearest
// override (the shell's motion choice). Animation controllers ask it through their motion scope.
bool motionReduced(const QWidget* widget);

// Overrides fields for `scope` and its descendants (replacing an earlier override of the same scope).
void overrideMedia(QWidget* scope, const MediaOverride& fields);
// The fields `scope` itself overrides (none when it has no override).
MediaOverride mediaOverrideOf(const QWidget* scope);
void clearMediaOverride(QWidget* scope);

// Announces changes of what mediaOf() reads, apart from window sizes (widgets see their own resizes).
class MediaSignals : public QObject {
  Q_OBJECT
 public:
  static MediaSignals& instance();
 Q_SIGNALS:
  void changed();
};

// The platform's own values. The colour scheme comes from the desktop portal over D-Bus when one
// answers, else from the lightness of the platform palette; the keyboard from the input method.
class PlatformMedia : public QObject {
  Q_OBJECT
 public:
  static PlatformMedia& instance();
  bool dark() const;
  bool reducedMotion() const { return reducedMotion_; }
  qreal keyboardInset() const;

 private Q_SLOTS:
  void portalSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

 private:
  PlatformMedia();
  void readPortal();
  void onPortalSetting(const QString& ns, const QString& key, const QVariant& value);
  std::optional<bool> portalDark_;
  bool reducedMotion_ = false;
};

}  // namespace kavro
