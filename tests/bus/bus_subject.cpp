// A window of the design system's controls for the bus test to read and press: a button whose press
// shows a toast, a chip, and a password field.
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/kavro_fonts.h"
#include "design_system/toast.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kavro-bus-subject"));
  kavro::KavroFonts::load();
  QWidget window;
  window.setObjectName(QStringLiteral("subject"));
  window.resize(480, 320);
  auto* column = new QVBoxLayout(&window);
  auto* toast = new kavro::ToastHost(&window);
  int shown = 0;
  auto* park = new kavro::KavroButton(QStringLiteral("Park order"), [toast, &shown] {
    toast->setToast(kavro::ToastData{.id = ++shown, .message = QStringLiteral("Order parked"), .sticky = true});
  });
  park->setObjectName(QStringLiteral("park"));
  auto* pin = new QLineEdit;
  pin->setEchoMode(QLineEdit::Password);
  pin->setAccessibleName(QStringLiteral("Manager PIN"));
  column->addWidget(park);
  column->addWidget(pin);
  column->addStretch(1);
  window.show();
  return QApplication::exec();
}
