/*
 * Gives tests a desktop of their own, a session bus and an X server in child processes, and an
 * AT-SPI client that sees a program there as a screen reader would. PrivateDesktop starts the bus,
 * then the display, and points launched programs at both; useFromHere() turns this process to the
 * same bus and has to come before a Client is made. Client::attach() picks the application whose
 * tree is read, and the nodes found carry the handles that act(), focus() and insertText() work
 * on. Events reach `heard_` as pump() runs glib's main context.
 */
#include "bus/atspi_client.h"

// Qt's keywords (from the tests' precompiled header) would rewrite glib's own names.
#undef signals
#undef slots
#undef emit
#include <atspi/atspi.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// POSIX leaves this declaration to the program. It stays outside the namespaces, as inside them it
// would name another variable.
extern char** environ;

namespace kavro::bus {
namespace {

using Clock = std::chrono::steady_clock;

// Takes over a string that glib allocated: copies it, then frees it. Null, as the AT-SPI getters
// give on an error, becomes an empty string.
std::string take(gchar* text) {
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// Reads one line from `fd`, waiting at most `wait` for it.
std::string readLine(int fd, std::chrono::milliseconds wait) {
  std::string line;
  const auto until = Clock::now() + wait;
  while (Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    // At least 1 ms, since a remainder rounded down to 0 would spin and a negative one would make
    // poll() wait without end.
    if (poll(&p, 1, int(std::max<long long>(1, left))) <= 0) continue;
    char c = 0;
    // End of file, as when the child died, ends the wait early. One byte at a time leaves whatever
    // follows the newline in the pipe.
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

// Spawns `argv` with `env`, its standard output to `outFd` (or nothing), the rest to /dev/null.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd, int extraFd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  // Descriptor 3 is the number that the X server is told to write to with "-displayfd 3".
  if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
  // The children's complaints stay visible in the test's log.
  std::vector<char*> args;
  // posix_spawn() wants char* but does not write through them; the pointers borrow from `argv` and
  // `env`, which outlive the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envs;
  for (const std::string& e : env) envs.push_back(const_cast<char*>(e.c_str()));
  envs.push_back(nullptr);
  pid_t pid = -1;
  // argv[0] has to be a path, as PATH is not searched here. The error comes back as the result,
  // not in errno.
  const int failed = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envs.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

// This process's environment with `set` over it and `drop` taken out.
std::vector<std::string> environment(const std::map<std::string, std::string>& set, const std::vector<std::string>& drop) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    // An inherited entry whose key is in `set` is left out, so the child never gets the same key
    // twice. `drop` filters only what is inherited: a key in both lists is still added below.
    bool skip = set.count(key) > 0;
    for (const std::string& d : drop) skip = skip || d == key;
    if (!skip) out.push_back(entry);
  }
  for (const auto& [key, value] : set) out.push_back(key + "=" + value);
  return out;
}

// Ends a child and reaps it. The guard matters because kill() reads 0 and -1 as whole groups of
// processes, and -1 is what a child that was not started has here.
void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // Ended politely or not at all: then for good.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    pollfd none{-1, 0, 0};
    // A poll() on no descriptors is a plain sleep: 200 rounds of 10 ms give the child about 2 s
    // before SIGKILL.
    poll(&none, 0, 10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// The states by their glib nicknames, such as "focused", which are the strings Node::has()
// compares with.
std::vector<std::string> statesOf(AtspiAccessible* a) {
  std::vector<std::string> out;
  AtspiStateSet* set = atspi_accessible_get_state_set(a);
  if (set == nullptr) return out;
  GArray* states = atspi_state_set_get_states(set);
  for (guint i = 0; states != nullptr && i < states->len; ++i) {
    const auto state = g_array_index(states, AtspiStateType, i);
    GEnumClass* type = G_ENUM_CLASS(g_type_class_ref(atspi_state_type_get_type()));
    GEnumValue* value = g_enum_get_value(type, state);
    if (value != nullptr) out.push_back(value->value_nick);
    g_type_class_unref(type);
  }
  if (states != nullptr) g_array_free(states, TRUE);
  g_object_unref(set);
  return out;
}

// An object without the action interface gives an empty list, the same as one with no actions.
std::vector<std::string> actionsOf(AtspiAccessible* a) {
  std::vector<std::string> out;
  AtspiAction* action = atspi_accessible_get_action_iface(a);
  if (action == nullptr) return out;
  const gint n = atspi_action_get_n_actions(action, nullptr);
  for (gint i = 0; i < n; ++i) out.push_back(take(atspi_action_get_action_name(action, i, nullptr)));
  g_object_unref(action);
  return out;
}

Node read(AtspiAccessible* a, int depth) {
  Node n;
  // Borrowed: no reference is added for the node, so copying or dropping a Node changes no count.
  n.handle = a;
  n.name = take(atspi_accessible_get_name(a, nullptr));
  n.role = take(atspi_accessible_get_role_name(a, nullptr));
  n.description = take(atspi_accessible_get_description(a, nullptr));
  n.states = statesOf(a);
  n.actions = actionsOf(a);
  n.depth = depth;
  return n;
}

// Depth first, each parent before its children, so the list with its depths can be printed as an
// indented tree. A child count of -1, given on an error, simply runs no loop.
void walk(AtspiAccessible* a, int depth, std::vector<Node>& out) {
  out.push_back(read(a, depth));
  const gint count = atspi_accessible_get_child_count(a, nullptr);
  for (gint i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, nullptr);
    // A child can vanish between the count and this call.
    if (child == nullptr) continue;
    walk(child, depth + 1, out);
    // The tree keeps its own reference while the application lives; ours goes.
    g_object_unref(child);
  }
}

}  // namespace

bool Node::has(const std::string& state) const {
  for (const std::string& s : states)
    if (s == state) return true;
  return false;
}

// What the destructor has to undo. A pid of -1 or an empty `runtime` means that step was not
// reached or failed, and is passed over.
struct PrivateDesktop::Processes {
  std::string runtime;  // the buses' own folder: their sockets never meet another desktop's
  pid_t session = -1;
  pid_t display = -1;
  std::vector<pid_t> apps;
  std::string sessionAddress;
  std::string displayName;
};

// Does not throw when a step fails: it notes the reason in `failure_` and returns, and the
// destructor still ends whatever had started.
PrivateDesktop::PrivateDesktop() : p_(std::make_unique<Processes>()) {
  // mkdtemp() writes the final name over the X's, so this must be a writable array.
  char folder[] = "/tmp/kavro-bus.XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    failure_ = "no folder for the buses";
    return;
  }
  p_->runtime = folder;
  // No display of the caller's reaches the session: the accessibility bus marks none but ours, and
  // keeps its socket in our folder.
  const std::vector<std::string> env =
      environment({{"XDG_RUNTIME_DIR", p_->runtime}}, {"DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"});
  int out[2];
  if (pipe(out) != 0) {
    failure_ = "no pipe";
    return;
  }
  // --nofork keeps the daemon under the pid we hold, so that stop() reaches it; its address
  // arrives on standard output, which is the pipe.
  p_->session = spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, env, out[1]);
  // Our copy of the write end has to go, or a daemon that dies would not bring end of file and
  // readLine() would sit out its 10 s.
  close(out[1]);
  p_->sessionAddress = readLine(out[0], std::chrono::seconds(10));
  close(out[0]);
  if (p_->session < 0 || p_->sessionAddress.empty()) {
    failure_ = "the session bus did not start (dbus-daemon)";
    return;
  }
  int shown[2];
  if (pipe(shown) != 0) {
    failure_ = "no pipe";
    return;
  }
  // With -displayfd the server picks a free display number itself and writes it once it is ready,
  // so desktops side by side do not collide. An answer of "7" becomes the display ":7".
  p_->display = spawn({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, env, -1,
                      shown[1]);
  close(shown[1]);
  const std::string number = readLine(shown[0], std::chrono::seconds(10));
  close(shown[0]);
  if (p_->display < 0 || number.empty()) {
    failure_ = "the X server did not start (Xvfb)";
    return;
  }
  p_->displayName = ":" + number;
}

PrivateDesktop::~PrivateDesktop() {
  // Reverse order of the start: the programs leave while their display and bus are still there.
  for (pid_t app : p_->apps) stop(app);
  stop(p_->display);
  // The accessibility bus goes with the session: its launcher leaves when the session bus does.
  stop(p_->session);
  if (!p_->runtime.empty()) {
    const std::string remove = "rm -rf '" + p_->runtime + "'";
    if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "left %s behind\n", p_->runtime.c_str());
  }
}

