#pragma once
// Open/close animation of a panel: opening grows it from `scaleFrom` times its own scale and fades its
// images and texts in; closing plays the reverse and leaves the panel in its closed look (it stays shown:
// hiding it is the caller's business). Each play starts from where the panel stands, so a toggle during a
// play turns it round. Works on hidden panels too, so a panel can be toggled open just before it is shown.
//
// The open look is the panel as authored: its scale and the alpha of every Image and Text in it and its
// children, taken the first time the panel is shown or played.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe_fwd.h"
#include "platform/core/math.h"

namespace skyramp {

class Image;
class Text;
struct TweenOptions;

class UiOpenClose : public Component {
public:
    float duration = 0.3f;    ///< seconds of one open or close
    float scaleFrom = 0;      ///< closed scale, as a factor of the open scale
    bool fade = true;         ///< fade images and texts with the scale
    bool realTime = true;     ///< run while the game is paused
    bool startOpen = false;   ///< the state before the first play
    bool openOnShow = false;  ///< play open (from the closed look) whenever the panel is shown

    static void describe(Describer<UiOpenClose>& d);

    /// Plays close when open, open when closed; the state flips on each call.
    void toggle();
    /// Plays open (or close) from the current look; the state becomes open (or closed).
    void open();
    void close();
    [[nodiscard]] bool is_open() const { return open_; }

    void awake() override { take_open_look(); }
    void on_enable() override;

private:
    template <class G>
    struct Faded {
        Ref<G> graphic;
        float alpha;
    };
    void take_open_look();
    void play(bool opening, double seconds);
    [[nodiscard]] TweenOptions tween_options() const;
    template <class G>
    void fade_all(const std::vector<Faded<G>>& graphics, bool opening, double seconds);

    bool prepared_ = false;
    bool open_ = false;
    Vec3 open_scale_{1, 1, 1};
    std::vector<Faded<Image>> images_;
    std::vector<Faded<Text>> texts_;
};

}  // namespace skyramp
