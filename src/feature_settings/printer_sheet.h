#pragma once
// The printer sheet: transport, network address or paired Bluetooth printer, paper width, command
// dialect, the receipt's stub and get-the-app block, and a test print with its outcome. Every choice
// is written to the core at once; the sheet shows the record as the core holds it after each write.

#include <QWidget>

#include <QCoro/QCoroTask>

#include "state/widget_ref.h"

namespace kavro {

class KavroButton;
class KavroCard;
class KavroField;
class KavroSummaryLine;
class KavroTextController;
class KeyedChildren;
class KavroRoleText;
class SettingsCaption;
class SettingsSheetFrame;
template <class T>
class SettingsChoice;
enum class PrinterBrand : qint32;

// Completes when the sheet has closed, without a result.
QCoro::Task<> showPrinterSheet(QWidget* context);

// The paired printers of the last scan, the scan button, and the stored printer when it is not among
// them.
class BluetoothPicker : public QWidget {
 public:
  explicit BluetoothPicker(QWidget* parent = nullptr);
  KavroButton* scanButton() const { return scan_; }
  SettingsCaption* noneCaption() const { return none_; }
  KavroCard* listCard() const { return card_; }
  KeyedChildren* rows() const { return rows_; }
  KavroSummaryLine* storedLine() const { return stored_; }
  void rebuild();

 private:
  WidgetRef ref_;
  KavroButton* scan_;
  SettingsCaption* none_;
  KavroCard* card_;
  KeyedChildren* rows_;
  KavroSummaryLine* stored_;
};

class PrinterSheet : public QWidget {
 public:
  explicit PrinterSheet(QWidget* parent = nullptr);
  SettingsSheetFrame* frame() const { return frame_; }
  KavroField* addressField() const { return address_; }
  BluetoothPicker* bluetooth() const { return bluetooth_; }
  SettingsChoice<QString>* transport() const { return transport_; }
  SettingsChoice<quint32>* paper() const { return paper_; }
  SettingsChoice<PrinterBrand>* brand() const { return brand_; }
  SettingsChoice<bool>* stub() const { return stub_; }
  SettingsChoice<bool>* getApp() const { return getApp_; }
  KavroButton* testButton() const { return test_; }
  KavroRoleText* outcome() const { return outcome_; }
  KavroRoleText* problem() const { return problem_; }
  KavroRoleText* kind() const { return kind_; }
  void rebuild();

 private:
  WidgetRef ref_;
  KavroTextController* host_;
  SettingsSheetFrame* frame_ = nullptr;
  SettingsChoice<QString>* transport_ = nullptr;
  KavroField* address_ = nullptr;
  BluetoothPicker* bluetooth_ = nullptr;
  SettingsChoice<quint32>* paper_ = nullptr;
  SettingsChoice<PrinterBrand>* brand_ = nullptr;
  SettingsChoice<bool>* stub_ = nullptr;
  SettingsChoice<bool>* getApp_ = nullptr;
  KavroButton* test_ = nullptr;
  KavroRoleText* outcome_ = nullptr;
  KavroRoleText* problem_ = nullptr;  // what the printer said keeps it from printing
  KavroRoleText* kind_ = nullptr;     // whether the printer reports its status at all
};

}  // namespace kavro
