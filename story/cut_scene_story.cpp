/*
 * Types the pages in a sequence that each show restarts at CurrentIndex, with page_base_ holding a
 * value only while a page is unfinished.
 */
#include "story/cut_scene_story.h"

#include "platform/core/reflection.h"
#include "story/typing.h"

namespace skyramp {

void CutSceneStory::describe(Describer<CutSceneStory>& d) {
    d.field("Story", &CutSceneStory::Story)
        .field("txt", &CutSceneStory::txt)
        .field("ObjectsToActivate", &CutSceneStory::ObjectsToActivate)
        .field("ObjectsToDeActivate", &CutSceneStory::ObjectsToDeActivate);
}

void CutSceneStory::on_enable() {
    // Once all pages are told, or if there are none, a show does nothing and the lists are not
    // switched.
    if (CurrentIndex >= static_cast<int>(Story.size())) return;
    // The partial text of a page cut off by a hide is not typed over a second time.
    if (page_base_) story::write(txt, *page_base_);
    start_sequence(tell(), "cutscene story");
}

Sequence CutSceneStory::tell() {
    for (;;) {
        // Stored before typing starts, so it survives a hide in mid-page and on_enable can put the
        // text back.
        page_base_ = txt ? txt->text : std::string();
        co_await story::type_page(txt, Story[CurrentIndex], [] { return story::character_seconds; });
        page_base_.reset();
        ++CurrentIndex;
        if (CurrentIndex >= static_cast<int>(Story.size())) break;
        co_await wait_game(page_gap_seconds);
        story::write(txt, "");
    }
    story::set_all_shown(ObjectsToActivate, true);
    story::set_all_shown(ObjectsToDeActivate, false);
}

}  // namespace skyramp
