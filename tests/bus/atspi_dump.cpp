// Prints the accessibility tree of a running application as a screen reader's tool reads it, and
// optionally presses a node by name and prints what the bus says then:
//   kavro_atspi_dump APP [--press NAME] [--listen SECONDS]
// It reads the session bus of its environment (DBUS_SESSION_BUS_ADDRESS).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bus/atspi_client.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s APP [--press NAME] [--listen SECONDS]\n", argv[0]);
    return 2;
  }
  const std::string app = argv[1];
  std::string press;
  int listen = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--press") == 0) press = argv[i + 1];
    if (std::strcmp(argv[i], "--listen") == 0) listen = std::atoi(argv[i + 1]);
  }
  kavro::bus::Client client;
  if (!client.attach(app, std::chrono::seconds(20))) {
    std::fprintf(stderr, "no application named %s on the bus\n", app.c_str());
    return 1;
  }
  client.listen({"object:state-changed", "object:property-change:accessible-name", "object:text-changed",
                 "object:announcement", "focus:", "window:"});
  for (const kavro::bus::Node& n : client.tree()) std::printf("%s\n", kavro::bus::describe(n).c_str());
  if (!press.empty()) {
    const kavro::bus::Node node =
        client.find([&](const kavro::bus::Node& n) { return n.name == press && !n.actions.empty(); }, std::chrono::seconds(2));
    const bool done = node.handle != nullptr && client.act(node, node.actions.front());
    std::printf("-- pressed \"%s\": %s\n", press.c_str(), done ? "done" : "no such action");
  }
  if (listen > 0) {
    client.pump(std::chrono::seconds(listen));
    for (const kavro::bus::Heard& h : client.heard())
      std::printf("-- heard %s from %s \"%s\" %d \"%s\"\n", h.type.c_str(), h.sourceRole.c_str(), h.sourceName.c_str(),
                  h.detail1, h.text.c_str());
  }
  return 0;
}
