/*
 * Types text into a field one whole UTF-8 character at a time. A page turn stops the running
 * sequence, clears the field and starts a new sequence, which shows the Next button after the last
 * character's wait.
 */
#include "story/typing.h"

#include "platform/core/game_object.h"

namespace skyramp::story {

size_t character_length(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The bytes E2 82 AC count as one character of 3; E2 82 at the end of the text gives 1, and
    // then 1 again for the 82.
    for (size_t k = 1; k < length; ++k) {
        // A cut or broken sequence: type what there is byte by byte rather than swallow what follows.
        if (at + k >= text.size() || (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

Sequence type_page(Ref<Text> field, std::string page, std::function<double()> delay) {
    for (size_t at = 0; at < page.size();) {
        // Tested again after every wait, as the field may have gone away in the meantime.
        if (!field) co_return;
        const size_t length = character_length(page, at);
        field->text.append(page, at, length);
        at += length;
        co_await wait_game(delay());
    }
}

void set_all_shown(const std::vector<Ref<GameObject>>& objects, bool shown) {
    for (const auto& object : objects)
        if (object) object->set_active(shown);
}

void write(const Ref<Text>& field, std::string text) {
    if (field) field->text = std::move(text);
}

bool PageTurner::next(const std::vector<std::string>& pages, int& index, const Ref<Text>& field,
                      const Ref<GameObject>& next_button) {
    if (index < 0 || index >= static_cast<int>(pages.size())) return false;
    // Stopped before the field is cleared, or the old page could add its characters to the new
    // one.
    owner_.stop_sequence(page_);
    write(field, "");
    const std::string& page = pages[index++];
    page_ = owner_.start_sequence(type_then_offer_next(field, page, next_button), "page");
    return true;
}

Sequence PageTurner::type_then_offer_next(Ref<Text> field, std::string page, Ref<GameObject> next_button) {
    co_await type_page(field, std::move(page), [] { return character_seconds; });
    // Reached even when the field is gone, since type_page() then just returns early; a page
    // stopped halfway does not get here.
    if (next_button) next_button->set_active(true);
}

}  // namespace skyramp::story
