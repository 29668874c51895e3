#pragma once
// A screen that its feature has not built yet: its title and an empty state that says so, in the
// current language. The role shell's tabs and the pages other features open wait in it.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "state/widget_ref.h"

namespace kavro {

class KavroPageScaffold;

class PendingPage : public QWidget {
 public:
  PendingPage(QString titleKey, QString icon, QString objectName, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();

  WidgetRef ref_;
  QString titleKey_;
  QString icon_;
  QString title_;
  QString message_;
  QPointer<KavroPageScaffold> page_;
};

}  // namespace kavro
