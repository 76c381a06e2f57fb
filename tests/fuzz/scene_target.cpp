/*
 * Turns one fuzz input into a scene plus named prefabs, loads it in a headless engine and reports
 * acceptance, logged errors and any broken rule as a fault. An accepted scene must log no error
 * under its own file name and must give way to an empty scene afterwards; a refused one must
 * explain itself in an error that names a place in the JSON.
 */
#include "app/game_components.h"
#include "platform/backends/headless/harness.h"
#include "platform/core/reflection.h"
#include "tests/fuzz/fuzz_checks.h"
#include "tests/fuzz/fuzz_targets.h"

namespace skyramp::fuzz {

namespace {

constexpr std::string_view prefab_marker = "\n@@ ";

void register_game_once() {
    static const bool registered = [] {
        register_game_components(ComponentRegistry::global());
        return true;
    }();
    (void)registered;
}

}  // namespace

// Text before the first marker is the scene, so "S\n@@ a\nT" gives scene "S" and prefab "a" with
// text "T". Without a marker, at is npos and substr takes the whole input as the scene.
SceneInput split_scene_input(std::string_view input) {
    SceneInput out;
    size_t at = input.find(prefab_marker);
    out.scene = std::string(input.substr(0, at));
    while (at != std::string_view::npos) {
        const size_t name_start = at + prefab_marker.size();
        const size_t line_end = input.find('\n', name_start);
        const size_t next =
            line_end == std::string_view::npos ? line_end : input.find(prefab_marker, line_end);
        const std::string name(input.substr(name_start, line_end - name_start));
        const std::string text = line_end == std::string_view::npos
                                     ? std::string()
                                     : std::string(input.substr(line_end + 1, next - line_end - 1));
        out.prefabs.emplace_back(name, text);
        at = next;
    }
    return out;
}

Outcome load_scene(std::string_view input) {
    register_game_once();
    Outcome out;
    const SceneInput parts = split_scene_input(input);
    {
        Harness h;
        for (const auto& [name, text] : parts.prefabs) h.memory_scenes().put("prefabs/" + name, text);
        // Errors are collected from this index on, so lines logged during the harness setup are
        // not counted against the scene.
        const size_t before = h.log().lines.size();
        out.accepted = h.load_json("fuzz", parts.scene);
        for (size_t i = before; i < h.log().lines.size(); ++i)
            if (h.log().lines[i].level == LogLevel::error) out.errors.push_back(h.log().lines[i].text);
        if (out.accepted) {
            // Components may log what they cannot use as they wake (an unknown clip); the reader may not.
            for (const std::string& e : out.errors)
                if (starts_with(e, "fuzz.json")) out.fault = "an accepted scene logged \"" + e + "\"";
            h.frames(3);
            if (!h.load_json("empty", R"({"objects": []})")) out.fault = "the empty scene did not load";
        } else if (out.fault = one_line_fault(out.errors, "fuzz.json: "); out.fault.empty()) {
            // Eleven is the length of "fuzz.json: ", so the place is looked for in the message
            // after the file name.
            if (!names_a_place(std::string_view(out.errors.front()).substr(11)))
                out.fault = "refusal names no JSON path: " + out.errors.front();
        }
    }
    return out;
}

}  // namespace skyramp::fuzz
