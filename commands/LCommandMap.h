#pragma once
// The application's command map: command ids of menus, toolbars and
// accelerators with their handlers and the rules of their states. A command
// that has no handler is disabled, so the menus never offer what the program
// cannot do.

#include <functional>
#include <map>
#include <optional>

struct LCommandState {
  bool Enabled = true;
  std::optional<bool> Checked;  // nothing: not a check item, or left as it is
  std::optional<bool> Shown;
  // The shown state stays as it is (the rule cannot decide just now).
  bool Keep = false;
};

class LCommandMap {
public:
  using Handler = std::function<void()>;
  using UpdateHandler = std::function<void(LCommandState&)>;

  // Adds or replaces the entry of `id`; without an update handler the command
  // is always enabled.
  void Add(int id, Handler handler, UpdateHandler update = {});
  bool Has(int id) const { return entries_.count(id) != 0; }

  // Runs the handler of `id`; false when the map has none.
  bool Execute(int id) const;
  // The state of `id`: disabled without an entry, else what its update
  // handler says (enabled when it has none).
  LCommandState QueryState(int id) const;

private:
  struct Entry {
    Handler handler;
    UpdateHandler update;
  };
  std::map<int, Entry> entries_;
};
