#pragma once
// The base of every record a worker hands to a window with a message; the
// receiver owns it from then on.

struct LWorkerRecord {
  virtual ~LWorkerRecord() = default;
};