bool PrivateDesktop::launch(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> set = extra;
  // Written after `extra` was copied, so a caller cannot turn a program away from this desktop by
  // accident.
  set["DISPLAY"] = p_->displayName;
  set["DBUS_SESSION_BUS_ADDRESS"] = p_->sessionAddress;
  set["QT_QPA_PLATFORM"] = "xcb";
  // Qt otherwise waits for the session to say that assistive technology is in use before it
  // exposes its tree.
  set["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
  set["QT_ACCESSIBILITY"] = "1";
  set["XDG_RUNTIME_DIR"] = p_->runtime;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = spawn(argv, environment(set, {"AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY"}), -1);
  // True means only that the process was started; Client::attach() is what waits until it shows up
  // on the bus.
  if (pid < 0) return false;
  p_->apps.push_back(pid);
  return true;
}

void PrivateDesktop::useFromHere() const {
  setenv("DBUS_SESSION_BUS_ADDRESS", p_->sessionAddress.c_str(), 1);
  // Either variable could lead the AT-SPI library to the caller's accessibility bus, the display
  // through a property on its root window. Without them it asks the session bus set above.
  unsetenv("AT_SPI_BUS_ADDRESS");
  unsetenv("DISPLAY");
}

Client::Client() { atspi_init(); }

Client::~Client() {
  if (listener_ != nullptr) g_object_unref(listener_);
  if (app_ != nullptr) g_object_unref(app_);
}

// Handles all that is pending, then naps up to 20 ms, until `wait` is over. Even a wait of zero
// gives one round.
void Client::pump(std::chrono::milliseconds wait) {
  const auto until = Clock::now() + wait;
  do {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    pollfd none{-1, 0, 0};
    if (Clock::now() < until) poll(&none, 0, 20);
  } while (Clock::now() < until);
}

bool Client::attach(const std::string& application, std::chrono::milliseconds wait) {
  const auto until = Clock::now() + wait;
  while (Clock::now() < until) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count && app_ == nullptr; ++i) {
      AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
      if (app == nullptr) continue;
      // An application can be on the bus before its first window is, so one without children is
      // passed over and looked for again.
      if (take(atspi_accessible_get_name(app, nullptr)) == application &&
          atspi_accessible_get_child_count(app, nullptr) > 0) {
        // This reference is kept until the destructor. With `app_` set the search no longer runs,
        // so a later attach() stays with the first application.
        app_ = app;
      } else {
        g_object_unref(app);
      }
    }
    g_object_unref(desktop);
    if (app_ != nullptr) return true;
    pump(std::chrono::milliseconds(100));
  }
  return false;
}

