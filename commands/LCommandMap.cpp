#include "commands/LCommandMap.h"

void LCommandMap::Add(int id, Handler handler, UpdateHandler update) {
  entries_[id] = {std::move(handler), std::move(update)};
}

bool LCommandMap::Execute(int id) const {
  const auto it = entries_.find(id);
  if (it == entries_.end() || !it->second.handler) return false;
  // A handler may change the map (a command that adds others); run a copy.
  const Handler handler = it->second.handler;
  handler();
  return true;
}

LCommandState LCommandMap::QueryState(int id) const {
  LCommandState state;
  const auto it = entries_.find(id);
  if (it == entries_.end() || !it->second.handler) {
    state.Enabled = false;
    return state;
  }
  if (it->second.update) it->second.update(state);
  return state;
}
