/*
 * Keeps one table of class identities for the program, indexed by C++ type and, once registered,
 * by authored name. Resolve finds or makes an identity when a class is first met, and Define gives
 * it its authored name; either may come first, so pointers handed out earlier stay valid. Find and
 * Registered see registered classes only.
 */
#include "game/entity/StateClassRegistry.h"

#include "engine/core/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>

namespace KESTRELBAY::StrideKit {

namespace {

struct Table {
    // unique_ptr: identities are handed out as pointers and must not move.
    std::unordered_map<std::type_index, std::unique_ptr<StateClassInfo>> byType;
    std::map<std::string, StateClassInfo*, std::less<>> byName;  // registered classes only
};

// Built at first use, so registrations from static initialisers work whatever order the source
// files are initialised in.
Table& Classes() {
    static Table table;
    return table;
}

// Both names change together here, because name is a view into qualifiedName and would dangle if
// the string were replaced alone. "KESTRELBAY.StrideKit.Hop<a.B>" gives start 21 and the name
// "Hop<a.B>"; without a point the whole text is the name.
void SetQualifiedName(StateClassInfo& info, std::string qualified) {
    info.qualifiedName = std::move(qualified);
    // The last point outside template arguments, so that "Hop<a.B>" stays whole.
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i < info.qualifiedName.size(); ++i) {
        const char c = info.qualifiedName[i];
        if (c == '<') ++depth;
        else if (c == '>') --depth;
        else if (c == '.' && depth == 0) start = i + 1;
    }
    info.name = std::string_view(info.qualifiedName).substr(start);
}

// "KESTRELBAY::StrideKit::Foo" reads "KESTRELBAY.StrideKit.Foo", as authored names do.
std::string DottedCppName(const std::type_index& type) {
    int status = 0;
    // __cxa_demangle returns a malloc buffer, hence std::free; if it fails, the raw type name is
    // used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string cpp = status == 0 && demangled ? demangled.get() : type.name();
    std::string dotted;
    dotted.reserve(cpp.size());
    for (size_t i = 0; i < cpp.size(); ++i) {
        if (cpp[i] == ':' && i + 1 < cpp.size() && cpp[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += cpp[i];
        }
    }
    return dotted;
}

StateClassInfo& FindOrMake(std::type_index type, std::type_index entity) {
    Table& t = Classes();
    auto it = t.byType.find(type);
    if (it != t.byType.end()) {
        // An identity first met without its entity type takes it from a later call; a known one is
        // kept.
        if (it->second->entity == typeid(void)) it->second->entity = entity;
        return *it->second;
    }
    auto info = std::make_unique<StateClassInfo>();
    info->type = type;
    info->entity = entity;
    SetQualifiedName(*info, DottedCppName(type));
    return *t.byType.emplace(type, std::move(info)).first->second;
}

}  // namespace

const StateClassInfo& StateClasses::Resolve(std::type_index type, std::type_index entity) {
    return FindOrMake(type, entity);
}

const StateClassInfo* StateClasses::Define(std::type_index type, std::type_index entity, std::string_view className) {
    Table& t = Classes();
    std::string qualified = std::string(k_stateNamespace) + "." + std::string(className);
    auto named = t.byName.find(qualified);
    if (named != t.byName.end()) {
        // The same class under the same name again is no error: it gets its existing identity.
        if (named->second->type == type) return named->second;
        engine::Log::Error("State class name \"" + qualified + "\" registered twice; the first class keeps it");
        return nullptr;
    }
    // A class met before its registration keeps its identity and takes the authored name.
    StateClassInfo& info = FindOrMake(type, entity);
    if (info.registered) {
        engine::Log::Error("State class \"" + info.qualifiedName + "\" registered again as \"" + qualified + "\"");
        return nullptr;
    }
    info.entity = entity;
    info.registered = true;
    SetQualifiedName(info, std::move(qualified));
    // The key is copied from info, as qualified has already been moved from.
    t.byName.emplace(info.qualifiedName, &info);
    return &info;
}

const StateClassInfo* StateClasses::Find(std::string_view qualifiedName) {
    Table& t = Classes();
    auto it = t.byName.find(qualifiedName);
    return it == t.byName.end() ? nullptr : it->second;
}

void StateClasses::Registered(std::type_index entity, std::vector<const StateClassInfo*>& out) {
    // Appends in the map's name order, without clearing out first.
    for (auto& [name, info] : Classes().byName)
        if (info->entity == entity) out.push_back(info);
}

}  // namespace KESTRELBAY::StrideKit
