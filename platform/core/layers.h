#pragma once
// Layer names of the game. Index 0..31; scene data names layers, code asks by name.

#include <array>
#include <string>
#include <string_view>

namespace skyramp {

class Layers {
public:
    static Layers& global();
    Layers();

    /// The index of a named layer, or -1.
    [[nodiscard]] int index(std::string_view name) const;
    [[nodiscard]] const std::string& name(int index) const;
    /// Names a free or existing slot; returns false for an index outside 0..31.
    bool define(int index, std::string name);
    /// A mask with the bits of the named layers.
    [[nodiscard]] unsigned mask(std::initializer_list<std::string_view> names) const;

private:
    std::array<std::string, 32> names_;
};

}  // namespace skyramp
