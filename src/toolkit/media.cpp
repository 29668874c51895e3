/*
 * Answers what display conditions a widget lives under by laying per-widget overrides over what
 * the platform reports. PlatformMedia gathers the platform side from the desktop portal over
 * D-Bus, the palette and the input method. Overrides sit in MediaAnchor objects attached to
 * widgets, and the queries find them by walking up the parents. Both sides emit
 * MediaSignals::changed after a change, and listeners then ask again, since the signal is emitted
 * here without any values.
 */
#include "toolkit/media.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPalette>
#include <QWidget>

#include <vector>

#include "toolkit/failure.h"

namespace kavro {
namespace {

constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kPortalSettings = "org.freedesktop.portal.Settings";
constexpr auto kAppearance = "org.freedesktop.appearance";
constexpr auto kColorScheme = "color-scheme";
constexpr auto kInterface = "org.gnome.desktop.interface";
constexpr auto kAnimations = "enable-animations";

// A child object of the widget it applies to, so the override is deleted along with that widget.
class MediaAnchor final : public QObject {
 public:
  MediaAnchor(QWidget* scope, const MediaOverride& fields) : QObject(scope), fields(fields) {}
  MediaOverride fields;
};

MediaAnchor* anchorOf(const QWidget* widget) {
  for (QObject* child : widget->children()) {
    if (auto* anchor = dynamic_cast<MediaAnchor*>(child)) return anchor;
  }
  return nullptr;
}

template <class T>
void apply(T& field, const std::optional<T>& value) {
  if (value) field = *value;
}

// The portal wraps its answer in one or two variants depending on its version.
QVariant unwrap(QVariant value) {
  while (value.userType() == qMetaTypeId<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  return value;
}

// Announces a change the platform reported: whoever listens runs inside Qt's signal delivery.
void announceChange() {
  runReported("media change", [] { Q_EMIT MediaSignals::instance().changed(); });
}

}  // namespace

MediaSignals& MediaSignals::instance() {
  // Allocated once and not deleted here, so it stays usable while static objects are destroyed at
  // exit.
  static auto* signals = new MediaSignals;
  return *signals;
}

PlatformMedia& PlatformMedia::instance() {
  static auto* media = new PlatformMedia;
  return *media;
}

PlatformMedia::PlatformMedia() {
  if (auto* im = QGuiApplication::inputMethod()) {
    connect(im, &QInputMethod::keyboardRectangleChanged, this, &announceChange);
  }
  readPortal();
}

bool PlatformMedia::dark() const {
  // An explicit preference from the portal wins. Otherwise the palette counts as dark when its
  // background is darker than its text, for example lightness 40 against 220.
  if (portalDark_) return *portalDark_;
  const QPalette palette = QGuiApplication::palette();
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

qreal PlatformMedia::keyboardInset() const {
  auto* im = QGuiApplication::inputMethod();
  return im && im->isVisible() ? im->keyboardRectangle().height() : 0;
}

void PlatformMedia::readPortal() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus nothing is read, and the palette goes on deciding dark().
  if (!bus.isConnected()) return;
  // Subscribes before reading, so a change made while the reads are under way is not missed.
  bus.connect(kPortalService, kPortalPath, kPortalSettings, "SettingChanged", this,
              SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
  const std::pair<const char*, const char*> keys[] = {{kAppearance, kColorScheme}, {kInterface, kAnimations}};
  for (auto [ns, key] : keys) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, "Read");
    call << QString::fromLatin1(ns) << QString::fromLatin1(key);
    // The reads do not block: the constructor returns before the answers are in, and each answer
    // that is used announces a change when it arrives.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, ns = QString::fromLatin1(ns), key = QString::fromLatin1(key)](QDBusPendingCallWatcher* w) {
              QDBusPendingReply<QVariant> reply = *w;
              w->deleteLater();
              // A failed read leaves the current value as it is and announces nothing.
              if (!reply.isError()) onPortalSetting(ns, key, reply.value());
            });
  }
}

void PlatformMedia::portalSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value) {
  onPortalSetting(ns, key, value.variant());
}

// Read replies and change signals both end here, so they are unwrapped and interpreted alike.
// Settings other than the two known ones return before the announcement.
void PlatformMedia::onPortalSetting(const QString& ns, const QString& key, const QVariant& raw) {
  const QVariant value = unwrap(raw);
  if (ns == QLatin1String(kAppearance) && key == QLatin1String(kColorScheme)) {
    // 1 prefers dark, 2 prefers light, 0 has no preference (then the palette decides).
    const uint scheme = value.toUInt();
    portalDark_ = scheme == 0 ? std::nullopt : std::optional<bool>(scheme == 1);
  } else if (ns == QLatin1String(kInterface) && key == QLatin1String(kAnimations)) {
    reducedMotion_ = !value.toBool();
  } else {
    return;
  }
  announceChange();
}

// With no widget, only the platform's values are filled in and the size keeps its default.
// Overrides merge field by field: if an outer scope sets platformDark and an inner one only
// reducedMotion, both apply.
MediaData mediaOf(const QWidget* widget) {
  const PlatformMedia& platform = PlatformMedia::instance();
  MediaData data;
  data.keyboardInset = platform.keyboardInset();
  data.reducedMotion = platform.reducedMotion();
  data.platformDark = platform.dark();
  if (!widget) return data;
  data.size = widget->window()->size();
  std::vector<const MediaOverride*> chain;
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (MediaAnchor* anchor = anchorOf(w)) chain.push_back(&anchor->fields);
  }
  // Outermost first, so the nearest override wins.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const MediaOverride& o = **it;
    apply(data.size, o.size);
    apply(data.safePadding, o.safePadding);
    apply(data.keyboardInset, o.keyboardInset);
    apply(data.reducedMotion, o.reducedMotion);
    apply(data.platformDark, o.platformDark);
  }
  return data;
}

bool motionReduced(const QWidget* widget) {
  // Asked on every frame of a scoped animation: only the nearest override of this one field counts.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    // An anchor that leaves reducedMotion unset does not end the walk; an ancestor's may still
    // decide.
    if (MediaAnchor* anchor = anchorOf(w); anchor && anchor->fields.reducedMotion)
      return *anchor->fields.reducedMotion;
  }
  return PlatformMedia::instance().reducedMotion();
}

void overrideMedia(QWidget* scope, const MediaOverride& fields) {
  if (MediaAnchor* anchor = anchorOf(scope)) {
    // Replaces the whole set, so a field set earlier but left empty in the new one is no longer
    // overridden. To change one field, start from mediaOverrideOf().
    anchor->fields = fields;
  } else {
    new MediaAnchor(scope, fields);
  }
  Q_EMIT MediaSignals::instance().changed();
}

MediaOverride mediaOverrideOf(const QWidget* scope) {
  const MediaAnchor* anchor = scope ? anchorOf(scope) : nullptr;
  return anchor ? anchor->fields : MediaOverride{};
}

void clearMediaOverride(QWidget* scope) {
  // Deleting the anchor also takes it out of the widget's children, so listeners to the signal
  // below no longer find it. With no anchor the delete does nothing, but the signal is still sent.
  delete anchorOf(scope);
  Q_EMIT MediaSignals::instance().changed();
}

}  // namespace kavro
