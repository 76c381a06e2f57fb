#pragma once
// Paged instructions met during the drive: typed at each Next (button or Return); after the last page the
// end step switches its object lists, writes the objective into the task line, may raise the level-won
// flag and hides the panel. A level that ends while the panel is open runs the end step, winning nothing.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/ui/ui_elements.h"
#include "story/typing.h"

namespace skyramp {

// Kept as spelled: scene data names this type, its fields and its operations so.
class In_Game_Instructions : public Component {
public:
    // Scene data.
    std::vector<std::string> Story;
    Ref<Text> txt;
    Ref<GameObject> NextBtn;
    std::vector<Ref<GameObject>> ObjectToActivate, ObjectToDeActivate;
    std::string Objective;
    Ref<Text> Current_Text;  ///< the objective line of the level screen
    bool WinTrigger = false;

    In_Game_Instructions() : pages_(*this) {}
    static void describe(Describer<In_Game_Instructions>& d);
    /// Clears the objective line, hides the end objects and types the next page (or ends).
    void on_enable() override;
    /// Return pages on; a level that has ended closes the panel as read.
    void update() override;

    void Btn_Next();
    [[nodiscard]] int current_index() const { return CurrentIndex; }

private:
    /// The end step; `win` raises the level-won flag.
    void end(bool win);

    int CurrentIndex = 0;
    story::PageTurner pages_;
};

}  // namespace skyramp
