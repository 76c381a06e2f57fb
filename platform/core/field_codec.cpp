#include "platform/core/field_codec.h"

#include <cstdio>

#include "platform/core/game_object.h"

namespace skyramp {

nlohmann::json WriteContext::ref(const GameObject* g) const {
    if (!g) return nullptr;
    return object_ref ? object_ref(g) : nlohmann::json(g->path());
}

ReadError FieldCodec<Color>::read(const nlohmann::json& j, Color& v, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                        (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
        if (!ok) return ctx.fail("expected a colour");
        v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return {};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return ctx.fail("expected a colour");
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number() || !fits_float<float>(j[i])) return ctx.fail("expected a colour");
        c[i] = j[i].get<float>();
    }
    v = {c[0], c[1], c[2], c[3]};
    return {};
}

ReadError read_reference(const nlohmann::json& j, ReadContext& ctx, ReadContext::Assign assign) {
    const bool id_form = is_int32(j);
    const bool path_form = j.is_object() && j.contains("id") && is_int32(j["id"]) &&
                           (!j.contains("path") || j["path"].is_string()) && j.size() <= 2;
    if (j.is_null()) return assign(nullptr);
    if (!id_form && !path_form) return ctx.fail("expected an object id");
    ctx.defer_reference(j, std::move(assign));
    return {};
}

}  // namespace skyramp
