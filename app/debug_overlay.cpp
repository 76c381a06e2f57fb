/*
 * Draws one ImGui window with the object tree of the persistent and active scenes and a second one
 * with the details of the picked object. tree stores a click in picked(), and draw_inspector reads
 * it after the tree is done, so a click takes effect in the same frame. It has to run inside an
 * ImGui frame.
 */
#include "app/debug_overlay.h"

#include <imgui.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_reader.h"

namespace skyramp {

namespace {

// Kept as a Ref across frames, so a destroyed pick reads as null and its window is no longer
// drawn.
Ref<GameObject>& picked() {
    static Ref<GameObject> object;
    return object;
}

void tree(GameObject& g) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (g.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (picked() == &g) flags |= ImGuiTreeNodeFlags_Selected;
    if (!g.shown()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
    // The object's address serves as the ImGui id, so siblings with equal names open and close
    // separately.
    const bool open = ImGui::TreeNodeEx(static_cast<void*>(&g), flags, "%s", g.name.c_str());
    if (!g.shown()) ImGui::PopStyleColor();
    // Asks about the last item submitted, so it has to stand before the recursion, which would
    // make that item a child's row.
    if (ImGui::IsItemClicked()) picked() = &g;
    if (!open) return;
    for (auto& c : g.children()) tree(*c);
    // Matches a node that returned open; a closed one has pushed nothing and left above.
    ImGui::TreePop();
}

void fields(GameObject& g) {
    ImGui::Text("%s", g.path().c_str());
    bool active = g.active_self();
    if (ImGui::Checkbox("active", &active)) g.set_active(active);
    ImGui::Text("tag %s  layer %d", g.tag.c_str(), g.layer);
    const Vec3 p = g.transform().position();
    const Vec3 e = g.transform().euler();
    ImGui::Text("position %.2f %.2f %.2f", p.x, p.y, p.z);
    ImGui::Text("rotation %.1f %.1f %.1f", e.x, e.y, e.z);
    // Read anew on each draw, so the values follow the running game. The outer keys are component
    // types, the inner ones field names.
    const auto components = dump_fields(g);
    for (auto& [type, values] : components.items()) {
        if (!ImGui::CollapsingHeader(type.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
        for (auto& [name, value] : values.items())
            ImGui::TextWrapped("%s: %s", name.c_str(), value.dump().c_str());
    }
}

}  // namespace

void draw_inspector(Engine& engine) {
    ImGui::SetNextWindowSize(ImVec2(360, 520), ImGuiCond_FirstUseEver);
    ImGui::Begin("Scene");
    ImGui::Text("scene \"%s\" (%d)  frame %llu  time scale %.2f", engine.scenes().active_name().c_str(),
                engine.scenes().active_index(), static_cast<unsigned long long>(engine.time().frame()),
                engine.time().time_scale());
    ImGui::Text("sequences %zu  updating %zu", engine.sequences().count(), engine.updating_count());
    for (Scene* s : {&engine.scenes().persistent(), &engine.scenes().active()})
        for (auto& root : s->roots()) tree(*root);
    ImGui::End();
    if (GameObject* g = picked().get()) {
        ImGui::SetNextWindowPos(ImVec2(380, 20), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(380, 520), ImGuiCond_FirstUseEver);
        ImGui::Begin("Object");
        fields(*g);
        ImGui::End();
    }
}

}  // namespace skyramp
