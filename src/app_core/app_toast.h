#pragma once
// The one application toast. Any feature shows one through AppToastNotifier::show; a new toast
// replaces the one on screen. The shell's toast layer (app/app_toast_layer.h) draws it over every page.

#include <QString>

#include <functional>
#include <optional>

#include "design_system/chrome_values.h"
#include "app_core/value_notifiers.h"
#include "state/provider.h"

namespace kavro {

struct ToastOptions {
  std::function<void()> action = {};
  std::optional<QString> actionLabel = {};  // dropped when there is no action
  double seconds = 2.6;
  // Stays until its action runs, its owner withdraws it, or another sticky one replaces it. A passing
  // toast shown over it only stands in front of it: it comes back, action and all, when that one ends.
  bool sticky = false;
};

class AppToastNotifier : public Notifier<std::optional<ToastData>> {
 public:
  // A language switch takes the toast away: its text was read in the language it replaces.
  std::optional<ToastData> build(Ref& ref) override;

  // Returns the new toast's id; ids start at 1 with every container.
  int show(const QString& message, const std::optional<QString>& icon, ChipTone tone, ToastOptions options = {});
  // Removes the toast only while the one on screen (or the sticky one waiting behind it) has this id:
  // a late timer of a replaced toast, or an owner withdrawing a toast already gone, changes nothing.
  void dismiss(int id);
  // Removes the toast, then runs its action when it has one (so an action may show a new toast).
  void runAction();
  // Removes whatever toast is on screen, with its action (the session that raised it has ended).
  void clear();

 private:
  struct Behind {
    ToastData toast;
    std::function<void()> action;
  };
  void tellHeld();
  // The one on screen is gone: the sticky toast behind it, if any, shows again.
  void showBehind();

  int lastId_ = 0;
  std::function<void()> pending_;
  std::optional<Behind> behind_;  // a sticky toast that a passing one stands in front of
};
extern NotifierProvider<AppToastNotifier> appToastProvider;
// Whether a sticky toast is held, shown or waiting behind a passing one: the toast layer keeps a band
// of its own for it meanwhile, so it lies over nothing a person uses and stays in one place.
extern NotifierProvider<SettableNotifier<bool>> stickyToastHeldProvider;

}  // namespace kavro
