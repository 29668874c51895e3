#pragma once
// How a loyalty member is identified: a member card's QR code held to the camera, a barcode scanner
// typing into a hidden field, or a phone number. The core says what a text is; only a complete card
// token or a phone number is handed to the host, one at a time. Scanned and typed texts go to the
// core's calls and nowhere else.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "platform/camera_scanner.h"
#include "state/widget_ref.h"
#include "toolkit/alive.h"
#include "toolkit/clock.h"

class QLineEdit;

namespace kavro {

class KavroButton;
class KavroField;
class KavroRoleText;
class KavroSpinner;
class KavroTextController;

// The host's reaction to a captured identity: a card token or a phone number, never both.
using LoyaltyCapture = std::function<QCoro::Task<>(std::optional<QString> token, std::optional<QString> phone)>;

class LoyaltyScanCapture : public QWidget {
 public:
  // A code seen again within this long after it was last seen is the same card still in view.
  static constexpr Millis kSameCodeWindow{2000};
  // Wedge text that stops arriving for this long is thrown away.
  static constexpr Millis kWedgePause{400};

  explicit LoyaltyScanCapture(LoyaltyCapture onCapture, QWidget* parent = nullptr);
  ~LoyaltyScanCapture() override;

  // The host is working on a hand-over: input is ignored and a ring shows. Going back to idle in scan
  // mode gives the wedge the focus again, for the next scan.
  void setBusy(bool busy);
  // The host's last failure, shown under the control; empty for none.
  void setError(const QString& error);

  bool busy() const { return busy_; }
  bool handing() const { return handing_; }
  bool phoneMode() const { return phoneMode_; }
  void togglePhoneMode();

  // A text from one of the three ways in; `complete` when it was submitted or read whole.
  void offer(const QString& text, bool complete = false);
  void onCamera(const QList<ScannedBarcode>& codes);

  CameraScanner* scanner() const { return scanner_.get(); }
  std::optional<CameraFacing> facing() const { return facing_; }
  QLineEdit* wedge() const { return wedge_; }
  KavroField* phoneField() const { return phoneField_; }
  KavroButton* lookUpButton() const { return lookUp_; }
  KavroButton* modeButton() const { return toggle_; }
  KavroRoleText* errorText() const { return error_; }
  KavroSpinner* ring() const { return ring_; }
  // The camera's picture, or the placeholder when there is no camera.
  QWidget* cameraBox() const;
  bool showsPlaceholder() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class CameraBox;
  void startScanner();
  void hand(std::optional<QString> token, std::optional<QString> phone);
  void wedgeChanged(const QString& text);
  void wedgeSubmitted();
  void retext();
  void refresh();
  void focusForMode();

  LoyaltyCapture onCapture_;
  bool busy_ = false;
  bool handing_ = false;
  bool phoneMode_ = false;
  bool started_ = false;
  std::optional<QString> lastCode_;
  Millis lastCodeAt_{0};
  Timer wedgeClear_;
  std::unique_ptr<CameraScanner> scanner_;
  std::optional<CameraFacing> facing_;
  AliveGuard alive_;
  WidgetRef ref_;

  KavroRoleText* hint_;
  CameraBox* cameraBox_;
  QLineEdit* wedge_;
  QWidget* phoneBox_;
  KavroTextController* phone_;
  KavroField* phoneField_;
  KavroButton* lookUp_;
  KavroSpinner* ring_;
  KavroRoleText* error_;
  KavroButton* toggle_;
};

// Attaches a member to the sale being charged; closes itself once one is attached.
class LoyaltyScanSheet : public QWidget {
 public:
  explicit LoyaltyScanSheet(QWidget* parent = nullptr);
  ~LoyaltyScanSheet() override;
  LoyaltyScanCapture* capture() const { return capture_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  QCoro::Task<> scan(std::optional<QString> token, std::optional<QString> phone);

  WidgetRef ref_;
  AliveGuard alive_;
  bool closing_ = false;
  KavroRoleText* title_;
  LoyaltyScanCapture* capture_;
};

// Opens the loyalty scan sheet over `context`; completes when it closes.
QCoro::Task<> showLoyaltyScanSheet(QWidget* context);

}  // namespace kavro
