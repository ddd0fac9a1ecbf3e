// The little-endian helpers live in platform/le_bytes.h; this name stays for the files that still include it.
#pragma once
#include "platform/le_bytes.h"
