#pragma once
// The push button of every table tool window: named for the tests and the
// handlers, and never the dialog's default (Enter belongs to the grid and
// the edits).
#include "platform/widgets/Bottone.h"

namespace vardof::tabletools {

using platform::bottone;

} // namespace vardof::tabletools
