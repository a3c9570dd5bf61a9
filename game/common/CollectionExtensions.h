#pragma once
// Random picks and cyclic stepping through lists, drawn from the game-wide generator.
#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/core/Random.h"

namespace game {

class CollectionExtensions {
public:
    // None (the default value) for an empty sequence.
    template <class Range>
    static auto RandomElement(const Range& seq) -> std::decay_t<decltype(*std::begin(seq))> {
        using T = std::decay_t<decltype(*std::begin(seq))>;
        auto count = static_cast<int>(std::distance(std::begin(seq), std::end(seq)));
        if (count == 0) return T{};
        auto it = std::begin(seq);
        std::advance(it, engine::Random::Range(0, count));
        return *it;
    }

    // Next and Previous wrap around; a current value not in the list counts as before the
    // first. None (the default value) for an empty list.
    template <class T>
    static T Next(const std::vector<T>& list, const T& current) {
        if (list.empty()) return T{};
        int i = IndexOf(list, current);
        return i < static_cast<int>(list.size()) - 1 ? list[i + 1] : list[0];
    }

    template <class T>
    static T Previous(const std::vector<T>& list, const T& current) {
        if (list.empty()) return T{};
        int i = IndexOf(list, current);
        return i > 0 ? list[i - 1] : list.back();
    }

private:
    template <class T>
    static int IndexOf(const std::vector<T>& list, const T& v) {
        auto it = std::find(list.begin(), list.end(), v);
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    }
};

}  // namespace game
