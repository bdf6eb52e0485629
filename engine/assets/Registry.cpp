/*
 * Holds the classes that assets can name, found by name or by C++ type, and runs the operations
 * that event bindings call. The one Registry is built on first use: its constructor adds
 * SceneObject and Transform, then Get adds the engine's classes. Lookups of fields and operations
 * start at a class and walk up its bases, each found through the registry by type.
 */
#include "engine/assets/Schema.h"

#include "engine/assets/EngineClasses.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Code run by RegisterEngineClasses must use the reference it is given: calling Get() there would
// enter the initialisation of engineClasses again while it is still running.
Registry& Registry::Get() {
    static Registry r;
    // The engine's classes from their one list; the game adds its own (RegisterGameClasses).
    static const bool engineClasses = (RegisterEngineClasses(r), true);
    (void)engineClasses;
    return r;
}

Registry::Registry() {
    // The scene object's own operations, reachable from authored bindings as component "SceneObject".
    m_sceneObject = &Add("SceneObject", ClassKind::Record, typeid(SceneObject));
    // An argument that is not a bool is ignored.
    m_sceneObject->operations.push_back(OperationInfo{"SetActive", ArgKind::Bool, m_sceneObject,
        [](Object& o, const BindingValue& a) {
            if (auto* so = dynamic_cast<SceneObject*>(&o))
                if (auto* b = std::get_if<bool>(&a)) so->SetActive(*b);
        }});
    Add("Transform", ClassKind::Component, typeid(Transform));
}

ClassInfo& Registry::Add(std::string name, ClassKind kind, std::type_index type) {
    if (m_byName.count(name)) {
        // Two classes under one name would make scenes ambiguous; keep the first and say so.
        Log::Error("Class name \"" + name + "\" registered twice");
        // The caller still gets a ClassInfo to fill in, but this one is in none of the tables. It
        // is shared by all duplicates and reset for each.
        static ClassInfo sink;
        sink = ClassInfo{};
        return sink;
    }
    auto info = std::make_unique<ClassInfo>();
    info->name = name;
    info->kind = kind;
    info->type = type;
    // An execution order may be set before its class is registered; it waits in m_order and is
    // picked up here.
    auto it = m_order.find(name);
    info->executionOrder = it != m_order.end() ? it->second : 0;
    ClassInfo* raw = info.get();
    m_byType[type] = raw;
    m_list.push_back(raw);
    // The map owns the ClassInfo through a unique_ptr, so the raw pointers in m_byType and m_list
    // stay valid when the map grows.
    m_byName.emplace(std::move(name), std::move(info));
    return *raw;
}

const ClassInfo* Registry::Find(std::string_view name) const {
    auto it = m_byName.find(std::string(name));
    return it == m_byName.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::Find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

// Tries the full name, then the part after the last dot: "Game.Door" falls back to "Door".
const ClassInfo* Registry::FindLoose(std::string_view name) const {
    if (const ClassInfo* c = Find(name)) return c;
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? nullptr : Find(name.substr(dot + 1));
}

void Registry::SetExecutionOrder(std::string_view name, int order) {
    m_order[std::string(name)] = order;
    auto it = m_byName.find(std::string(name));
    if (it != m_byName.end()) it->second->executionOrder = order;
}

int Registry::ExecutionOrder(std::string_view name) const {
    auto it = m_order.find(std::string(name));
    return it == m_order.end() ? 0 : it->second;
}

const ClassInfo* ClassInfo::base() const {
    // typeid(void) marks a class without a base. A base that is not registered also ends the
    // chain, as Find then gives null.
    if (baseType == std::type_index(typeid(void))) return nullptr;
    return Registry::Get().Find(baseType);
}

// A class's own fields come before those of its bases, so a field hides one of the same name
// further up.
const FieldInfo* ClassInfo::FindField(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base())
        for (auto& f : c->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base())
        for (auto& op : c->operations)
            if (op.name == n) return &op;
    return nullptr;
}

bool ClassInfo::IsA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base())
        if (c == &other) return true;
    return false;
}

void InvokeBinding(const EventBinding& binding, const BindingValue* eventArgument) {
    Object* target = binding.target.target();
    if (!target || !binding.operation) return;
    // A dynamic binding passes on the event's argument; if the event brings none, the authored
    // argument is used.
    if (binding.dynamic && eventArgument) binding.operation->call(*target, *eventArgument);
    else binding.operation->call(*target, binding.argument);
}

}  // namespace engine
