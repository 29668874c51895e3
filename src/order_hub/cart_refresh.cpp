/*
 * Keeps one cart's shown state in step with the core and hands each new version to the owner
 * through feedback. load() reads the whole cart and discards the result if changes_ moved
 * meanwhile. change() and remove() both end in refreshAfter(), which runs the core call, reads
 * what follows from it and publishes once. Order-detail writes go through metaQueue_ to
 * runMetaChange(), and refreshAfter() uses that same queue for its closing tidy. The coroutines
 * overlap at their awaits, so the longer ones hold an alive token and check it after each core
 * call.
 */
#include "order_hub/cart_refresh.h"

#include "records/cart_rules.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

namespace {

// Compared with a post-increment in load(): counts 0, 1 and 2 start another read and 3 stops, so a
// load entered at 0 reads at most four times.
constexpr int kMaxLoadRestarts = 3;

// The result of a queued order-detail change whose refresher went before its turn came: no
// refusal, and no core call made.
QCoro::Task<std::optional<KavroError>> nothing() {
  co_return std::nullopt;
}

}  // namespace

CartRefresher::CartRefresher(std::shared_ptr<KavroBridge> core, std::optional<CartId> cartId, CartFeedback feedback)
    : core_(std::move(core)), cartId_(std::move(cartId)), feedback_(std::move(feedback)) {}

CartRefresher::~CartRefresher() {
  // Turns off the tokens held by suspended coroutines, so that on resuming they return before
  // touching destroyed members.
  guard_.kill();
}

void CartRefresher::publish(CartShown next) {
  shown_ = std::move(next);
  if (feedback_.show) feedback_.show(shown_);
}

QStringList CartRefresher::takeStaffNotices() {
  // A failure counts as no notices.
  return readOr(QStringList(), [&] { return core_->takeStaffDrinkNotices(cartId_); }, "staff drink notices");
}

void CartRefresher::readDeals(CartShown& into) {
  // On a failure both lists stay as shown.
  runTolerated(
      [&] {
        // Both reads finish in locals before either is stored: if the suggestions fail after the
        // applied deals succeeded, `into` keeps its old pair, not a mix.
        QList<AppliedDealView> applied = core_->cartAppliedDeals(cartId_);
        QList<DealSuggestion> suggestions = core_->cartDealSuggestions(cartId_);
        into.appliedDeals = std::move(applied);
        into.suggestions = std::move(suggestions);
      },
      "cart deals");
}

QCoro::Task<QStringList> CartRefresher::takeDealNotices() {
  co_return co_await awaitOr(QStringList(), [&] { return core_->takeDealNotices(cartId_); }, "deal notices");
}

QCoro::Task<> CartRefresher::load() {
  const AliveToken alive = guard_.token();
  for (;;) {
    const quint64 counted = changes_;
    for (const QString& notice : takeStaffNotices()) feedback_.warn(notice);
    // Starting from what is shown lets a failed read keep its old value. The copy ages during the
    // awaits, so the change count must be checked before it is published.
    CartShown next = shown_;
    try {
      next.lines = co_await core_->cartLines(cartId_);
    } catch (const KavroError& e) {
      if (!alive) co_return;
      feedback_.report(e);
    }
    if (!alive) co_return;
    try {
      next.totals = co_await core_->cartTotals(cartId_);
    } catch (const KavroError& e) {
      if (!alive) co_return;
      feedback_.report(e);
    }
    if (!alive) co_return;
    try {
      next.meta = co_await core_->cartMeta(cartId_);
    } catch (const KavroError& e) {
      if (!alive) co_return;
      feedback_.report(e);
    }
    if (!alive) co_return;
    if (changes_ != counted) {
      // What was read may predate the change: read again, or leave it to the change's own refresh.
      if (loadRetries_++ < kMaxLoadRestarts) continue;
      co_return;
    }
    loadRetries_ = 0;
    readDeals(next);
    next.loaded = true;
    publish(std::move(next));
    const QStringList notices = co_await takeDealNotices();
    if (!alive) co_return;
    for (const QString& notice : notices) feedback_.warn(notice);
    co_return;
  }
}

QCoro::Task<CartChangeOutcome> CartRefresher::change(Change call, CartChangeKind kind) {
  return refreshAfter(std::move(call), kind, false, std::nullopt);
}

QCoro::Task<CartChangeOutcome> CartRefresher::remove(QString lineKey) {
  // Kept before the line is hidden: should both the removal and the reread of the lines fail,
  // these go back on screen.
  QList<CartLineView> before = shown_.lines;
  CartShown hidden = shown_;
  hidden.lines.removeIf([&](const CartLineView& line) { return line.lineKey() == lineKey; });
  publish(std::move(hidden));
  Change call = [core = core_, cartId = cartId_, lineKey]() { return core->cartRemove(cartId, lineKey); };
  return refreshAfter(std::move(call), CartChangeKind::readLinesOnFail, true, std::move(before));
}

