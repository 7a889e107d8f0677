#include "help.h"

namespace tonbrix {

// Outline only, until the help viewer is built.
Form7::Form7() : Form(WindowId::Form7) {}
Form8::Form8() : Form(WindowId::Form8) {}

} // namespace tonbrix
