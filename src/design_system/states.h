#pragma once
// The two full-area messages screens show in place of their content: `EmptyState` when there is nothing
// to list, `ErrorState` when loading failed, with a retry button. Both centre one column (at most 520
// wide, padded 24) in the area they are given and scroll when it is too short.

#include <QString>
#include <QWidget>

class QScrollArea;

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

// What both states share: the column in a scroll view that fills the state. The state asks its holder for
// the column's height at the width it is given, so a card or a list gives it room before it scrolls, and
// it keeps no scroll bar while the column fits at its full width (a bar taken while it was short would
// narrow the column, wrap its text taller and so keep itself).
class StateView : public QWidget {
 public:
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  explicit StateView(QWidget* parent);
  QWidget* column() const { return column_; }
  void add(QWidget* piece, Qt::Alignment alignment = Qt::AlignHCenter);
  void gap(int size);
  void resizeEvent(QResizeEvent* event) override;

 private:
  QScrollArea* scroll_;
  QWidget* area_;
  QWidget* column_;
};

class EmptyState : public StateView {
 public:
  explicit EmptyState(EmptyStateOptions options, QWidget* parent = nullptr);

  // The badge or the animation.
  QWidget* symbol() const { return symbol_; }
  using StateView::column;
  KavroClippedText* title() const { return title_; }
  KavroClippedText* message() const { return message_; }
  QWidget* actionButton() const { return action_; }

 private:
  QWidget* symbol_ = nullptr;
  KavroClippedText* title_ = nullptr;
  KavroClippedText* message_ = nullptr;
  QWidget* action_ = nullptr;
};

class ErrorState : public StateView {
 public:
  ErrorState(const QString& message, std::function<void()> onRetry, const QString& retryLabel,
             QWidget* parent = nullptr);

  QWidget* symbol() const { return symbol_; }
  using StateView::column;
  KavroClippedText* message() const { return message_; }
  QWidget* retryButton() const { return retry_; }

 private:
  QWidget* symbol_;
  KavroClippedText* message_;
  QWidget* retry_;
};

}  // namespace kavro
