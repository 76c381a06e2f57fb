#pragma once
// What the story components share: typing a page one character at a time, and switching object lists.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/ui_elements.h"

namespace skyramp::story {

/// Seconds per character of every text component but AutoType.
inline constexpr double character_seconds = 0.05;

/// Bytes of the character that begins at `at`: a whole UTF-8 sequence, so the text stays valid after each
/// step; a stray byte counts as one character.
[[nodiscard]] size_t character_length(std::string_view text, size_t at);

/// Appends `page` to `field` one character at a time, waiting `delay()` seconds of game time after each
/// (read again before every wait). A field that goes away ends the typing.
Sequence type_page(Ref<Text> field, std::string page, std::function<double()> delay);

/// Shows or hides every object of a list in order; empty entries are skipped.
void set_all_shown(const std::vector<Ref<GameObject>>& objects, bool shown);

/// Writes `text` into a field; a missing field is skipped.
void write(const Ref<Text>& field, std::string text);

/// Pages typed one by one at the Next button (Instructions, In_Game_Instructions): the page being typed is
/// stopped before the next begins, and the Next button is shown once a page is complete.
class PageTurner {
public:
    explicit PageTurner(Component& owner) : owner_(owner) {}
    /// Types `pages[index]` over a cleared field and moves `index` on; false when no page is left.
    bool next(const std::vector<std::string>& pages, int& index, const Ref<Text>& field,
              const Ref<GameObject>& next_button);

private:
    Sequence type_then_offer_next(Ref<Text> field, std::string page, Ref<GameObject> next_button);

    Component& owner_;
    SequenceId page_ = 0;
};

}  // namespace skyramp::story
