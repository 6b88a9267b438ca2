#pragma once

// The thirteen entries as the library defines them: the declarations and
// the calling convention are the public header's, which hosts include.

#define VARDOF_BUILDING_LIBRARY
#include "vardof/VardoF.h"

#define VARDOF_ENTRY(name) extern "C" VARDOF_API int32_t VARDOF_CALL name(int32_t userNumber, int32_t windowId)
