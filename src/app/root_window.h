#pragma once

#include <QString>
#include <QWidget>

#include "state/widget_ref.h"

namespace kavro {

class KavroButton;

// The application's top-level window. Until the application root mounts the shell in it, it follows
// the boot and says plainly whether the core came up, with a retry when the boot failed.
class RootWindow : public QWidget {
 public:
  enum class Phase { booting, failed, ready };

  // Watches the boot in `container`, which must outlive the window.
  explicit RootWindow(ProviderContainer& container, QWidget* parent = nullptr);

  Phase phase() const { return phase_; }
  // The line under the title: the failure's message, or what the boot reached.
  QString statusText() const { return status_; }
  KavroButton* retryButton() const { return retry_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QRectF textBox() const;
  void placeRetry();

  WidgetRef ref_;
  KavroButton* retry_;
  Phase phase_ = Phase::booting;
  QString status_;
};

}  // namespace kavro