std::vector<Node> Client::tree() {
  std::vector<Node> out;
  if (app_ != nullptr) {
    // What the tool knew may be stale after a change: it reads anew.
    atspi_accessible_clear_cache(static_cast<AtspiAccessible*>(app_));
    walk(static_cast<AtspiAccessible*>(app_), 0, out);
  }
  return out;
}

// Reads the whole tree anew on each try and gives the first match in tree order. It tries at least
// once, and returns an empty Node when time runs out.
Node Client::find(const std::function<bool(const Node&)>& test, std::chrono::milliseconds wait) {
  const auto until = Clock::now() + wait;
  do {
    for (const Node& n : tree())
      if (test(n)) return n;
    pump(std::chrono::milliseconds(100));
  } while (Clock::now() < until);
  return {};
}

bool Client::act(const Node& node, const std::string& name) {
  auto* a = static_cast<AtspiAccessible*>(node.handle);
  AtspiAction* action = a != nullptr ? atspi_accessible_get_action_iface(a) : nullptr;
  if (action == nullptr) return false;
  bool done = false;
  const gint n = atspi_action_get_n_actions(action, nullptr);
  for (gint i = 0; i < n && !done; ++i) {
    // The action is run by its index, and the first one that succeeds ends the loop. Effects may
    // show later, so tests wait for them with find() or hear().
    if (take(atspi_action_get_action_name(action, i, nullptr)) == name) done = atspi_action_do_action(action, i, nullptr);
  }
  g_object_unref(action);
  return done;
}

