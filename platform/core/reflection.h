#pragma once
// Per-component reflection. Each component type describes itself once, in a static `describe`:
//
//   static void describe(Describer<Countdown>& d) {
//       d.field("waitTime", &Countdown::waitTime)
//        .field("onFinished", &Countdown::onFinished)
//        .operation("StartTimer", &Countdown::StartTimer)
//        .static_field("paused", &Countdown::paused);
//   }
//
// Scene loading, event binding, dumps and copies of templates use only this description. A type is made
// known with `registry.add<Countdown>()`, under the name platform/core/scene_name.h gives it.
// Every name given to `field`, `operation` and `static_field` is scene data: keep it as spelled, odd or not.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/bindable_event.h"
#include "platform/core/component.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene_name.h"

namespace skyramp {

/// Whether a reference field must point at something in the game's own scenes, or may stay empty (the
/// component then skips the step that needs it). Scene checks read it; loading does not.
enum class Need : std::uint8_t { required, optional };

struct FieldInfo {
    std::string name;
    /// Reads the field from scene data; returns an error text ("expected a number") on a mismatch.
    std::function<std::optional<std::string>(Component&, const nlohmann::json&, ReadContext&)> read;
    std::function<nlohmann::json(const Component&, WriteContext&)> write;
    std::optional<Need> need{};  ///< set for reference fields described with a Need
};

struct OperationInfo {
    std::string name;
    ArgKind kind = ArgKind::none;
    bool accepts_missing = false;  ///< a text operation that also takes "no argument" (it treats it apart)
    std::function<void(Object&, const Argument&)> call;  ///< a component, or a GameObject for "GameObject"
};

struct StaticInfo {
    std::string name;
    std::function<nlohmann::json()> dump;
    std::function<void()> reset;  ///< back to the value it had when described
    /// Sets it from a JSON value as a field is read; an error text on a mismatch.
    std::function<std::optional<std::string>(const nlohmann::json&, ReadContext&)> read;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<StaticInfo> statics;

    [[nodiscard]] const FieldInfo* field(std::string_view n) const;
    [[nodiscard]] const OperationInfo* operation(std::string_view n) const;
};

template <class C>
class Describer {
public:
    explicit Describer(TypeInfo& info) : info_(info) {}

    /// A field of C or of one of its bases (shared fields described once in the base).
    template <class F, class B>
    requires std::is_base_of_v<B, C> Describer& field(std::string name, F B::*member) {
        info_.fields.push_back(FieldInfo{std::move(name),
                                         [member](Component& c, const nlohmann::json& j, ReadContext& ctx) {
                                             return FieldCodec<F>::read(j, static_cast<C&>(c).*member, ctx);
                                         },
                                         [member](const Component& c, WriteContext& ctx) {
                                             return FieldCodec<F>::write(static_cast<const C&>(c).*member,
                                                                         ctx);
                                         },
                                         std::nullopt});
        return *this;
    }
    /// A reference field (object, component or a list of them), marked required or optional.
    template <class F, class B>
    requires std::is_base_of_v<B, C> Describer& field(std::string name, F B::*member, Need need) {
        field(std::move(name), member);
        info_.fields.back().need = need;
        return *this;
    }

    /// Bounds the numbers of the field described last (each element of a vector or a list): scene data
    /// outside [lo, hi] is refused, so no shape or effect is built from a size without bound.
    Describer& within(double lo, double hi) {
        auto& read = info_.fields.back().read;
        read = [inner = std::move(read), lo, hi](Component& c, const nlohmann::json& j, ReadContext& ctx) {
            auto outside = [&](const nlohmann::json& v) {
                return v.is_number() && !(v.get<double>() >= lo && v.get<double>() <= hi);
            };
            bool refused = outside(j);
            if (j.is_array())
                for (const auto& v : j) refused = refused || outside(v);
            if (refused)
                return ReadError(ctx.fail("expected a number from " + nlohmann::json(lo).dump() + " to " +
                                          nlohmann::json(hi).dump()));
            return inner(c, j, ctx);
        };
        return *this;
    }

    Describer& operation(std::string name, void (C::*fn)()) {
        add(std::move(name), ArgKind::none, false, [fn](Object& o, const Argument&) { (self(o).*fn)(); });
        return *this;
    }

