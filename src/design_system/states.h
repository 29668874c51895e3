#pragma once
// The two full-area messages screens show in place of their content: `EmptyState` when there is nothing
// to list, `ErrorState` when loading failed, with a retry button. Both centre one column (at most 520
// wide, padded 24) in the area they are given and scroll when it is too short.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kavro {

class KavroClippedText;
struct KavroColors;

struct EmptyStateOptions {
  QString icon = {};   // the badge's symbol name ("tray", "cart", "receipt", ...)
  QString title = {};  // already translated
  std::optional<QString> message = std::nullopt;
  // A vector animation shown instead of the badge ("no_results", "empty_cart"); the badge stands in
  // when it cannot be read.
  std::optional<QString> animation = std::nullopt;
  qreal animationSize = 140;
  // The palette role of the surface the state sits on; the animation paints it under its frames so that
  // each frame repaints the animation alone. None: the animation is see-through.
  QColor KavroColors::*surface = nullptr;
  std::optional<QString> actionLabel = std::nullopt;
  // A label without an action gives a button that presses but does nothing.
  std::function<void()> onAction = nullptr;
};

class EmptyState : public QWidget {
 public:
  explicit EmptyState(EmptyStateOptions options, QWidget* parent = nullptr);

  // The badge or the animation.
  QWidget* symbol() const { return symbol_; }
  QWidget* column() const { return column_; }
  KavroClippedText* title() const { return title_; }
  KavroClippedText* message() const { return message_; }
  QWidget* actionButton() const { return action_; }

 private:
  QWidget* column_;
  QWidget* symbol_ = nullptr;
  KavroClippedText* title_ = nullptr;
  KavroClippedText* message_ = nullptr;
  QWidget* action_ = nullptr;
};

class ErrorState : public QWidget {
 public:
  ErrorState(const QString& message, std::function<void()> onRetry, const QString& retryLabel,
             QWidget* parent = nullptr);

  QWidget* symbol() const { return symbol_; }
  QWidget* column() const { return column_; }
  KavroClippedText* message() const { return message_; }
  QWidget* retryButton() const { return retry_; }

 private:
  QWidget* column_;
  QWidget* symbol_;
  KavroClippedText* message_;
  QWidget* retry_;
};

}  // namespace kavro
