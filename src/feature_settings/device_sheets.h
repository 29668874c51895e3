#pragma once
// The device sheet (this device's code, branch, LAN hub and the live LAN link, and the way into
// reconfiguration), the diagnostics sheet (the device's health figures, the orientation controls and
// the recent warnings) and the legal sheet (the policy pages' addresses, copied on tap).

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <optional>

#include "state/widget_ref.h"
#include "toolkit/clock.h"

namespace kavro {

class KavroBridge;
class KavroButton;
class KavroCard;
class KavroField;
class KavroRow;
class KavroSectionHeader;
class KavroSummaryLine;
class KavroTextController;
class NoticeBanner;
class OrientationController;
class KavroRoleText;
class SettingsCaption;
template <class T>
class KavroSegmented;
enum class OrientationMode;

QCoro::Task<> showDeviceSheet(QWidget* context);
QCoro::Task<> showDiagnosticsSheet(QWidget* context);
QCoro::Task<> showLegalSheet(QWidget* context);

// The device code is advertised to the branch's other devices: capital letters, digits and "-", at
// most 32 characters.
inline constexpr int kDeviceCodeMaxLength = 32;
bool acceptsDeviceCode(const QString& text);
// What is typed, as the code: capitals, digits and "-" only (lower case upper-cased), cut at 32.
QString deviceCodeOf(const QString& typed);
// The server's address as the diagnostics sheet shows it: scheme, host, port and path only, so that
// no credential or token in it is ever shown.
QString shownServerAddress(const QString& baseUrl);
// The clock line: its text (a key's text, or the minutes off) and whether it warns.
struct ClockLine {
  QString text;
  bool warns = false;
};
ClockLine clockLine(KavroBridge& core, qint32 skewMinutes);
// The tablet threshold after a step, within 5 to 10 inches.
double steppedThreshold(double inches, double step);
inline constexpr double kThresholdMin = 5.0;
inline constexpr double kThresholdMax = 10.0;
// A legal page's full address on the product's legal host.
QString legalPageAddress(const QString& path);

class DeviceSheet : public QWidget {
 public:
  explicit DeviceSheet(QWidget* parent = nullptr);
  ~DeviceSheet() override;
  KavroField* codeField() const { return codeField_; }
  KavroButton* saveCodeButton() const { return saveCode_; }
  KavroField* hubField() const { return hubField_; }
  KavroSummaryLine* linkLine() const { return link_; }
  KavroSummaryLine* portLine() const { return port_; }
  KavroSummaryLine* discoveryLine() const { return discovery_; }
  KavroSummaryLine* lastErrorLine() const { return lastError_; }
  SettingsCaption* retryingCaption() const { return retrying_; }
  KavroSummaryLine* branchLine() const { return branch_; }
  void rebuild();

 private:
  void onCodeChanged(const QString& text);
  // The code typed becomes the device's as one act; a code half typed never is.
  void saveCode();
  WidgetRef ref_;
  KavroTextController* code_;
  KavroTextController* hub_;
  Timer tick_;
  bool seeding_ = false;
  QString savedCode_;  // the device's code as the core holds it
  NoticeBanner* error_ = nullptr;
  KavroSectionHeader* codeHeader_ = nullptr;
  KavroField* codeField_ = nullptr;
  KavroButton* saveCode_ = nullptr;
  SettingsCaption* codeCaption_ = nullptr;
  KavroSummaryLine* branch_ = nullptr;
  KavroSectionHeader* lanHeader_ = nullptr;
  KavroField* hubField_ = nullptr;
  SettingsCaption* lanCaption_ = nullptr;
  KavroSummaryLine* link_ = nullptr;
  KavroSummaryLine* port_ = nullptr;
  KavroSummaryLine* discovery_ = nullptr;
  KavroSummaryLine* lastError_ = nullptr;
  SettingsCaption* retrying_ = nullptr;
  KavroButton* reconfigure_ = nullptr;
};

// The orientation rows follow every change of the controller.
class OrientationModeRow : public QWidget {
 public:
  explicit OrientationModeRow(OrientationController& controller, QWidget* parent = nullptr);
  KavroSegmented<OrientationMode>* segments() const { return segments_; }

 private:
  void follow();
  WidgetRef ref_;
  OrientationController& controller_;
  KavroRoleText* label_;
  KavroSegmented<OrientationMode>* segments_;
};

class OrientationFlipRow : public QWidget {
 public:
  explicit OrientationFlipRow(OrientationController& controller, QWidget* parent = nullptr);
  KavroButton* button() const { return button_; }

 private:
  WidgetRef ref_;
  KavroRoleText* hint_;
  KavroButton* button_;
};

class TabletThresholdRow : public QWidget {
 public:
  explicit TabletThresholdRow(OrientationController& controller, QWidget* parent = nullptr);
  KavroButton* minus() const { return minus_; }
  KavroButton* plus() const { return plus_; }
  QString shown() const;

 private:
  void follow();
  WidgetRef ref_;
  OrientationController& controller_;
  KavroRoleText* label_;
  KavroButton* minus_;
  KavroRoleText* value_;
  KavroButton* plus_;
};

class DiagnosticsSheet : public QWidget {
 public:
  explicit DiagnosticsSheet(OrientationController* controller = nullptr, QWidget* parent = nullptr);
  NoticeBanner* noFloorBanner() const { return noFloor_; }
  KavroSummaryLine* line(const QString& labelKey) const;
  OrientationFlipRow* flipRow() const { return flip_; }
  TabletThresholdRow* thresholdRow() const { return threshold_; }
  QWidget* warnings() const { return warnings_; }
  int warningCount() const;
  void rebuild();

 private:
  WidgetRef ref_;
  OrientationController& controller_;
  NoticeBanner* noFloor_ = nullptr;
  KavroCard* figures_ = nullptr;
  KavroCard* orientation_ = nullptr;
  OrientationFlipRow* flip_ = nullptr;
  TabletThresholdRow* threshold_ = nullptr;
  KavroSectionHeader* warningsHeader_ = nullptr;
  KavroButton* clear_ = nullptr;
  QWidget* warnings_ = nullptr;
};

class LegalSheet : public QWidget {
 public:
  explicit LegalSheet(QWidget* parent = nullptr);
  KavroRow* privacyRow() const { return privacy_; }
  KavroRow* termsRow() const { return terms_; }

 private:
  WidgetRef ref_;
  KavroRow* privacy_ = nullptr;
  KavroRow* terms_ = nullptr;
  SettingsCaption* hint_ = nullptr;
};

}  // namespace kavro
