// The character attribute helpers (isCharAttributeCode, charAttributeName)
// and every record's fields now stand in the record codec, records.h; this
// name stays for the includes that use it.
#pragma once

#include "records.h"
