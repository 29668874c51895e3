#pragma once
// A small assistive tool over the AT-SPI client library: a private desktop to run an application on
// (a session bus with the accessibility bus, an X server), the application's tree as a person's tool
// reads it, presses by action, text typed in by the editable-text interface, and the events heard.
// Plain standard types only: the library's glib headers stay out of Qt's way.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kavro::bus {

// One node as the tool reads it.
struct Node {
  void* handle = nullptr;  // the library's object, owned by the tree it came from
  std::string name;
  std::string role;         // the library's role name: "push button", "alert", "password text"
  std::vector<std::string> states;
  std::vector<std::string> actions;
  std::string description;
  int depth = 0;
  bool has(const std::string& state) const;
};

// What the tool heard: the event's type ("object:state-changed:showing"), its source and its text.
struct Heard {
  std::string type;
  std::string sourceName;
  std::string sourceRole;
  std::string text;  // a text change's characters, or the event's other text
  int detail1 = 0;
};

// A session bus, the accessibility bus on it and an X server, all of this process's own, gone with it.
class PrivateDesktop {
 public:
  PrivateDesktop();
  ~PrivateDesktop();
  // Empty when everything started; else why not.
  const std::string& failure() const { return failure_; }
  // Runs `program` on this desktop with its accessibility on; false when it did not start.
  bool launch(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {});
  // Points this process's client at the desktop's buses (before the first read).
  void useFromHere() const;

 private:
  struct Processes;
  std::unique_ptr<Processes> p_;
  std::string failure_;
};

class Client {
 public:
  Client();
  ~Client();
  // The application of that name on the desktop, waiting at most `wait` for it to appear and to have
  // a window; false when it does not.
  bool attach(const std::string& application, std::chrono::milliseconds wait);
  // The whole tree of the application, depth first.
  std::vector<Node> tree();
  // The first node that passes `test`, waiting at most `wait` for it; a node with no handle when none.
  Node find(const std::function<bool(const Node&)>& test, std::chrono::milliseconds wait);
  // Runs the named action of a node; false when it has none of that name.
  bool act(const Node& node, const std::string& action);
  // Gives the node the focus; inserts text at the caret by the editable-text interface.
  bool focus(const Node& node);
  bool insertText(const Node& node, const std::string& text);

  // Starts hearing events of these types ("object:state-changed", "object:text-changed", …).
  void listen(const std::vector<std::string>& types);
  // What was heard so far; waits at most `wait` for one that passes `test`.
  const std::vector<Heard>& heard() const { return heard_; }
  bool hear(const std::function<bool(const Heard&)>& test, std::chrono::milliseconds wait);
  // Lets the library deliver what has arrived.
  void pump(std::chrono::milliseconds wait);

  static void onEvent(void* event, void* self);

 private:
  void* app_ = nullptr;
  void* listener_ = nullptr;
  std::vector<Heard> heard_;
};

// A node as one line: "push button "Sell" [enabled focusable] {Press}".
std::string describe(const Node& node);

}  // namespace kavro::bus
