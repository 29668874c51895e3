#pragma once
// The one application toast. Any feature shows one through AppToastNotifier::show; a new toast
// replaces the one on screen. The shell's toast layer draws it over every page.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "design_system/toast.h"
#include "state/provider.h"
#include "state/widget_ref.h"

namespace kavro {

struct ToastOptions {
  std::function<void()> action = {};
  std::optional<QString> actionLabel = {};  // dropped when there is no action
  double seconds = 2.6;
  bool sticky = false;  // stays until its action runs, its owner withdraws it, or another replaces it
};

class AppToastNotifier : public Notifier<std::optional<ToastData>> {
 public:
  std::optional<ToastData> build(Ref&) override { return std::nullopt; }

  // Returns the new toast's id; ids start at 1 with every container.
  int show(const QString& message, const std::optional<QString>& icon, ChipTone tone, ToastOptions options = {});
  // Removes the toast only while the one on screen has this id: a late timer of a replaced toast, or
  // an owner withdrawing a toast already gone, changes nothing.
  void dismiss(int id);
  // Removes the toast, then runs its action when it has one (so an action may show a new toast).
  void runAction();

 private:
  int lastId_ = 0;
  std::function<void()> pending_;
};
inline NotifierProvider<AppToastNotifier> appToastProvider;

// The design system's toast presenter bound to the application toast; each new toast is announced to
// assistive technology.
class AppToastHost : public ToastHost {
 public:
  explicit AppToastHost(QWidget* parent);

 private:
  void rebuild();

  WidgetRef ref_;
  int announced_ = 0;
};

// Fills its space with `child` (an empty box when none) and floats the application toast over it.
class AppToastLayer : public QWidget {
 public:
  explicit AppToastLayer(QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  AppToastHost* host() const { return host_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* child_;
  AppToastHost* host_;
};

}  // namespace kavro
