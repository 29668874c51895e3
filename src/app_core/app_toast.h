#pragma once
// The one application toast. Any feature shows one through AppToastNotifier::show; a new toast
// replaces the one on screen. The shell's toast layer (app/app_toast_layer.h) draws it over every page.

#include <QString>

#include <functional>
#include <optional>

#include "design_system/chrome_values.h"
#include "state/provider.h"

namespace kavro {

struct ToastOptions {
  std::function<void()> action = {};
  std::optional<QString> actionLabel = {};  // dropped when there is no action
  double seconds = 2.6;
  bool sticky = false;  // stays until its action runs, its owner withdraws it, or another replaces it
};

class AppToastNotifier : public Notifier<std::optional<ToastData>> {
 public:
  // A language switch takes the toast away: its text was read in the language it replaces.
  std::optional<ToastData> build(Ref& ref) override;

  // Returns the new toast's id; ids start at 1 with every container.
  int show(const QString& message, const std::optional<QString>& icon, ChipTone tone, ToastOptions options = {});
  // Removes the toast only while the one on screen has this id: a late timer of a replaced toast, or
  // an owner withdrawing a toast already gone, changes nothing.
  void dismiss(int id);
  // Removes the toast, then runs its action when it has one (so an action may show a new toast).
  void runAction();
  // Removes whatever toast is on screen, with its action (the session that raised it has ended).
  void clear();

 private:
  int lastId_ = 0;
  std::function<void()> pending_;
};
extern NotifierProvider<AppToastNotifier> appToastProvider;

}  // namespace kavro