bool Client::focus(const Node& node) {
  auto* a = static_cast<AtspiAccessible*>(node.handle);
  AtspiComponent* component = a != nullptr ? atspi_accessible_get_component_iface(a) : nullptr;
  if (component == nullptr) return false;
  const bool done = atspi_component_grab_focus(component, nullptr);
  g_object_unref(component);
  return done;
}

bool Client::insertText(const Node& node, const std::string& text) {
  auto* a = static_cast<AtspiAccessible*>(node.handle);
  AtspiEditableText* editable = a != nullptr ? atspi_accessible_get_editable_text_iface(a) : nullptr;
  if (editable == nullptr) return false;
  // Position 0 puts the text before whatever the field already holds.
  const bool done = atspi_editable_text_insert_text(editable, 0, text.c_str(), gint(text.size()), nullptr);
  g_object_unref(editable);
  return done;
}

void Client::onEvent(void* raw, void* self) {
  auto* event = static_cast<AtspiEvent*>(raw);
  Heard h;
  h.type = event->type != nullptr ? event->type : "";
  h.detail1 = event->detail1;
  // Name and role are asked for now, as the source may be gone by the time a test looks at what
  // was heard.
  if (event->source != nullptr) {
    h.sourceName = take(atspi_accessible_get_name(event->source, nullptr));
    h.sourceRole = take(atspi_accessible_get_role_name(event->source, nullptr));
  }
  if (G_VALUE_HOLDS_STRING(&event->any_data) && g_value_get_string(&event->any_data) != nullptr)
    h.text = g_value_get_string(&event->any_data);
  static_cast<Client*>(self)->heard_.push_back(h);
  // The callback owns the event, so it is freed here, after everything needed has been copied.
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// One listener serves all types and is made on the first call. It holds `this`, so the Client must
// stay where it is. Call this before the action whose events are wanted.
void Client::listen(const std::vector<std::string>& types) {
  if (listener_ == nullptr)
    listener_ = atspi_event_listener_new(reinterpret_cast<AtspiEventListenerCB>(&Client::onEvent), this, nullptr);
  for (const std::string& type : types)
    atspi_event_listener_register(static_cast<AtspiEventListener*>(listener_), type.c_str(), nullptr);
}

// Searches everything heard so far before it waits, and removes nothing: an event from before the
// call counts, and the same one can match again.
bool Client::hear(const std::function<bool(const Heard&)>& test, std::chrono::milliseconds wait) {
  const auto until = Clock::now() + wait;
  do {
    for (const Heard& h : heard_)
      if (test(h)) return true;
    pump(std::chrono::milliseconds(50));
  } while (Clock::now() < until);
  return false;
}

// One line for a node, indented two spaces per level. At depth 1, a button "Pay" that is focusable
// and has the action Press gives two spaces, then: button "Pay" [focusable] {Press}. Description
// and actions are left out when empty, the brackets for states are not.
std::string describe(const Node& node) {
  std::string out(size_t(node.depth) * 2, ' ');
  out += node.role + " \"" + node.name + "\"";
  if (!node.description.empty()) out += " (" + node.description + ")";
  out += " [";
  for (size_t i = 0; i < node.states.size(); ++i) out += (i ? " " : "") + node.states[i];
  out += "]";
  if (!node.actions.empty()) {
    out += " {";
    for (size_t i = 0; i < node.actions.size(); ++i) out += (i ? ", " : "") + node.actions[i];
    out += "}";
  }
  return out;
}

}  // namespace kavro::bus
