#include "toolkit/accessible_control.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QLineEdit>
#include <QStyle>
#include <QWidget>

#include "toolkit/tappable.h"

namespace kavro {
namespace {

const char* const kButton = "kavroButton";
const char* const kLabel = "kavroLabel";
const char* const kInteractive = "kavroInteractive";
const char* const kSelected = "kavroSelected";
const char* const kExpanded = "kavroExpanded";
const char* const kAlert = "kavroAlert";
const char* const kLive = "kavroLive";

Tappable* controlOf(QWidget* w) {
  return dynamic_cast<Tappable*>(w);
}

// Whether `w` or something in it is a control a person can use by itself.
bool actsOnItsOwn(const QWidget* w) {
  if (auto* control = dynamic_cast<const Tappable*>(w); control != nullptr && control->hasTap()) return true;
  if (w->focusPolicy() & Qt::TabFocus) return true;
  for (QObject* o : w->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (child != nullptr && !child->isWindow() && actsOnItsOwn(child)) return true;
  }
  return false;
}

class ControlAccessible : public QAccessibleWidget {
 public:
  explicit ControlAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

  // Read at each call: a control may become a button or stop being one after its node was made.
  bool isButton() const {
    QWidget* w = widget();
    if (w == nullptr) return false;
    const QVariant marked = w->property(kButton);
    if (marked.isValid()) return marked.toBool();
    Tappable* control = controlOf(w);
    return control != nullptr && control->hasTap();
  }
  bool interactive() const {
    QWidget* w = widget();
    if (w == nullptr || !w->isEnabled()) return false;
    if (w->property(kButton).toBool()) return w->property(kInteractive).toBool();
    Tappable* control = controlOf(w);
    return control != nullptr && control->hasTap();
  }
  bool checkable() const { return widget() != nullptr && widget()->property(kSelected).isValid(); }

  QAccessible::Role role() const override {
    QWidget* w = widget();
    if (w == nullptr) return QAccessible::NoRole;
    if (w->property(kAlert).toBool()) return QAccessible::AlertMessage;
    if (isButton()) return QAccessible::Button;
    if (!text(QAccessible::Name).isEmpty()) return QAccessible::StaticText;
    return QAccessibleWidget::role();
  }

  QAccessible::State state() const override {
    if (widget() == nullptr) {
      QAccessible::State gone;
      gone.invalid = true;
      return gone;
    }
    QAccessible::State s = QAccessibleWidget::state();
    if (!isButton()) return s;
    const bool on = interactive();
    s.disabled = !on;
    s.focusable = on && (widget()->focusPolicy() & Qt::TabFocus);
    s.focused = s.focusable && widget()->hasFocus();
    const QVariant selected = widget()->property(kSelected);
    if (selected.isValid()) {
      s.checkable = true;
      s.checked = selected.toBool();
    }
    const QVariant expanded = widget()->property(kExpanded);
    if (expanded.isValid()) {
      s.expandable = true;
      s.expanded = expanded.toBool();
      s.collapsed = !expanded.toBool();
    }
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (widget() == nullptr) return QString();
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return widget()->property(kLabel).toString();
    return QAccessibleWidget::text(t);
  }