    template <class A>
    Describer& operation(std::string name, void (C::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<Arg, std::optional<std::string>>) {
            add(std::move(name), ArgKind::text, true, [fn](Object& o, const Argument& a) {
                const auto* text = std::get_if<std::string>(&a);
                (self(o).*fn)(text ? std::optional<std::string>(*text) : std::nullopt);
            });
        } else {
            add(std::move(name), arg_kind<Arg>(), false,
                [fn](Object& o, const Argument& a) { (self(o).*fn)(argument_as<Arg>(a)); });
        }
        return *this;
    }

    template <class F>
    Describer& static_field(std::string name, F* variable) {
        info_.statics.push_back(
            StaticInfo{std::move(name),
                       [variable] {
                           WriteContext ctx;
                           return FieldCodec<F>::write(*variable, ctx);
                       },
                       [variable, initial = *variable] { *variable = initial; },
                       [variable](const nlohmann::json& j, ReadContext& ctx) -> ReadError {
                           if constexpr (requires { FieldCodec<F>::read(j, *variable, ctx); }) {
                               return FieldCodec<F>::read(j, *variable, ctx);
                           } else {
                               static_cast<void>(variable);  // read only where it can be set
                               return ctx.fail("this static cannot be set");
                           }
                       }});
        return *this;
    }

private:
    static C& self(Object& o) {
        if constexpr (std::is_base_of_v<Component, C>)
            return static_cast<C&>(static_cast<Component&>(o));
        else
            return static_cast<C&>(o);
    }
    template <class Arg>
    static constexpr ArgKind arg_kind() {
        if constexpr (std::is_same_v<Arg, bool>)
            return ArgKind::boolean;
        else if constexpr (std::is_same_v<Arg, int>)
            return ArgKind::integer;
        else if constexpr (std::is_same_v<Arg, float>)
            return ArgKind::number;
        else if constexpr (std::is_same_v<Arg, std::string>)
            return ArgKind::text;
        else if constexpr (std::is_same_v<Arg, GameObject*>)
            return ArgKind::object;
        else
            static_assert(sizeof(Arg) == 0,
                          "operations take bool, int, float, std::string, "
                          "std::optional<std::string> or GameObject*");
    }
    template <class Arg>
    static Arg argument_as(const Argument& a) {
        if constexpr (std::is_same_v<Arg, GameObject*>) {
            const auto* r = std::get_if<Ref<GameObject>>(&a);
            return r ? r->get() : nullptr;
        } else {
            const auto* v = std::get_if<Arg>(&a);
            return v ? *v : Arg{};
        }
    }
    void add(std::string name, ArgKind kind, bool accepts_missing,
             std::function<void(Object&, const Argument&)> call) {
        info_.operations.push_back(OperationInfo{std::move(name), kind, accepts_missing, std::move(call)});
    }
    TypeInfo& info_;
};

/// Every component type the game can create by name.
class ComponentRegistry {
public:
    static ComponentRegistry& global();
    ComponentRegistry();

    /// Registers C under its scene name; registering a name again keeps the first (live components point
    /// at it).
    template <class C>
    void add() {
        constexpr std::string_view name = scene_name_of<C>();
        if (find(name)) return;
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->create = [] {
            auto c = std::make_unique<C>();
            c->phases_ = Component::phases_of<C>();
            return c;
        };
        Describer<C> d(*info);
        C::describe(d);
        // Every component can be switched on and off from scene data.
        if (!info->operation("SetEnabled"))
            info->operations.push_back(
                {"SetEnabled", ArgKind::boolean, false, [](Object& o, const Argument& a) {
                     static_cast<Component&>(o).set_enabled(std::get<bool>(a));
                 }});
        by_type_[std::type_index(typeid(C))] = info.get();
        by_name_[info->name] = std::move(info);
    }

    /// Whether C's scene name is taken, by C or by a stand-in under that name.
    template <class C>
    [[nodiscard]] bool has() const {
        return find(scene_name_of<C>()) != nullptr;
    }
    [[nodiscard]] const TypeInfo* find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* find(const std::type_info& type) const;
    /// Creates a component of a registered type, with its description attached; null when unknown.
    [[nodiscard]] std::unique_ptr<Component> create(std::string_view name) const;
    /// Puts every described static back to its first value (between tests, on restart).
    void reset_statics() const;
    [[nodiscard]] const std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>& types() const {
        return by_name_;
    }

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name_;
    std::map<std::type_index, const TypeInfo*> by_type_;
};

}  // namespace skyramp
