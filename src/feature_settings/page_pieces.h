#pragma once
// Pieces the settings page and the me page share: their scrolling body, titled sections, the device
// rows and the sign-out held while the person's till is open.

#include <QWidget>

#include <functional>
#include <optional>

#include "design_system/button.h"
#include "design_system/glyphs.h"

class QVBoxLayout;

namespace kavro {

class KavroBridge;
class WidgetRef;
class KavroListRow;
class KavroSectionHeader;
class KavroRoleText;

// A column filling `host` without margins.
QVBoxLayout* pageColumn(QWidget* host, int spacing);
// A frameless vertical scroll view over `body`.
QWidget* pageScroll(QWidget* body);
// A header over its content, 12 apart.
QWidget* pageSection(KavroSectionHeader* header, QWidget* body);
// A navigation row found by its object name.
KavroListRow* pageNavRow(const char* name, KavroGlyph glyph, std::function<void()> onTap);
// New texts for a navigation row, keeping its glyph and tap.
void refillNavRow(KavroListRow* row, const QString& title, std::optional<QString> subtitle = std::nullopt,
                  QWidget* trailing = nullptr);

// For a page's rebuild: lays `page` out in the language's direction, also after a change (pages stay
// built across a language change).
void followLocale(WidgetRef& ref, QWidget* page);

// The sign-out button and, while the till is open, why it is held.
class SignOutBlock : public QWidget {
 public:
  SignOutBlock(const QString& name, KavroButtonVariant variant, std::function<void()> onTap, QWidget* parent = nullptr);
  KavroButton* button() const { return button_; }
  KavroRoleText* caption() const { return caption_; }
  void setHeld(KavroBridge& core, bool tillOpen);

 private:
  KavroButton* button_;
  KavroRoleText* caption_;
};

// A page with this device's rows and the sign-out: the settings page and the me page.
class DeviceRowsPage : public QWidget {
 public:
  KavroButton* signOutButton() const;
  KavroRoleText* signOutCaption() const;
  // The row called `name` ("printer", "diagnostics", ...).
  KavroListRow* row(const QString& name) const;

 protected:
  // Rows are found as `rowPrefix` + name.
  DeviceRowsPage(QString rowPrefix, QWidget* parent);
  SignOutBlock* signOut_ = nullptr;

 private:
  QString rowPrefix_;
};

}  // namespace kavro
