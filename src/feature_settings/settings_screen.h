#pragma once
// The settings page: the settings state's notices, the signed-in person, the appearance
// preferences, this device's rows (printer, device, diagnostics, legal), the sign-out, and a compact
// sync section with the way to the full sync page.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include "feature_settings/page_pieces.h"
#include "feature_settings/settings_controller.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroAvatar;
class KavroBridge;
class KavroButton;
class KavroCard;
class KavroListRow;
class KavroPageScaffold;
class KavroTag;
class KavroSectionHeader;
class NoticeBanner;
class KavroRoleText;
class SignOutBlock;
class SyncSection;

// The avatar's letter on this page: the first character upper-cased, "?" for an empty name.
QString profileInitial(const QString& name);
// The diagnostics row's subtitle: the version and the server's host (the whole address when it has no
// host), left to right.
QString diagnosticsLine(KavroBridge& core);
// The diagnostics row's count: the log entries, and one more when the floor has no table.
int diagnosticsCount(int entries, bool hasFloorTables);

class ProfileCard : public QWidget {
 public:
  explicit ProfileCard(QWidget* parent = nullptr);
  QString name() const;
  QString subtitle() const;
  KavroAvatar* avatar() const { return avatar_; }
  void rebuild();

 private:
  WidgetRef ref_;
  KavroAvatar* avatar_;
  KavroRoleText* name_;
  KavroRoleText* subtitle_;
};

// A labelled row of the appearance card: side by side from 520 wide, the label above the control when
// narrower.
class SettingsPreference : public QWidget {
 public:
  static constexpr int kSideBySideWidth = 520;
  SettingsPreference(QWidget* label, QWidget* control, QWidget* parent = nullptr);
  bool sideBySide() const { return width() >= kSideBySideWidth; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* label_;
  QWidget* control_;
};

// The theme, language and motion choices; made again in a new language.
class AppearanceCard : public QWidget {
 public:
  explicit AppearanceCard(QWidget* parent = nullptr);

 private:
  void fill();
  void rebuild();
  WidgetRef ref_;
  KavroSectionHeader* header_;
  KavroCard* card_;
  QList<QPointer<QWidget>> rows_;
  QPointer<QWidget> theme_;
  QPointer<QWidget> motion_;
  QString builtFor_;
};

class SettingsScreen : public DeviceRowsPage {
 public:
  explicit SettingsScreen(QWidget* parent = nullptr);
  NoticeBanner* errorBanner() const { return error_; }
  NoticeBanner* writeErrorBanner() const { return writeError_; }
  KavroTag* diagnosticsTag() const { return tag_; }
  SyncSection* syncSection() const { return sync_; }
  void rebuild();

 private:
  QWidget* buildBody();
  QCoro::Task<> signOut();
  void openSync();
  WidgetRef ref_;
  SettingsController acts_;
  NoticeBanner* error_ = nullptr;
  NoticeBanner* writeError_ = nullptr;
  KavroPageScaffold* scaffold_ = nullptr;
  KavroListRow* metrics_ = nullptr;
  QWidget* metricsLine_ = nullptr;
  KavroListRow* printer_ = nullptr;
  KavroListRow* device_ = nullptr;
  KavroListRow* diagnostics_ = nullptr;
  KavroListRow* legal_ = nullptr;
  QPointer<KavroTag> tag_;
  SyncSection* sync_ = nullptr;
  QList<KavroSectionHeader*> headers_;
};

}  // namespace kavro
