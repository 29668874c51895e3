#pragma once
// How assistive technology meets the painted controls: each one a node with its role, its name, its
// states (enabled, checked, expanded, focusable, focused) and a press or toggle action that runs its
// tap; texts that announce themselves (alerts and live regions); and a secret typed into a password
// field kept off the bus.

#include <QString>

#include <functional>
#include <optional>

class QAccessibleEvent;
class QAccessibleInterface;
class QObject;
class QWidget;

namespace kavro {

// Marks a control as a button: named by its accessible name, else `label`; disabled unless
// `interactive`; checkable and checked when `selected` is given; expandable and expanded when
// `expanded` is given. Listeners hear only what changed.
void markAccessibleButton(QWidget* widget, const QString& label, bool interactive,
                          std::optional<bool> selected = std::nullopt,
                          std::optional<bool> expanded = std::nullopt);
// Undoes the mark: the widget is announced by its accessible name alone (an inert banner).
void unmarkAccessibleButton(QWidget* widget);
// For a widget marked as a button, whether it takes a tap now (as announced); none when unmarked.
std::optional<bool> markedInteractive(const QWidget* widget);

// The object's accessible interface, or null; never a dead one. Qt's cache can keep an interface whose
// object is gone (made while it was being destroyed), and hands it out for a later object at the same
// address: that one is dropped from the cache, and the address then has no interface.
QAccessibleInterface* accessibleInterfaceOf(QObject* object);
// The name a control is announced by: its accessible name, else the label it was marked with.
QString accessibleLabelOf(const QWidget* widget);

// A live region: its name is `text`, and each change of the text is heard once (a name change);
// the same text again says nothing.
void setLiveText(QWidget* region, const QString& text);
// An alert: `widget` is announced as an alert named `text`, heard once now (it shows, as an alert).
void announceAlert(QWidget* widget, const QString& text);
// Whether `widget` is announced as an alert.
bool isAlert(const QWidget* widget);

// Whether an assistive tool listens: what the controls say is sent only then.
bool accessibilityListening();
// Every update on its way to the tool passes here: a password field's text leaves masked.
void passAccessibilityUpdate(QAccessibleEvent* event);
// Offscreen tests have no tool: a listener of theirs hears, in its place, all that would leave.
void setListenerForTests(std::function<void(QAccessibleEvent*)> listener);

// The factory of the controls' nodes and the filter that keeps password text off the bus; installed
// once, on first need.
void installControlAccess();

}  // namespace kavro
