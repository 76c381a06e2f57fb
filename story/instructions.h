#pragma once
// Paged instructions from the level controller's Story: each page typed when the panel is shown and at each
// Next (button or Return); after the last page the end step switches its object lists, may fire the level's
// start event (once per level start) and hides the panel, or only raises the level-won flag.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"
#include "story/typing.h"

namespace skyramp {

class UIController;

class Instructions : public Component {
public:
    // Scene data.
    Ref<UIController> UC;
    Ref<Text> txt;
    Ref<GameObject> NextBtn;  ///< shown once a page is complete, never hidden here
    std::vector<Ref<GameObject>> ObjectToActivate, ObjectToDeActivate;
    bool WinTrigger = false;
    bool invokeGameStart = false;

    Instructions() : pages_(*this) {}
    static void describe(Describer<Instructions>& d);
    /// Takes the level controller's pages, hides the end objects and types the next page (or ends).
    void on_enable() override;
    /// Return pages like the Next button.
    void update() override;

    /// Cuts the page being typed and types the next one; after the last, the end step.
    void Btn_Next();
    [[nodiscard]] int current_index() const { return CurrentIndex; }

private:
    void end();

    std::vector<std::string> Story;
    int CurrentIndex = 0;
    bool start_fired_ = false;
    story::PageTurner pages_;
};

}  // namespace skyramp
