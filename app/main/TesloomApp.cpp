// The windowed program's entry point.

#include <wx/app.h>

#include "app/QuorriAppApp.h"

int main(int argc, char** argv) {
  // The toolkit's theme has to be chosen before the toolkit starts.
  PrepareToolkitLook();
  return wxEntry(argc, argv);
}
