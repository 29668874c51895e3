#pragma once
// The sheet that sets a bound device up again: whether the core finds it ready, what blocks it (re-read
// every 2 s, so blockers cleared elsewhere disappear by themselves), a push of the pending data, and,
// after a confirmation, the start of the reconfiguration followed by the device reset.

#include <QList>
#include <QWidget>

#include <optional>

#include <QCoro/QCoroTask>

#include "core_bridge/generated/api/device.h"
#include "app/reconfigure_controller.h"
#include "core_bridge/uitext.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

class QVBoxLayout;

namespace kavro {

class KavroButton;
class KavroClippedText;
class KavroHeader;
class KavroSectionHeader;
class NoticeBanner;

class ReconfigurePanel : public QWidget {
 public:
  static constexpr Millis kRereadPeriod{2000};

  explicit ReconfigurePanel(QWidget* parent = nullptr);
  ~ReconfigurePanel() override;

  const std::optional<ReconfigureReadinessView>& readiness() const { return acts_.readiness(); }
  bool pushing() const { return acts_.pushing(); }
  bool starting() const { return acts_.starting(); }
  bool rereading() const { return timer_.isActive(); }
  // The banners shown now: the ready banner alone, or one per blocker; each named by its key.
  QList<NoticeBanner*> banners() const;
  NoticeBanner* errorBanner() const { return error_; }
  KavroButton* pushButton() const { return push_; }
  KavroButton* confirmButton() const { return confirm_; }

  // The key of a blocker's banner: "blocker-", the kind, "-", the reference.
  static QString blockerKey(const ReconfigureBlockerView& blocker);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void reread();
  void rebuild();
  void push();
  QCoro::Task<> pushNow();
  void reconfigure();
  QCoro::Task<> confirmAndStart();
  ReconfigureViews views();

  WidgetRef ref_{this, [this] { rebuild(); }};
  ReconfigureController acts_{ref_, views(), [this] { rebuild(); }};
  bool started_ = false;
  Timer timer_;

  KavroHeader* header_;
  KavroClippedText* body_;
  KavroSectionHeader* blockedHeader_;
  QWidget* bannerBox_;
  QVBoxLayout* bannerColumn_;
  QWidget* errorGap_;
  NoticeBanner* error_;
  KavroButton* push_;
  KavroButton* confirm_;
  QList<NoticeBanner*> banners_;
};

// Opens the panel in a sheet at its default size; completes when the sheet closes.
QCoro::Task<> showReconfigureSheet(QWidget* context);

}  // namespace kavro
