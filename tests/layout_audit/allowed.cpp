// What the audit lets be: the texts a Part allows to be cut, each with its reason in the system's own
// words, and the widgets that float over their siblings by design.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QWidget>

#include <typeinfo>

#include "design_system/toast.h"
#include "layout_audit/tour.h"
#include "toolkit/navigator.h"
#include "toolkit/overlay.h"

namespace kavro::audit {

const QList<AllowedCut>& allowedCuts() {
  static const QList<AllowedCut> all = {
      // On a phone every label that cannot have its room is cut with an ellipsis, and then offers its
      // full text on a long press (the audit checks that it does); never one a person goes by.
      {QRegularExpression(QStringLiteral(".*")), QRegularExpression(),
       QStringLiteral("labels across the system take one or two lines and are cut with an ellipsis on narrow "
                      "screens; only a cut label offers its full text"),
       true, identities()},
  };
  return all;
}

QRegularExpression identities() {
  // A bill's, an order's or a booking's reference (B-0007, W-1001, R-1042, #0001), a clock time
  // (19:30, in any digits), and the demo branch's people by name.
  QStringList any{QStringLiteral("\\b[A-Z]-\\d{3,}"), QStringLiteral("#\\d{3,}"), QStringLiteral("\\d{1,2}:\\d{2}")};
  for (const QString& name : peopleNames()) any << QRegularExpression::escape(name);
  return QRegularExpression(any.join(QLatin1Char('|')), QRegularExpression::UseUnicodePropertiesOption);
}

const QList<KeptText>& keptTexts() {
  static const QList<KeptText> all = {};
  return all;
}

namespace {

void namesIn(const QJsonValue& value, QSet<QString>& out) {
  if (value.isArray()) {
    for (const QJsonValue& v : value.toArray()) namesIn(v, out);
  } else if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
      if ((it.key() == QLatin1String("name") || it.key() == QLatin1String("altName")) && it.value().isString())
        out.insert(it.value().toString());
      else namesIn(it.value(), out);
    }
  }
}

}  // namespace

const QSet<QString>& peopleNames() {
  // Staff, customers, guests of bookings and the waitlist, and the online orders' customers, as
  // simcore seeds them.
  static const QSet<QString> all = [] {
    QSet<QString> out;
    const auto read = [](const char* file) {
      QFile f(QStringLiteral(":/simcore/data/") + QLatin1String(file));
      return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    };
    const auto take = [&](const QJsonValue& list, const char* key) {
      for (const QJsonValue& v : list.toArray()) {
        const QString name = v.toObject().value(QLatin1String(key)).toString().trimmed();
        if (!name.isEmpty()) out.insert(name);
      }
    };
    take(read("branch.json").value(QLatin1String("staff")), "displayName");
    take(read("customers.json").value(QLatin1String("customers")), "name");
    const QJsonObject floor = read("floor.json");
    take(floor.value(QLatin1String("bookings")), "guest");
    take(floor.value(QLatin1String("waitlist")), "guest");
    take(floor.value(QLatin1String("onlineOrders")).toObject().value(QLatin1String("orders")), "customerName");
    return out;
  }();
  return all;
}

const QSet<QString>& catalogueNames() {
  // The demo branch's catalogue, as simcore seeds it: a category reads "Coffee", a tender "Cash" in
  // every language, as the branch named them.
  static const QSet<QString> all = [] {
    QSet<QString> out;
    QFile file(QStringLiteral(":/simcore/data/menu.json"));
    if (file.open(QIODevice::ReadOnly)) namesIn(QJsonDocument::fromJson(file.readAll()).object(), out);
    return out;
  }();
  return all;
}

bool floats(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  if (parent == nullptr) return true;
  // Routes lie on the ones below them (a sheet over its page); the navigator hides covered pages.
  if (qobject_cast<const Navigator*>(parent) != nullptr) return true;
  // The application toast floats over every page.
  if (dynamic_cast<const ToastHost*>(w) != nullptr) return true;
  // Overlay entries: bubbles, toasts, flights, drag layers.
  if (const Overlay* overlay = Overlay::existing(parent); overlay != nullptr && overlay->entries().contains(const_cast<QWidget*>(w)))
    return true;
  // Decorations placed by hand that take no touches: halos, frames, shadows, focus rings.
  if (w->testAttribute(Qt::WA_TransparentForMouseEvents) && (parent->layout() == nullptr || parent->layout()->indexOf(const_cast<QWidget*>(w)) < 0))
    return true;
  return false;
}

}  // namespace kavro::audit
