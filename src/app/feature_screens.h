#pragma once
// The features' screens behind the role shell's tabs and owned pages, as the ready scope binds them
// into shellScreensProvider. A tab whose feature has no screen yet keeps the shell's pending page.

#include <QWidget>

#include "app/role_shell.h"
#include "state/widget_ref.h"

namespace kavro {
class KavroPageScaffold;
}

namespace kavro {

ShellScreens featureShellScreens();

// The queue tab of a teller until the queue screen exists: the online orders.
class QueueTabRoot : public QWidget {
 public:
  explicit QueueTabRoot(QWidget* parent = nullptr);

 private:
  void rebuild();
  WidgetRef ref_;
  KavroPageScaffold* page_ = nullptr;
};

}  // namespace kavro