QCoro::Task<CartChangeOutcome> CartRefresher::refreshAfter(Change call, CartChangeKind kind, bool removal,
                                                           std::optional<QList<CartLineView>> fallback) {
  const AliveToken alive = guard_.token();
  ++changes_;
  CartChangeOutcome outcome;
  std::optional<QList<CartLineView>> lines;
  // The error is copied out of the handler because C++ allows no co_await inside a catch block,
  // and the failure path has to read the lines again.
  std::optional<KavroError> error;
  try {
    lines = co_await call();
  } catch (const KavroError& e) {
    error = e;
  }
  if (!alive) co_return outcome;
  if (error) {
    feedback_.failed(*error);
    if (kind == CartChangeKind::plain) co_return outcome;
    try {
      lines = co_await core_->cartLines(cartId_);
    } catch (const KavroError& e) {
      if (!alive) co_return outcome;
      feedback_.report(e);
      lines = std::move(fallback);  // the lines as they were before the change
    }
    if (!alive) co_return outcome;
  }
  // Speaks of the change alone: a failed change stays unsuccessful even when the refresh after it
  // goes through.
  outcome.succeeded = !error;

  const QStringList staffNotices = takeStaffNotices();
  for (const QString& notice : staffNotices) feedback_.warn(notice);
  if (!staffNotices.isEmpty()) {
    std::optional<KavroError> reread;
    try {
      lines = co_await core_->cartLines(cartId_);
    } catch (const KavroError& e) {
      reread = e;
    }
    if (!alive) co_return outcome;
    if (reread) {
      // What is shown stays: the lines the change gave may hold the marks the core just dropped.
      feedback_.failed(*reread);
      co_return outcome;
    }
  }

  // Six zeros when the core cannot give them: nothing is charged from totals that no longer match.
  CartTotals totals({});
  try {
    totals = co_await core_->cartTotals(cartId_);
  } catch (const KavroError& e) {
    if (alive) feedback_.report(e);
  }
  if (!alive) co_return outcome;

  // Copied after the awaits above, so order details published meanwhile are kept. Without lines
  // read, the shown ones stay.
  CartShown next = shown_;
  if (lines) next.lines = std::move(*lines);
  next.totals = totals;
  readDeals(next);
  publish(std::move(next));

  const QStringList notices = co_await takeDealNotices();
  if (!alive) co_return outcome;
  outcome.dealNotices = notices;
  // A removal says its notices in its own toast.
  if (!removal)
    for (const QString& notice : notices) feedback_.warn(notice);

  // At most one follow-up write is chosen: an empty cart with details left has them reset, and a
  // cart with lines but no start time gets one.
  std::function<CartMeta(const CartMeta&)> tidy;
  if (shown_.lines.isEmpty() && !cart::isBlankMeta(shown_.meta)) {
    tidy = [](const CartMeta& meta) { return cart::emptiedMeta(meta); };
  } else if (!shown_.lines.isEmpty() && !shown_.meta.startedAt()) {
    // The start time is checked again on the meta read when the write runs, as an earlier queued
    // change may have set it; the first one set stays.
    tidy = [now = feedback_.now()](const CartMeta& meta) {
      return meta.startedAt() ? meta : meta.withStartedAt(now);
    };
  }
  if (tidy) {
    // Named, not a temporary of the co_await (GCC 12 destroys those twice).
    QCoro::Task<std::optional<KavroError>> write = changeMeta(std::move(tidy));
    co_await std::move(write);
  }
  co_return outcome;
}

QCoro::Task<std::optional<KavroError>> CartRefresher::changeMeta(std::function<CartMeta(const CartMeta&)> derive) {
  return metaQueue_.run<std::optional<KavroError>>([this, alive = guard_.token(), derive = std::move(derive)]() {
    if (!alive) return nothing();
    ++changes_;  // counted when it starts: a load running now reads again
    return runMetaChange(derive);
  });
}

QCoro::Task<std::optional<KavroError>> CartRefresher::runMetaChange(std::function<CartMeta(const CartMeta&)> derive) {
  const AliveToken alive = guard_.token();
  std::optional<CartMeta> base;
  try {
    base = co_await core_->cartMeta(cartId_);
  } catch (const KavroError& e) {
    if (!alive) co_return std::nullopt;
    feedback_.report(e);
  }
  if (!alive) co_return std::nullopt;
  const CartMeta next = derive(base ? *base : shown_.meta);
  // Copied after the read, so lines and totals published during it are not replaced by older ones.
  CartShown shown = shown_;
  shown.meta = next;
  publish(std::move(shown));
  std::optional<KavroError> refused;
  try {
    co_await core_->cartSetMeta(cartId_, next);
  } catch (const KavroError& e) {
    refused = e;
  }
  if (!alive || !refused) co_return refused;
  feedback_.report(*refused);
  // Show what the core holds, not what it refused.
  try {
    const CartMeta held = co_await core_->cartMeta(cartId_);
    if (!alive) co_return refused;
    CartShown back = shown_;
    back.meta = held;
    publish(std::move(back));
  } catch (const KavroError& e) {
    if (alive) feedback_.report(e);
  }
  co_return refused;
}

}  // namespace kavro
