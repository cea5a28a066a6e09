#pragma once
// ZARNBUTTONLib: the library's type information, compiled in and registered by id.

#include "ole/typelib.h"

const ole::TypeLibDesc& ZarnButtonTypeLib();
