#pragma once
// The class registry: each component, settings-asset and record class lists its authored fields,
// events and named operations once. The scene loader, the validator, event bindings and delayed
// calls all read that table.
//
// The header declares `static void Describe(engine::Schema<Checkpoint>& s);` (SchemaFwd.h is enough
// there); the .cpp, which includes this file, defines it:
//
//   void Checkpoint::Describe(engine::Schema<Checkpoint>& s) {
//       s.Field("respawn", &Checkpoint::respawn);
//       s.Event("OnActivate", &Checkpoint::OnActivate);
//       s.Operation("Activate", &Checkpoint::ActivateNow);
//   }
//
// and the class is added once to its layer's list (engine/assets/EngineClasses.cpp,
// game/GameClasses.cpp).

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class LoadContext;
class Asset;

enum class ArgKind { None, Bool, Int, Float, String, Object };

struct ClassInfo;

struct FieldInfo {
    std::string name;
    std::function<void(void* self, const nlohmann::json& value, LoadContext& ctx)> read;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    const ClassInfo* owner = nullptr;
    std::function<void(Object& target, const BindingValue& argument)> call;
};

enum class ClassKind { Component, Asset, Record };

struct ClassInfo {
    std::string name;
    ClassKind kind = ClassKind::Component;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);  // resolved lazily: registration order across files is free
    std::function<std::unique_ptr<Object>()> create;  // empty for abstract classes and records
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    int executionOrder = 0;

    const ClassInfo* base() const;
    const FieldInfo* FindField(std::string_view name) const;          // searches base classes too
    const OperationInfo* FindOperation(std::string_view name) const;  // searches base classes too
    bool IsA(const ClassInfo& other) const;
    bool abstract() const { return !create; }
};
using ComponentClass = ClassInfo;

class Registry {
public:
    static Registry& Get();

    template <class T> bool RegisterComponent(std::string name);
    template <class T> bool RegisterAbstract(std::string name);
    template <class T> bool RegisterAsset(std::string name);
    template <class T> bool RegisterRecord(std::string name);

    const ClassInfo* Find(std::string_view name) const;
    const ClassInfo* Find(std::type_index type) const;
    template <class T> const ClassInfo* Find() const { return Find(std::type_index(typeid(T))); }
    // Resolves a qualified name ("NS.Sub.Class") to its last segment as well.
    const ClassInfo* FindLoose(std::string_view name) const;

    // Execution order per class name: lower runs first; unlisted classes are 0.
    void SetExecutionOrder(std::string_view name, int order);
    int ExecutionOrder(std::string_view name) const;
    const std::vector<const ClassInfo*>& all() const { return m_list; }

    // The scene object's own operations ("SetActive"), reachable from authored bindings.
    const ClassInfo& sceneObjectClass() const { return *m_sceneObject; }

private:
    Registry();
    ClassInfo& Add(std::string name, ClassKind kind, std::type_index type);
    std::unordered_map<std::string, std::unique_ptr<ClassInfo>> m_byName;
    std::unordered_map<std::type_index, ClassInfo*> m_byType;
    std::vector<const ClassInfo*> m_list;
    std::unordered_map<std::string, int> m_order;
    ClassInfo* m_sceneObject = nullptr;
};


template <class T>
class Schema {
public:
    explicit Schema(ClassInfo& info) : m_info(info) {}

    // Fields of a base class come from the base's own Describe.
    template <class B>
    Schema& Base() {
        static_assert(std::is_base_of_v<B, T>);
        m_info.baseType = typeid(B);
        return *this;
    }

    template <class U, class C>
    Schema& Field(std::string name, U C::*member);
    // A field whose value must also pass `check` (false, with why, for a value the class cannot use).
    template <class U, class C>
    Schema& Field(std::string name, U C::*member, bool (*check)(const U& value, std::string& why));

    template <class... A, class C>
    Schema& Event(std::string name, engine::Event<A...> C::*member) {
        return Field(std::move(name), member);
    }

    template <class C>
    Schema& Operation(std::string name, void (C::*fn)()) {
        AddOp(std::move(name), ArgKind::None, [fn](Object& o, const BindingValue&) {
            if (auto* t = dynamic_cast<T*>(&o)) (t->*fn)();
        });
        return *this;
    }
    template <class C, class A>
    Schema& Operation(std::string name, void (C::*fn)(A));

    ClassInfo& info() { return m_info; }

private:
    void AddOp(std::string name, ArgKind kind, std::function<void(Object&, const BindingValue&)> call) {
        m_info.operations.push_back(OperationInfo{std::move(name), kind, &m_info, std::move(call)});
    }
    ClassInfo& m_info;
};

namespace detail {
template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::Describe(std::declval<Schema<T>&>()))>> : std::true_type {};

template <class T>
void DescribeInto(ClassInfo& info) {
    if constexpr (HasDescribe<T>::value) {
        Schema<T> s(info);
        T::Describe(s);
    }
}
}  // namespace detail

template <class T>
bool Registry::RegisterComponent(std::string name) {
    ClassInfo& info = Add(std::move(name), ClassKind::Component, typeid(T));
    info.create = [] { return std::unique_ptr<Object>(new T()); };
    detail::DescribeInto<T>(info);
    return true;
}
template <class T>
bool Registry::RegisterAbstract(std::string name) {
    ClassInfo& info = Add(std::move(name), ClassKind::Component, typeid(T));
    detail::DescribeInto<T>(info);
    return true;
}
template <class T>
bool Registry::RegisterAsset(std::string name) {
    ClassInfo& info = Add(std::move(name), ClassKind::Asset, typeid(T));
    if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::unique_ptr<Object>(new T()); };
    detail::DescribeInto<T>(info);
    return true;
}
template <class T>
bool Registry::RegisterRecord(std::string name) {
    ClassInfo& info = Add(std::move(name), ClassKind::Record, typeid(T));
    detail::DescribeInto<T>(info);
    return true;
}

}  // namespace engine

// Self-registration, for classes that live in one test or tool only: the product's classes are listed.
#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#define ENGINE_REGISTER_COMPONENT(Type, Name) \
    static const bool ENGINE_CONCAT(engine_registered_, __LINE__) = ::engine::Registry::Get().RegisterComponent<Type>(Name);
#define ENGINE_REGISTER_ABSTRACT(Type, Name) \
    static const bool ENGINE_CONCAT(engine_registered_, __LINE__) = ::engine::Registry::Get().RegisterAbstract<Type>(Name);
#define ENGINE_REGISTER_ASSET(Type, Name) \
    static const bool ENGINE_CONCAT(engine_registered_, __LINE__) = ::engine::Registry::Get().RegisterAsset<Type>(Name);
#define ENGINE_REGISTER_RECORD(Type, Name) \
    static const bool ENGINE_CONCAT(engine_registered_, __LINE__) = ::engine::Registry::Get().RegisterRecord<Type>(Name);

#include "engine/assets/FieldCodecs.h"
