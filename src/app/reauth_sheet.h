#pragma once
// The re-authentication sheet: when the cloud service no longer accepts the session of the teller
// still signed in here, the teller confirms their PIN without leaving the screen they are on. The
// sheet answers how it ended; the role shell decides what follows.

#include <QWidget>

#include <optional>

#include <QCoro/QCoroTask>

#include "app/shell_chrome_controller.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroClippedText;
class PinEntry;
class StatusChip;

// Starts from an empty entry and opens the sheet (as tall as its content, at most 440 wide). Nothing
// when it was closed without an answer (the close button, the scrim, back, a drag down).
QCoro::Task<std::optional<ReauthOutcome>> showReauthSheet(QWidget* context);

class ReauthSheet : public QWidget {
 public:
  explicit ReauthSheet(QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  WidgetRef ref_{this, [this] { rebuild(); }};
  void wire();
  void rebuild();
  void applyColors();
  void submit();

  QWidget* header_;
  QWidget* body_;
  KavroClippedText* title_;
  KavroClippedText* text_;
  StatusChip* who_;
  PinEntry* entry_;
  QWidget* close_;
  QWidget* switch_;
};

}  // namespace kavro
