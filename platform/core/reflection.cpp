/*
 * Looks up type descriptions by scene name or C++ type and builds components from them. The name
 * map owns each TypeInfo and the type map holds plain pointers to the same objects, so an entry
 * must not leave the first while the second refers to it. Component types arrive through add,
 * GameObject through the constructor.
 */
#include "platform/core/reflection.h"

#include "platform/core/game_object.h"

namespace skyramp {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

namespace {
/// Operations of a scene object itself, bindable as component "GameObject".
struct GameObjectOperations {
    static void describe(Describer<GameObject>& d) { d.operation("SetActive", &GameObject::set_active); }
};
}  // namespace

// The create function stays empty here, so creating "GameObject" by name returns null though its
// operations can be found.
ComponentRegistry::ComponentRegistry() {
    auto info = std::make_unique<TypeInfo>();
    info->name = "GameObject";
    Describer<GameObject> d(*info);
    GameObjectOperations::describe(d);
    // The pointer is taken before the next line moves ownership out of info.
    by_type_[std::type_index(typeid(GameObject))] = info.get();
    by_name_[info->name] = std::move(info);
}

ComponentRegistry& ComponentRegistry::global() {
    static ComponentRegistry registry;
    return registry;
}

const TypeInfo* ComponentRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

const TypeInfo* ComponentRegistry::find(const std::type_info& type) const {
    auto it = by_type_.find(std::type_index(type));
    return it == by_type_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) const {
    const TypeInfo* info = find(name);
    if (!info || !info->create) return nullptr;
    auto c = info->create();
    c->type_ = info;
    return c;
}

// Each reset restores the value captured when the static was described, not a type default.
void ComponentRegistry::reset_statics() const {
    for (auto& [name, info] : by_name_)
        for (auto& s : info->statics) s.reset();
}

// An unregistered type falls back to type.name(), whose text differs between compilers.
std::string registered_name(const std::type_info& type) {
    const TypeInfo* info = ComponentRegistry::global().find(type);
    return info ? info->name : type.name();
}

}  // namespace skyramp
