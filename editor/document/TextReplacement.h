#pragma once
// Replacing the whole text of an editing component by another as one undo
// step that touches only what differs: the bytes the two texts share at
// their start and at their end stay, so the component's undo history, its
// save point and the marks outside the change survive.

#include <cstddef>
#include <string_view>

class LEditingComponent;

// The part of `old` that differs from `utf8`: bytes [start, oldEnd) of the
// old text become bytes [start, newEnd) of the new one, cut between
// characters. Equal texts give start == oldEnd == newEnd.
struct LTextChange {
  size_t start = 0;
  size_t oldEnd = 0;
  size_t newEnd = 0;
  bool IsEmpty() const { return start == oldEnd && start == newEnd; }
};
LTextChange FindTextChange(std::string_view old, std::string_view utf8);

// Replaces the component's text by `utf8` as one undo step changing only
// `FindTextChange`'s part; nothing happens when the texts are equal.
void ReplaceChangedText(LEditingComponent& component, std::string_view utf8);