  // A button is read by its name: what it paints inside (an avatar, a badge) is not read again, only
  // a control of its own within it.
  QList<QWidget*> shownChildren() const {
    QList<QWidget*> out;
    if (widget() == nullptr) return out;
    const bool button = isButton();
    for (QObject* o : widget()->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w == nullptr || w->isWindow()) continue;
      if (button && !actsOnItsOwn(w)) continue;
      out.append(w);
    }
    return out;
  }
  int childCount() const override { return int(shownChildren().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> kids = shownChildren();
    return index >= 0 && index < kids.size() ? QAccessible::queryAccessibleInterface(kids[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    return int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
  }

  // A button offers its press (a choice its toggle) besides the focus.
  QStringList actionNames() const override {
    QStringList names;
    if (isButton() && interactive()) names << (checkable() ? toggleAction() : pressAction());
    names << QAccessibleWidget::actionNames();
    return names;
  }
  void doAction(const QString& name) override {
    if (name == pressAction() || name == toggleAction()) {
      if (!isButton() || !interactive()) return;
      if (Tappable* control = controlOf(widget())) control->activate();
      return;
    }
    QAccessibleWidget::doAction(name);
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == pressAction() || name == toggleAction()) return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(name);
  }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (w == nullptr) return nullptr;
  if (w->property(kButton).isValid() || w->property(kAlert).isValid() || w->property(kLive).isValid() ||
      controlOf(w) != nullptr)
    return new ControlAccessible(w);
  return nullptr;
}

// A node made before the widget asked for ours (a plain widget's) is dropped, so the next ask makes it.
void ensureOurs(QWidget* widget) {
  QAccessibleInterface* iface = accessibleInterfaceOf(widget);
  if (iface != nullptr && dynamic_cast<ControlAccessible*>(iface) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

bool isSecret(QObject* object) {
  auto* edit = qobject_cast<QLineEdit*>(object);
  return edit != nullptr && edit->echoMode() != QLineEdit::Normal;
}

QString masked(const QWidget* edit, qsizetype length) {
  const QChar dot(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
  return QString(length, dot.isNull() ? QChar(0x2022) : dot);
}

void filterUpdate(QAccessibleEvent* event);

std::function<void(QAccessibleEvent*)>& testListener() {
  static std::function<void(QAccessibleEvent*)> listener;
  return listener;
}

// What the controls say leaves through here (and, in tests, reaches their listener).
void send(QAccessibleEvent* event) {
  if (testListener()) return filterUpdate(event);
  QAccessible::updateAccessibility(event);
}

QAccessible::UpdateHandler& previousHandler() {
  static QAccessible::UpdateHandler previous = nullptr;
  return previous;
}

void forward(QAccessibleEvent* event);

// Every update passes here: a password field's text changes leave with its characters masked (how
// many, never which); everything else goes on unchanged.
// Whether a name change says something new: screens set names on every rebuild, and the same name
// again is no news to a listener.
bool newName(QAccessibleEvent* event) {
  static QHash<const QObject*, QString> said;
  QAccessibleInterface* node = event->accessibleInterface();
  const QString name = node != nullptr ? node->text(QAccessible::Name) : QString();
  auto at = said.find(event->object());
  if (at != said.end() && *at == name) return false;
  if (said.size() > 4096) said.clear();  // a bound, not a record: forgetting only lets one through
  said.insert(event->object(), name);
  return true;
}

void filterUpdate(QAccessibleEvent* event) {
  QObject* object = event->object();
  // A control out of sight (the phone's tab bar on a tablet, a page under another) is read when it shows:
  // its changes meanwhile are no news, and would be heard twice beside the control in sight.
  const bool named = event->type() == QAccessible::NameChanged || event->type() == QAccessible::StateChanged;
  if (auto* widget = qobject_cast<QWidget*>(object); named && widget != nullptr && !widget->isVisible()) return;
  if (event->type() == QAccessible::NameChanged && object != nullptr && !newName(event)) return;
  if (object == nullptr || !isSecret(object)) return forward(event);
  auto* edit = static_cast<QLineEdit*>(object);
  switch (event->type()) {
    case QAccessible::TextInserted: {
      auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
      QAccessibleTextInsertEvent safe(object, e->changePosition(), masked(edit, e->textInserted().size()));
      return forward(&safe);
    }
    case QAccessible::TextRemoved: {
      auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
      QAccessibleTextRemoveEvent safe(object, e->changePosition(), masked(edit, e->textRemoved().size()));
      return forward(&safe);
    }
    case QAccessible::TextUpdated: {
      auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
      QAccessibleTextUpdateEvent safe(object, e->changePosition(), masked(edit, e->textRemoved().size()),
                                      masked(edit, e->textInserted().size()));
      return forward(&safe);
    }
    case QAccessible::ValueChanged: {
      QAccessibleValueChangeEvent safe(object, masked(edit, edit->text().size()));
      return forward(&safe);
    }
    default:
      return forward(event);
  }
}

void forward(QAccessibleEvent* event) {
  if (testListener()) return testListener()(event);
  if (QAccessible::UpdateHandler previous = previousHandler()) return previous(event);
  // Without a handler before ours the platform hears it: ours steps aside for this one event.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(filterUpdate);
}

// What a mark announces, to tell what changed.
struct Announced {
  bool button = false;
  bool interactive = false;
  QVariant selected;
  QVariant expanded;
  QString name;
};

Announced announcedOf(const QWidget* w) {
  return {w->property(kButton).toBool(), w->property(kInteractive).toBool(), w->property(kSelected),
          w->property(kExpanded), accessibleLabelOf(w)};
}

}  // namespace

bool accessibilityListening() {
  return testListener() != nullptr || QAccessible::isActive();
}

void passAccessibilityUpdate(QAccessibleEvent* event) {
  filterUpdate(event);
}

void setListenerForTests(std::function<void(QAccessibleEvent*)> listener) {
  testListener() = std::move(listener);
}

void installControlAccess() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    previousHandler() = QAccessible::installUpdateHandler(filterUpdate);
    return true;
  }();
  Q_UNUSED(installed);
}

void markAccessibleButton(QWidget* widget, const QString& label, bool interactive,
                          std::optional<bool> selected, std::optional<bool> expanded) {
  installControlAccess();
  const bool wasMarked = widget->property(kButton).isValid();
  const Announced before = announcedOf(widget);
  widget->setProperty(kButton, true);
  widget->setProperty(kLabel, label);
  widget->setProperty(kInteractive, interactive);
  widget->setProperty(kSelected, selected ? QVariant(*selected) : QVariant());
  widget->setProperty(kExpanded, expanded ? QVariant(*expanded) : QVariant());
  if (!accessibilityListening()) return;
  if (!wasMarked) ensureOurs(widget);
  const Announced after = announcedOf(widget);
  QAccessible::State changed;
  changed.disabled = before.interactive != after.interactive || before.button != after.button;
  changed.checked = before.selected != after.selected;
  changed.expanded = before.expanded != after.expanded;
  if (changed.disabled || changed.checked || changed.expanded) {
    accessibleInterfaceOf(widget);  // the event is sent to the widget's interface
    QAccessibleStateChangeEvent event(widget, changed);
    send(&event);
  }
  if (before.name != after.name && widget->accessibleName().isEmpty()) {
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    send(&event);
  }
}

void unmarkAccessibleButton(QWidget* widget) {
  installControlAccess();
  widget->setProperty(kButton, false);
}

std::optional<bool> markedInteractive(const QWidget* widget) {
  if (!widget->property(kButton).toBool()) return std::nullopt;
  return widget->property(kInteractive).toBool();
}

QAccessibleInterface* accessibleInterfaceOf(QObject* object) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
  if (iface == nullptr || iface->object() == object) return iface;
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  iface = QAccessible::queryAccessibleInterface(object);
  return iface != nullptr && iface->object() == object ? iface : nullptr;
}

QString accessibleLabelOf(const QWidget* widget) {
  const QString name = widget->accessibleName();
  return name.isEmpty() ? widget->property(kLabel).toString() : name;
}

void setLiveText(QWidget* region, const QString& text) {
  installControlAccess();
  if (!region->property(kLive).isValid()) {
    region->setProperty(kLive, true);
    if (accessibilityListening()) ensureOurs(region);
  }
  // Qt announces every set, changed or not.
  if (region->accessibleName() == text) return;
  region->setAccessibleName(text);  // Qt says the new name to a tool that listens
  if (testListener()) {
    QAccessibleEvent changed(region, QAccessible::NameChanged);
    send(&changed);
  }
}

void announceAlert(QWidget* widget, const QString& text) {
  installControlAccess();
  if (!widget->property(kAlert).toBool()) {
    widget->setProperty(kAlert, true);
    if (accessibilityListening()) ensureOurs(widget);
  }
  // Kept beside the accessible name, which Qt would announce once more as a change of name.
  widget->setProperty(kLabel, text);
  if (!accessibilityListening() || !widget->isVisible()) return;
  accessibleInterfaceOf(widget);
  QAccessibleEvent shown(widget, QAccessible::ObjectShow);
  send(&shown);
  QAccessibleEvent alert(widget, QAccessible::Alert);
  send(&alert);
}

bool isAlert(const QWidget* widget) {
  return widget->property(kAlert).toBool();
}

}  // namespace kavro
