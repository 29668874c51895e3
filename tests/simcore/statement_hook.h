#pragma once
// Runs a test's action on the thread that starts a chosen statement of one SQLite connection, just
// before the statement runs: to land a commit between two statements of a read, or to hold a write
// open at one of its statements.

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

namespace kavro::test {

class StatementHook {
 public:
  // `action` runs at the `nth` start (from 1) of a statement on `db` whose SQL contains `sqlPart`.
  StatementHook(SQLite::Database& db, std::string sqlPart, int nth, std::function<void()> action)
      : db_(db.getHandle()), sqlPart_(std::move(sqlPart)), nth_(nth), action_(std::move(action)) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementHook::traced, this);
  }
  ~StatementHook() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  StatementHook(const StatementHook&) = delete;
  StatementHook& operator=(const StatementHook&) = delete;

 private:
  static int traced(unsigned, void* self, void* statement, void*) {
    auto* hook = static_cast<StatementHook*>(self);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql != nullptr && std::strstr(sql, hook->sqlPart_.c_str()) != nullptr && ++hook->seen_ == hook->nth_)
      hook->action_();
    return 0;
  }

  sqlite3* db_;
  std::string sqlPart_;
  int nth_;
  int seen_ = 0;  // on the connection's thread, under its mutex
  std::function<void()> action_;
};

// A gate one thread waits at until another opens it; the wait gives up after ten seconds, so that a
// test whose other side never comes fails instead of hanging.
class Gate {
 public:
  // Waits until opened (or given up); tells `reached()` first.
  void wait() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    wake_.notify_all();
    if (!wake_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; })) gaveUp_ = true;
  }
  // Blocks until a thread waits at the gate (false when none came within ten seconds).
  bool reached() {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, std::chrono::seconds(10), [&] { return reached_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    wake_.notify_all();
  }
  // Whether the waiting side gave up before the gate was opened.
  bool gaveUp() {
    std::lock_guard lock(mutex_);
    return gaveUp_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool reached_ = false;
  bool open_ = false;
  bool gaveUp_ = false;
};

}  // namespace kavro::test
