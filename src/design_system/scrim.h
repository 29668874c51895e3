#pragma once
// One dimming layer shared by every overlay that dims (sheets, dialog surfaces). At most one overlay
// owns the scrim and draws it; one opened over an owner takes a claim that draws nothing, so stacked
// overlays never darken the screen twice. When an owner is closing and its scrim still fades, the next
// overlay to open takes the scrim over at its current opacity and the old one vanishes at once, so the
// screen never flashes undimmed between two sheets.
//
// An overlay: claim() when it is created; setCurrentOpacity() before its first frame; release() when
// it starts to close; dispose() (or destruction) when it is gone.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kavro {

class ScrimClaim : public QObject {
  Q_OBJECT

 public:
  // The overlay's present scrim opacity (0..1), or nothing when it cannot say.
  using OpacitySource = std::function<std::optional<double>()>;

  // A new claim: owning when no other owner is live, else one that draws nothing.
  static std::unique_ptr<ScrimClaim> claim();
  ~ScrimClaim() override;

  bool isOwner() const { return owner_; }
  // The opacity taken over from a fading owner (clamped to 0..1); 0 when there was none.
  double startOpacity() const { return startOpacity_; }
  void setCurrentOpacity(OpacitySource source) { currentOpacity_ = std::move(source); }
  bool isSuperseded() const { return superseded_; }
  bool isReleased() const { return released_; }
  bool isDisposed() const { return disposed_; }

  // The overlay started to close; its scrim keeps fading until a new owner takes it over. Idempotent.
  void release();
  // The overlay is gone; releases first if needed.
  void dispose();

  // The shared state, for tests: live owners (0 or 1) and the claim whose scrim is fading out.
  static int ownerCount();
  static const ScrimClaim* fadingClaim();

 Q_SIGNALS:
  // A later owner took this claim's scrim over: it stops drawing at once.
  void supersededChanged(bool superseded);

 private:
  ScrimClaim(bool owner, double startOpacity) : owner_(owner), startOpacity_(startOpacity) {}
  void supersede();

  const bool owner_;
  const double startOpacity_;
  OpacitySource currentOpacity_;
  bool superseded_ = false;
  bool released_ = false;
  bool disposed_ = false;
};

// The scrim layer an overlay puts behind its content, filling the screen: black at half opacity,
// faded by the overlay's opacity, for a live owning claim; nothing for any other. It takes no presses
// (the overlay's own tap target lies behind it).
class StackScrim : public QWidget {
 public:
  // Black at this alpha when fully shown.
  static constexpr double kMaxAlpha = 0.5;

  StackScrim(ScrimClaim* claim, QWidget* parent = nullptr);
  // The overlay drives the fade; 0..1.
  void setOpacity(double opacity);
  double opacity() const { return opacity_; }
  // The alpha painted now.
  double paintedAlpha() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<ScrimClaim> claim_;
  double opacity_ = 0;
};

}  // namespace kavro
