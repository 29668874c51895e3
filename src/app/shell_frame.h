#pragma once
// What the shell's chrome (the top bar, banners, person, re-authentication and alerts) dresses and
// drives of the role shell it belongs to: the kinds of shell, its tabs and the pages it owns, and the
// shell as the chrome sees it.

#include <QWidget>

namespace kavro {

class KavroShellScaffold;

enum class ShellKind { waiter, teller };

// The tabs, in the order of their stacks.
enum class ShellTab { sell, floor, queue, orders, till, bills, me, settings };
// The pages the shell opens on a fixed tab; each route is named after its page.
enum class OwnedPage { settings, sync, orders, closeTill };

class ShellFrame : public QWidget {
 public:
  using QWidget::QWidget;

  virtual KavroShellScaffold* scaffold() const = 0;
  // Between the top bar and the tabs: where the chrome's banners stand.
  virtual QWidget* bannerSlot() const = 0;
  // Shows `tab`, or returns the tab on screen to its first page.
  virtual void select(ShellTab tab) = 0;
  // Opens an owned page on its owner tab, never twice.
  virtual void openOwned(OwnedPage page) = 0;
  // Raised once per incoming alert.
  virtual void raiseAlertPulse() = 0;
  // Worked out again on every call: permissions can change under the same session.
  virtual ShellKind kind() = 0;
};

}  // namespace kavro
