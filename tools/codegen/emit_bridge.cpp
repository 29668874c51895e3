// The abstract interface KavroBridge, one wrapper per operation (grouped by area), and the facade
// KavroBridgeImpl that forwards each method to its wrapper.
#include "ops_common.h"

#include <sstream>

namespace codegen {
namespace {

using K = Type::Kind;

std::string wrapperName(const Operation& op) {
  return "coreApiBridgeKavroBridge" + capitalised(op.name);
}

// Wrapper parameters: the call layer, the instance (except for the static operation), the arguments.
std::string wrapperParams(const Operation& op, const Schema& s) {
  // The static operation creates the instance, which then belongs to that bridge.
  std::string out = op.isStatic ? "CoreBridge &bridge" : "CallLayer &layer, quint64 instance";
  return out + paramList(params(op, s), true);
}

std::string decoderName(const Type& t) {
  return "decodeResult_" + typeTag(t);
}

void emitInterface(const Schema& s, Files& out) {
  std::ostringstream h;
  h << kBanner << "#pragma once\n\n"
    << signatureIncludes(s)
    << "#include <qcoro/qcorotask.h>\n\n#include <memory>\n#include <optional>\n\nnamespace kavro {\n\n"
    << "// The core, as the front-end sees it: one method per core operation. Synchronous operations return\n"
    << "// their value and throw; asynchronous ones return a task. Stream operations take the numbers of "
       "the\n"
    << "// receive ports their items are posted to. Operations that declare KavroError throw it; the others\n"
    << "// fail only with the bridge's own failures.\nclass KavroBridge {\npublic:\n"
    << "    virtual ~KavroBridge();\n\n";
  for (const auto& area : s.areas) {
    h << "    // " << area << "\n";
    for (const auto* op : opsOf(s, area)) {
      if (op->isStatic) {
        h << "    // Creates a core instance on the started process bridge (not-initialised failure "
             "before).\n"
          << "    static " << returnType(*op) << ' ' << op->name << '(' << paramList(params(*op, s), false)
          << ");\n";
        continue;
      }
      h << "    virtual " << returnType(*op) << ' ' << op->name << '(' << paramList(params(*op, s), false)
        << ") = 0;\n";
    }
    h << "\n";
  }
  h << "};\n\n}  // namespace kavro\n";
  out["core_bridge/generated/kavro_bridge.h"] = h.str();

  std::ostringstream c;
  c << kBanner << "#include \"core_bridge/generated/kavro_bridge.h\"\n\nnamespace kavro {\n\n"
    << "KavroBridge::~KavroBridge() = default;\n\n}  // namespace kavro\n";
  out["core_bridge/generated/kavro_bridge.cpp"] = c.str();
}

void emitWrappers(const Schema& s, Files& out) {
  for (const auto& area : s.areas) {
    const auto ops = opsOf(s, area);
    std::ostringstream h, c;
    h << kBanner
      << "#pragma once\n\n#include \"core_bridge/generated/kavro_bridge.h\"\n\nnamespace kavro {\n\n"
      << "class CallLayer;\nclass CoreBridge;\n\n";
    const std::set<std::string> modules = modulesOfArea(s, area);
    for (const auto* op : ops) {
      h << returnType(*op) << ' ' << wrapperName(*op) << '(' << wrapperParams(*op, s) << ");\n";
    }
    h << "\n}  // namespace kavro\n";

    c << kBanner << "#include \"core_bridge/generated/wrappers/" << area << ".h\"\n\n";
    c << "#include \"core_bridge/generated/codec/error.h\"\n";
    for (const auto& m : modules)
      if (m != "error") c << "#include \"core_bridge/generated/codec/" << m << ".h\"\n";
    c << "#include \"core_bridge/call_executor.h\"\n#include \"core_bridge/core_bridge.h\"\n"
      << "#include \"core_bridge/operation_support.h\"\n\nnamespace kavro {\n\n";
    // One value decoder per result type of the area, so the executor instantiates per type, not per
    // operation. In a namespace of the area's own: the wrappers compile a few areas at a time.
    const std::string results = "results_" + area;
    c << "namespace " << results << " {\nnamespace {\n\n";
    std::set<std::string> decoders;
    for (const auto* op : ops) {
      if (op->result.kind == K::Nothing || op->result.kind == K::Handle) continue;
      if (!decoders.insert(typeTag(op->result)).second) continue;
      c << cppType(op->result) << ' ' << decoderName(op->result) << "(WireReader &r) {\n    return "
        << decodeExpr(op->result, "r") << ";\n}\n\n";
    }
    c << "}  // namespace\n}  // namespace " << results << "\n\n";
    for (const auto* op : ops) {
      const auto ps = params(*op, s);
      c << returnType(*op) << ' ' << wrapperName(*op) << '(' << wrapperParams(*op, s) << ") {\n";
      std::ostringstream enc;
      enc << "[&](WireWriter &w) {\n";
      if (!op->isStatic) enc << "        w.writeU64(instance);\n";
      for (const auto& a : op->args) {
        if (a.type.kind == K::Stream)
          enc << "        writePortArgument(w, " << cppName(a.name + "Port") << ");\n";
        else
          enc << "        w.setArgument(\"" << a.name << "\");\n        " << encodeStmt(a.type, "w", cppName(a.name)) << "\n";
      }
      // The count is taken last, once nothing can fail: a call that fails to encode holds none.
      if (!op->isStatic) enc << "        retainForCall(layer, instance);\n";
      enc << "    }";
      const std::string err = op->fallible ? "&codec::raiseKavroError" : "nullptr";
      const std::string num = std::to_string(op->id);
      if (op->result.kind == K::Handle) {
        c << "    return adoptNewInstance(bridge, bridge.callLayer().executor().callAsync<NewInstanceReply>("
          << num << ", " << enc.str() << ", &decodeNewInstanceReply, " << err << "));\n}\n\n";
        continue;
      }
      const bool sync = op->mode == Mode::Sync;
      if (op->result.kind == K::Nothing) {
        c << "    " << (sync ? "" : "return ") << "layer.executor()." << (sync ? "callSync(" : "callAsync(")
          << num << ", " << enc.str() << ", " << err << ");\n}\n\n";
      } else {
        c << "    return layer.executor()." << (sync ? "callSync<" : "callAsync<") << valueType(*op) << ">("
          << num << ", " << enc.str() << ", &" << results << "::" << decoderName(op->result) << ", " << err
          << ");\n}\n\n";
      }
      (void)ps;
    }
    c << "}  // namespace kavro\n";
    out["core_bridge/generated/wrappers/" + area + ".h"] = h.str();
    out["core_bridge/generated/wrappers/" + area + ".cpp"] = c.str();
  }
}

void emitFacade(const Schema& s, Files& out) {
  std::ostringstream h;
  h << kBanner << "#pragma once\n\n#include \"core_bridge/generated/kavro_bridge.h\"\n\nnamespace kavro {\n\n"
    << "class CoreBridge;\nclass CoreHandle;\n\n"
    << "// The core instance behind the handle: every method checks that the bridge is started, then hands "
       "the\n"
    << "// handle and the arguments unchanged to the operation's wrapper.\n"
    << "class KavroBridgeImpl final : public KavroBridge {\npublic:\n"
    << "    KavroBridgeImpl(CoreBridge &bridge, std::shared_ptr<CoreHandle> handle);\n"
    << "    ~KavroBridgeImpl() override;\n\n"
    << "    // newInstance on a given bridge (tests run bridges of their own).\n"
    << "    static QCoro::Task<std::shared_ptr<KavroBridge>> newInstance(CoreBridge &bridge, const "
       "KavroConfig &config);\n\n"
    << "    const std::shared_ptr<CoreHandle> &handle() const { return m_handle; }\n\n";
  for (const auto& op : s.operations)
    if (!op.isStatic)
      h << "    " << returnType(op) << ' ' << op.name << '(' << paramList(params(op, s), false)
        << ") override;\n";
  h << "\nprivate:\n    quint64 address() const;\n\n    CoreBridge &m_bridge;\n    "
       "std::shared_ptr<CoreHandle> m_handle;\n};\n\n"
    << "}  // namespace kavro\n";
  out["core_bridge/generated/kavro_bridge_impl.h"] = h.str();

  std::ostringstream c;
  c << kBanner
    << "#include \"core_bridge/generated/kavro_bridge_impl.h\"\n\n#include \"core_bridge/core_handle.h\"\n\n"
    << "namespace kavro {\n\nKavroBridgeImpl::KavroBridgeImpl(CoreBridge &bridge, "
       "std::shared_ptr<CoreHandle> handle)\n"
    << "    : m_bridge(bridge)\n    , "
       "m_handle(std::move(handle))\n{\n}\n\nKavroBridgeImpl::~KavroBridgeImpl() = default;\n\n"
    << "quint64 KavroBridgeImpl::address() const {\n    return m_handle->address();\n}\n\n}  // namespace "
       "kavro\n";
  out["core_bridge/generated/kavro_bridge_impl.cpp"] = c.str();

  for (const auto& area : s.areas) {
    std::ostringstream c;
    c << "\n// The facade's methods of this area.\n#include \"core_bridge/generated/kavro_bridge_impl.h\"\n";
    for (const auto& m : modulesOfArea(s, area))
      c << "#include \"core_bridge/generated/api/" << m << ".h\"\n";
    c << "#include \"core_bridge/core_bridge.h\"\n#include \"core_bridge/core_handle.h\"\n"
      << "#include \"core_bridge/language_kept.h\"\n\nnamespace kavro {\n\n";
    for (const auto* op : opsOf(s, area)) {
      const auto ps = params(*op, s);
      if (op->isStatic) {
        c << returnType(*op) << " KavroBridge::" << op->name << '(' << paramList(ps, false) << ") {\n"
          << "    return KavroBridgeImpl::" << op->name << "(CoreBridge::instance()" << argList(ps, true)
          << ");\n}\n\n"
          << returnType(*op) << " KavroBridgeImpl::" << op->name << "(CoreBridge &bridge"
          << paramList(ps, true) << ") {\n"
          << "    return " << wrapperName(*op) << "(bridge" << argList(ps, true) << ");\n}\n\n";
        continue;
      }
      // Not started is reported before anything else, a released handle after that.
      c << returnType(*op) << " KavroBridgeImpl::" << op->name << '(' << paramList(ps, false) << ") {\n"
        << "    CallLayer &layer = m_bridge.callLayer();\n";
      if (op->perLanguage) {
        // Kept per language: only the first ask of a text in a language crosses to the core.
        c << "    const quint64 instance = address();\n"
          << "    return m_handle->perLanguage().answer(" << op->id << ", " << argList(ps, false)
          << ", [&] { return " << wrapperName(*op) << "(layer, instance" << argList(ps, true) << "); });\n}\n\n";
        continue;
      }
      if (op->setsLanguage) c << "    const LanguageKept::Change change(m_handle->perLanguage());\n";
      c << "    return " << wrapperName(*op) << "(layer, address()" << argList(ps, true) << ");\n}\n\n";
    }
    c << "}  // namespace kavro\n";
    out["core_bridge/generated/wrappers/" + area + ".cpp"] += c.str();
  }
}

}  // namespace

void emitBridge(const Schema& s, Files& out) {
  emitInterface(s, out);
  emitWrappers(s, out);
  emitFacade(s, out);
}

}  // namespace codegen
