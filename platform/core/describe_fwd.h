#pragma once
// What a component header needs to declare its description, `static void describe(Describer<T>& d);`,
// without the JSON library the description is made with. The source that defines it includes
// platform/core/reflection.h.

namespace skyramp {

template <class C>
class Describer;

}  // namespace skyramp
