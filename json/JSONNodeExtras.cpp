// The table of the records that few nodes need (LJSONNode::Extras): a grid
// box, an output range, an index of member names. One table serves every
// tree in every thread, under one lock; a record lives in the table's node
// storage, which stays in place while other records come and go, so that a
// node reads and changes its own record without the lock once found.

#include <mutex>
#include <unordered_map>

#include "json/JSONNode.h"

struct LJSONNode::ExtrasTable {
  std::mutex mutex;
  std::unordered_map<const LJSONNode*, Extras> records;

  static ExtrasTable& Get() {
    // Never destroyed: trees may be freed by static destructors after it.
    static auto* const table = new ExtrasTable;
    return *table;
  }
};

LJSONNode::Extras* LJSONNode::LookUpExtras() const {
  ExtrasTable& table = ExtrasTable::Get();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = table.records.find(this);
  return found == table.records.end() ? nullptr : &found->second;
}

LJSONNode::Extras& LJSONNode::EnsureExtras() {
  if (Extras* extras = FindExtras()) return *extras;
  ExtrasTable& table = ExtrasTable::Get();
  std::lock_guard<std::mutex> lock(table.mutex);
  Extras& extras = table.records[this];
  hasExtras_ = true;
  return extras;
}

void LJSONNode::DropExtras() {
  ExtrasTable& table = ExtrasTable::Get();
  // The member index is freed outside the lock.
  std::unique_ptr<MemberIndex> index;
  {
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.records.find(this);
    if (found != table.records.end()) {
      index = std::move(found->second.memberIndex);
      table.records.erase(found);
    }
  }
  hasExtras_ = false;
}
