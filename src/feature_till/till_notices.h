#pragma once
// The till's three notices, shown above its content: the user's till open on another device (with a
// force close for those allowed), bills still open from earlier shifts, and the till lock with the
// core's own title and body. They keep no state: they show what they are given, with the core's texts
// and stamp formatting.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/till.h"
#include "design_system/banners.h"
#include "feature_till/till_pieces.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroButton;

class TillElsewherePanel : public QWidget {
 public:
  // `onForceClose` gets the reason: the current language's "till.open_elsewhere_title".
  TillElsewherePanel(TillElsewhereView elsewhere, bool canForceClose, bool busy,
                     std::function<void(const QString& reason)> onForceClose, QWidget* parent = nullptr);
  void set(TillElsewhereView elsewhere, bool canForceClose, bool busy);

  QString body() const;
  QString since() const;
  KavroButton* forceCloseButton() const { return button_; }  // hidden without the right

 private:
  void rebuild();
  QCoro::Task<> confirmForceClose();

  WidgetRef ref_;
  TillElsewhereView elsewhere_;
  bool canForceClose_;
  bool busy_;
  std::function<void(const QString&)> onForceClose_;
  NoticeCardParts parts_;
  KavroRoleText* body_;
  KavroRoleText* since_;
  KavroButton* button_;
};

class OpenBillsNoticeBanner : public NoticeBanner {
 public:
  explicit OpenBillsNoticeBanner(OpenBillsNoticeView notice, QWidget* parent = nullptr);
  void setNotice(OpenBillsNoticeView notice);

 private:
  void rebuild();
  WidgetRef ref_;
  OpenBillsNoticeView notice_;
};

// The card's object name is the stable key "till.lock_notice".
class TillLockNotice : public QWidget {
 public:
  explicit TillLockNotice(TillLockView lock, QWidget* parent = nullptr);
  void setLock(TillLockView lock);
  // A retry under the texts (a lock the core could not report); no action hides it.
  void setRetry(const QString& label, std::function<void()> action);
  KavroButton* retryButton() const { return retry_; }

  KavroGlyphIcon* glyph() const { return parts_.glyph; }
  QString title() const;
  QString body() const;

 private:
  void refresh();
  TillLockView lock_;
  NoticeCardParts parts_;
  KavroRoleText* body_;
  KavroButton* retry_;
};

}  // namespace kavro
