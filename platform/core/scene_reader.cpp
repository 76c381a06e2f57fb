/*
 * Turns JSON scene data into detached object trees, and writes trees back in the same form.
 * read_scene starts a Reader that walks the objects depth first; a prefab is read by a nested
 * Reader with its own ids but the shared ReadBudget. References wait in a list until the objects
 * of their file exist, then resolve_all points them at their targets. The first fault stops the
 * read and leaves one line of error text and no roots. TreeWriter numbers a whole tree before
 * writing it, so that references can be written as ids.
 */
#include "platform/core/scene_reader.h"

#include <algorithm>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/reflection.h"

namespace skyramp {

namespace {

/// "/i", the JSON path step to element i of an array. Built in two steps: the joined temporary trips a
/// false -Wrestrict in GCC 12.
std::string index_step(size_t i) {
    std::string step(1, '/');
    step += std::to_string(i);
    return step;
}

using nlohmann::json;

// Bounds of one scene file with the prefab copies it makes: a file beyond them is refused, never half built.
constexpr int max_prefab_depth = 8;
// Roots sit at depth 0, so an object at depth 63 is read and one at 64 is refused. This also
// bounds the recursion of read_object.
constexpr int max_tree_depth = 64;
constexpr size_t max_objects = 65536;

const char* const object_keys[] = {"id",        "name",       "tag",      "layer",  "active",
                                   "transform", "components", "children", "prefab", "overrides"};
const char* const transform_keys[] = {"position", "rotation", "quaternion", "scale"};
const char* const component_keys[] = {"type", "enabled", "fields"};
const char* const override_keys[] = {"path", "name", "tag", "layer", "active", "transform", "components"};

/// Names from the file may hold line breaks and other control characters; the error stays one line.
std::string one_line(std::string text) {
    std::string out;
    // Unsigned, so that the bytes of UTF-8 text from 0x80 up pass unchanged; as negative chars
    // they would fall below 0x20 and be escaped.
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7f) {
            out += static_cast<char>(c);
            continue;
        }
        static constexpr char digits[] = "0123456789abcdef";
        // A line break, 0x0a, becomes the four characters \x0a: the high half gives digit 0, the
        // low half 10 gives 'a'.
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

template <size_t N>
bool known_key(const std::string& key, const char* const (&keys)[N]) {
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

/// The member `key` of an object, or null: one lookup where `contains` and `[]` would take two.
const json* member(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

/// A prefab's scene data as its lookup gave it, with the label of the file it came from.
struct PrefabDocument {
    json doc;
    std::string label;
};

/// What the files of one read share: the objects made so far, the prefabs being copied (outermost first)
/// and the prefab documents read so far, so that a prefab placed many times is parsed once.
struct ReadBudget {
    // Each copy of a prefab adds its objects again, so a small file that places a large prefab
    // many times still meets the bound.
    size_t objects = 0;
    std::vector<std::string> prefabs;
    // Must keep its elements in place: instantiate_prefab holds a pointer to one document while
    // nested prefabs add others, which a std::map allows.
    std::map<std::string, PrefabDocument> documents;
};

/// One file being read: its ids, its deferred references and where in the JSON we are.
class Reader final : public ReadContext {
public:
    /// `tree_depth`: how deep in the object tree the file's roots sit (a prefab copy is as deep as its
    /// place).
    Reader(std::string label, const PrefabLookup& prefabs, ReadBudget& budget, int tree_depth)
        : label_(std::move(label)), prefabs_(prefabs), budget_(budget), tree_depth_(tree_depth) {}

    // Ids count within one file. A prefab copy is read by its own Reader, so its ids may equal
    // those of the file that places it, or of another copy.
    std::map<int, GameObject*> ids;

    // The target may stand further down the file, so the reference is kept with the path of its
    // place; an error found later can still name where it was written.
    void defer_reference(const json& ref, Assign assign) override {
        deferred_.push_back({ref, std::move(assign), path});
    }

    /// Resolves every deferred reference; the first failure is the file's error.
    ReadError resolve_all() {
        // Must run after the file's objects are read, as ids is complete only then. On a failure
        // the remaining references stay unassigned, and the callers drop the roots.
        for (auto& d : deferred_) {
            GameObject* target = nullptr;
            if (auto e = lookup(d, target)) return e;
            if (auto e = d.assign(target)) return e;
        }
        deferred_.clear();
        return {};
    }

    ReadError read_objects(const json& list, const std::string& list_path,
                           std::vector<std::unique_ptr<GameObject>>& out) {
        path = list_path;
        if (!list.is_array()) return fail("expected an array of objects");
        for (size_t i = 0; i < list.size(); ++i) {
            // Set outright, not appended, so the step of the previous element is replaced. A
            // caller that goes on using path has to restore it.
            path = list_path + index_step(i);
            std::unique_ptr<GameObject> object;
            if (auto e = read_object(list[i], object)) return e;
            out.push_back(std::move(object));
        }
        return {};
    }

    [[nodiscard]] const std::string& label() const { return label_; }

private:
    struct Deferred {
        json ref;
        Assign assign;
        std::string path;
    };

    ReadError lookup(const Deferred& d, GameObject*& target) {
        // read_reference let through only ids that fit an int.
        const int id = d.ref.is_number_integer() ? d.ref.get<int>() : d.ref["id"].get<int>();
        auto it = ids.find(id);
        if (it == ids.end()) return d.path + ": no object with id " + std::to_string(id);
        target = it->second;
        // With {"id": 5, "path": "Arm/Hand"} the target is first object 5, then its descendant at
        // Arm/Hand. A bare number stops at the object itself.
        if (d.ref.is_object() && d.ref.contains("path")) {
            const std::string sub = d.ref["path"].get<std::string>();
            target = target->find_child(sub);
            if (!target) return d.path + ": object " + std::to_string(id) + " has no child \"" + sub + "\"";
        }
        return {};
    }

    /// Runs `body` with `suffix` added to the path. A template, not a std::function: it runs for every
    /// member of every object read, and a std::function would allocate for each.
    template <class Body>
    ReadError with_path(std::string_view suffix, const Body& body) {
        // Cutting back to the old length avoids a copy of the path: "/objects/0" has 10
        // characters, grows by "/id" and is cut to 10 again. The body must leave those first
        // characters as they were. Its error text is made before the cut and so holds the full
        // path.
        const size_t base = path.size();
        path += suffix;
        auto e = body();
        path.resize(base);
        return e;
    }

    // Fills one object in a fixed order: the prefab copy or a new object, then id, header,
    // components, children and last the overrides. On a prefab instance the later steps therefore
    // work on the finished copy.
    ReadError read_object(const json& j, std::unique_ptr<GameObject>& out) {
        if (!j.is_object()) return fail("expected an object");
        for (auto& [key, value] : j.items())
            if (!known_key(key, object_keys)) return fail("unexpected member \"" + key + "\"");
        const json* prefab = member(j, "prefab");
        const json* overrides = member(j, "overrides");
        if (overrides && !prefab) return fail("\"overrides\" is only allowed on a prefab instance");
        if (tree_depth_ >= max_tree_depth) return fail("objects nest deeper than 64");

        if (prefab) {
            if (auto e = with_path("/prefab", [&] { return instantiate_prefab(*prefab, out); })) return e;
        } else {
            // Only plain objects are counted here; those of a prefab were counted by the nested
            // reader through the same budget.
            if (++budget_.objects > max_objects) return fail("more than 65536 objects");
            out = std::make_unique<GameObject>();
        }
        GameObject& g = *out;
        // On a prefab instance the id names the copy's root, which is how this file can refer into
        // the copy.
        if (const json* id = member(j, "id")) {
            if (auto e = with_path("/id", [&]() -> ReadError {
                    if (!id->is_number_integer()) return fail("expected an integer");
                    // Without this check get<int> would narrow silently: 4294967297 would become 1
                    // and could name the wrong object.
                    if (!is_int32(*id)) return fail("expected an integer of 32 bits");
                    // emplace keeps the first holder of an id and reports the second. Ids handed
                    // in as known count as taken too.
                    if (!ids.emplace(id->get<int>(), &g).second) return fail("duplicate id");
                    return {};
                }))
                return e;
        }
        // Members that are absent leave the object as it is, so a prefab copy keeps its own name,
        // tag and the rest unless the instance gives them.
        if (auto e = read_header(j, g)) return e;
        // Components listed here are attached as new ones, also on a prefab instance; changing one
        // the prefab already has is left to overrides.
        if (const json* components = member(j, "components"))
            if (auto e = with_path("/components", [&] { return read_components(*components, g, false); }))
                return e;
        if (const json* list = member(j, "children")) {
            std::vector<std::unique_ptr<GameObject>> children;
            // read_objects overwrites path, so it is saved here and put back before the overrides
            // use it.
            const std::string base = path;
            ++tree_depth_;
            auto e = read_objects(*list, base + "/children", children);
            --tree_depth_;
            path = base;
            if (e) return e;
            // On a prefab instance these join the children that came with the copy.
            for (auto& c : children) g.add_child(std::move(c));
        }
        // Last, so that an override path can reach the children added just above as well as those
        // of the prefab.
        if (overrides)
            if (auto e = with_path("/overrides", [&] { return read_overrides(*overrides, g); })) return e;
        return {};
    }

    /// Members an object and an override share: name, tag, layer, active, transform.
    ReadError read_header(const json& j, GameObject& g) {
        // An absent member leaves the target text untouched, which lets an override change a
        // single one.
        auto text = [&](const char* key, std::string& into) -> ReadError {
            const json* value = member(j, key);
            if (!value) return {};
            return with_path(std::string("/") + key, [&]() -> ReadError {
                if (!value->is_string()) return fail("expected a text");
                into = value->get<std::string>();
                return {};
            });
        };
        if (auto e = text("name", g.name)) return e;
        if (auto e = text("tag", g.tag)) return e;
        std::string layer;
        if (auto e = text("layer", layer)) return e;
        // An empty text counts as no layer given and keeps the present one.
        if (!layer.empty()) {
            g.layer = Layers::global().index(layer);
            if (g.layer < 0)
                return with_path("/layer", [&] { return fail("unknown layer \"" + layer + "\""); });
        }
        if (const json* active = member(j, "active")) {
            if (auto e = with_path("/active", [&]() -> ReadError {
                    if (!active->is_boolean()) return fail("expected true or false");
                    g.set_active(active->get<bool>());
                    return {};
                }))
                return e;
        }
        if (const json* transform = member(j, "transform"))
            if (auto e = with_path("/transform", [&] { return read_transform(*transform, g.transform()); }))
                return e;
        return {};
    }

    ReadError read_transform(const json& j, Transform& t) {
        if (!j.is_object()) return fail("expected {position, rotation, scale}");
        for (auto& [key, value] : j.items())
            if (!known_key(key, transform_keys)) return fail("unexpected member \"" + key + "\"");
        auto vec = [&](const char* key, auto& into) -> ReadError {
            const json* value = member(j, key);
            if (!value) return {};
            return with_path(std::string("/") + key, [&] {
                return FieldCodec<std::decay_t<decltype(into)>>::read(*value, into, *this);
            });
        };
        // Both start from the present rotation, since a codec reads into an existing value.
        Vec3 euler = t.local_euler();
        Vec4 q(t.local_rotation.x, t.local_rotation.y, t.local_rotation.z, t.local_rotation.w);
        if (auto e = vec("position", t.local_position)) return e;
        if (auto e = vec("scale", t.local_scale)) return e;
        if (auto e = vec("rotation", euler)) return e;
        // Set only when the file gives angles: turning the present rotation into angles and back
        // could change it slightly for an override that only moves the object.
        if (j.contains("rotation")) t.set_local_euler(euler);
        if (auto e = vec("quaternion", q)) return e;
        // Read after the angles, so the quaternion wins when both are given. The file lists x, y,
        // z, w while the constructor takes w first. Scaling to length 1 turns (0, 0, 0, 2) into
        // (0, 0, 0, 1).
        if (j.contains("quaternion")) t.local_rotation = glm::normalize(Quat(q.w, q.x, q.y, q.z));
        return {};
    }

    // With overriding set, the entries change components the object already has; otherwise each
    // entry attaches a new one.
    ReadError read_components(const json& list, GameObject& g, bool overriding) {
        if (!list.is_array()) return fail("expected an array of components");
        for (size_t i = 0; i < list.size(); ++i) {
            if (auto e = with_path(index_step(i), [&] { return read_component(list[i], g, overriding); }))
                return e;
        }
        return {};
    }

    ReadError read_component(const json& j, GameObject& g, bool overriding) {
        if (!j.is_object()) return fail("expected a component {type, enabled, fields}");
        for (auto& [key, value] : j.items())
            if (!known_key(key, component_keys)) return fail("unexpected member \"" + key + "\"");
        const json* type_name = member(j, "type");
        if (!type_name || !type_name->is_string())
            return with_path("/type", [&] { return fail("expected a component type name"); });
        const std::string& type = type_name->get_ref<const std::string&>();
        Component* c = nullptr;
        if (overriding) {
            c = g.get_component(type);
            if (!c) return with_path("/type", [&] { return fail("no " + type + " component to override"); });
        } else {
            auto made = ComponentRegistry::global().create(type);
            if (!made)
                return with_path("/type", [&] { return fail("unknown component type \"" + type + "\""); });
            // The object owns the component from here on; c only points to it while its members
            // are read.
            c = &g.attach(std::move(made));
        }
        if (const json* enabled = member(j, "enabled")) {
            if (auto e = with_path("/enabled", [&]() -> ReadError {
                    if (!enabled->is_boolean()) return fail("expected true or false");
                    c->set_enabled(enabled->get<bool>());
                    return {};
                }))
                return e;
        }
        const json* list = member(j, "fields");
        if (!list) return {};
        return with_path("/fields", [&]() -> ReadError {
            const json& fields = *list;
            if (!fields.is_object()) return fail("expected an object of field values");
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                const std::string& name = it.key();
                const json& value = it.value();
                // Fields are found by name in the type's reflection data, and an unknown name is
                // an error, so a misspelt field does not pass unnoticed.
                const FieldInfo* field = c->type()->field(name);
                if (!field)
                    return with_path("/" + name,
                                     [&] { return fail("no field \"" + name + "\" in " + type); });
                // The reader itself is the context: a reference in the value comes back through
                // defer_reference, with path ending in this field's name.
                if (auto e = with_path("/" + name, [&] { return field->read(*c, value, *this); })) return e;
            }
            return {};
        });
    }

    ReadError read_overrides(const json& list, GameObject& root) {
        if (!list.is_array()) return fail("expected an array of overrides");
        for (size_t i = 0; i < list.size(); ++i) {
            if (auto e = with_path(index_step(i), [&] { return read_override(list[i], root); })) return e;
        }
        return {};
    }

    // Changes one object of a prefab copy. References in its fields are deferred to this reader,
    // so they name ids of the placing file and not of the prefab.
    ReadError read_override(const json& j, GameObject& root) {
        if (!j.is_object()) return fail("expected an override {path, ...}");
        for (auto& [key, value] : j.items())
            if (!known_key(key, override_keys)) return fail("unexpected member \"" + key + "\"");
        if (!j.contains("path") || !j["path"].is_string())
            return with_path("/path", [&] { return fail("expected a child path"); });
        const std::string sub = j["path"].get<std::string>();
        // An empty path means the root of the copy.
        GameObject* target = sub.empty() ? &root : root.find_child(sub);
        if (!target)
            return with_path("/path", [&] { return fail("no child \"" + sub + "\" in the prefab"); });
        if (auto e = read_header(j, *target)) return e;
        if (j.contains("components"))
            return with_path("/components", [&] { return read_components(j["components"], *target, true); });
        return {};
    }

    // Reads a fresh copy of the prefab from its parsed document and hands its single root to the
    // caller, with the references inside the copy already resolved.
    ReadError instantiate_prefab(const json& name_json, std::unique_ptr<GameObject>& out) {
        if (!name_json.is_string()) return fail("expected a prefab name");
        const std::string name = name_json.get<std::string>();
        auto& open = budget_.prefabs;
        // Only prefabs still being copied are listed. If A places B and B places A, the second A
        // is found and refused, where it would otherwise recurse; two copies of A side by side are
        // fine, as the first was taken off the list.
        if (std::find(open.begin(), open.end(), name) != open.end())
            return fail("prefab \"" + name + "\" holds itself");
        if (open.size() >= max_prefab_depth) return fail("prefabs nest deeper than 8");
        const PrefabDocument* prefab = nullptr;
        if (auto e = prefab_document(name, prefab)) return e;
        const std::string& label = prefab->label;
        const json& doc = prefab->doc;
        open.push_back(name);
        // Starts at the depth of the place it fills, so nesting through prefabs counts towards the
        // same bound of 64.
        Reader inner(label, prefabs_, budget_, tree_depth_);
        std::vector<std::unique_ptr<GameObject>> roots;
        // The inner path starts empty, so a fault in the document itself gives a text beginning
        // with ": "; those two characters are dropped before the label is put in front.
        auto e = (doc.is_object() && doc.contains("objects"))
                     ? inner.read_objects(doc["objects"], "/objects", roots)
                     : inner.fail("expected {\"objects\": [...]}");
        // Resolved against the prefab's own ids, so a prefab cannot refer to objects of the file
        // that places it.
        if (!e) e = inner.resolve_all();
        open.pop_back();
        // The place of the copy in this file, then the place of the fault in the prefab's file.
        if (e) return fail(label + ": " + ((*e)[0] == ':' ? e->substr(2) : *e));
        // The instance stands for one object of the list, so an empty prefab is refused as well as
        // one with several roots.
        if (roots.size() != 1) return fail("prefab \"" + name + "\" must have exactly one root object");
        out = std::move(roots.front());
        return {};
    }

    /// The prefab's document, looked up the first time this read meets the name.
    ReadError prefab_document(const std::string& name, const PrefabDocument*& out) {
        if (auto it = budget_.documents.find(name); it != budget_.documents.end()) {
            out = &it->second;
            return {};
        }
        PrefabDocument read;
        std::string error;
        // The lookup may be an empty function, in which case a prefab name ends in the "unknown
        // prefab" error below.
        auto doc = prefabs_ ? prefabs_(name, read.label, error) : std::nullopt;
        if (!doc) return fail(error.empty() ? "unknown prefab \"" + name + "\"" : error);
        read.doc = std::move(*doc);
        // Stored only after a successful lookup; the pointer is good for as long as the budget,
        // which is one read_scene call.
        out = &budget_.documents.emplace(name, std::move(read)).first->second;
        return {};
    }

    std::string label_;
    const PrefabLookup& prefabs_;
    ReadBudget& budget_;
    int tree_depth_;
    std::vector<Deferred> deferred_;
};

/// Writes references as ids of the written tree, or as negative ids of outside objects.
class TreeWriter {
public:
    explicit TreeWriter(std::map<int, GameObject*>& outside) : outside_(outside) {
        // The lambda holds this, so a writer must stay where it was made; write_tree uses it
        // within a single expression.
        ctx_.object_ref = [this](const GameObject* g) -> json { return id_of(g); };
    }

    json write(const GameObject& root) {
        // The whole tree gets its ids first. Otherwise a reference to an object written later
        // would be taken for one outside the tree.
        number(root);
        return {{"objects", json::array({write_object(root)})}};
    }

private:
    void number(const GameObject& g) {
        // Parents come before their children: the root is 1, its first child 2, that child's child
        // 3, and the root's second child 4.
        inside_[&g] = next_id_++;
        for (auto& c : g.children()) number(*c);
    }

    json id_of(const GameObject* g) {
        if (auto it = inside_.find(g); it != inside_.end()) return it->second;
        for (auto& [id, object] : outside_)
            if (object == g) return id;
        // The first outside object gets -1 and, with two known, the next gets -3. Negative ids
        // cannot meet those of the tree, which start at 1. The map passed in should hold only ids
        // made this way, since the next one follows from its size.
        const int id = -static_cast<int>(outside_.size()) - 1;
        outside_[id] = const_cast<GameObject*>(g);
        return id;
    }

    json write_object(const GameObject& g) {
        const Transform& t = g.transform();
        json out = {{"id", inside_.at(&g)},
                    {"name", g.name},
                    {"tag", g.tag},
                    {"active", g.active_self()},
                    {"transform",
                     {{"position", {t.local_position.x, t.local_position.y, t.local_position.z}},
                      {"quaternion",
                       {t.local_rotation.x, t.local_rotation.y, t.local_rotation.z, t.local_rotation.w}},
                      {"scale", {t.local_scale.x, t.local_scale.y, t.local_scale.z}}}}};
        // A layer without a name is left out, because the reader takes layers by name and refuses
        // unknown ones.
        if (!Layers::global().name(g.layer).empty()) out["layer"] = Layers::global().name(g.layer);
        json components = json::array();
        for (auto& c : g.components()) {
            // Components whose type is missing or has no create function are left out of the
            // written tree.
            if (!c->type() || !c->type()->create) continue;
            json fields = json::object();
            for (auto& f : c->type()->fields) fields[f.name] = f.write(*c, ctx_);
            components.push_back({{"type", c->type()->name}, {"enabled", c->enabled()}, {"fields", fields}});
        }
        out["components"] = std::move(components);
        json children = json::array();
        for (auto& c : g.children()) children.push_back(write_object(*c));
        out["children"] = std::move(children);
        return out;
    }

    std::map<int, GameObject*>& outside_;
    std::map<const GameObject*, int> inside_;
    int next_id_ = 1;
    WriteContext ctx_;
};

}  // namespace

SceneReadResult read_scene(const json& doc, const std::string& label, const PrefabLookup& prefabs,
                           const std::map<int, GameObject*>& known) {
    SceneReadResult result;
    ReadBudget budget;
    Reader reader(label, prefabs, budget, 0);
    // A copy, so the ids of this file do not reach the caller's map. Seeding it with the objects
    // write_tree put in its outside map lets their negative ids resolve again.
    reader.ids = known;
    ReadError error;
    if (!doc.is_object() || !doc.contains("objects")) {
        reader.path = "";
        error = reader.fail("expected {\"objects\": [...]}");
    } else {
        for (auto& [key, value] : doc.items())
            if (key != "objects") {
                error = "/" + key + ": unexpected member";
                break;
            }
        if (!error) error = reader.read_objects(doc["objects"], "/objects", result.roots);
        if (!error) error = reader.resolve_all();
    }
    if (error) {
        // Roots read before the fault are freed, so the caller gets either a complete scene or
        // none.
        result.roots.clear();
        // A text that begins with ": " had an empty path; cutting two characters gives "label:
        // expected" where there would be "label: : expected".
        result.error =
            one_line(label + ": " + (error->empty() || (*error)[0] != ':' ? *error : error->substr(2)));
    }
    return result;
}

// Adds to outside the objects that the tree refers to but does not contain, under the ids used in
// the result.
json write_tree(const GameObject& root, std::map<int, GameObject*>& outside) {
    return TreeWriter(outside).write(root);
}

// Covers the object's own components and not its children. Unlike write_tree it also lists types
// that have no create function.
json dump_fields(const GameObject& object) {
    WriteContext ctx;
    json out = json::object();
    for (auto& c : object.components()) {
        if (!c->type()) continue;
        json fields = json::object();
        for (auto& f : c->type()->fields) fields[f.name] = f.write(*c, ctx);
        // Written after the fields, so it replaces a field that is itself called enabled.
        fields["enabled"] = c->enabled();
        // Keyed by type name, so of two components of one type the later one remains.
        out[c->type()->name] = std::move(fields);
    }
    return out;
}

}  // namespace skyramp
