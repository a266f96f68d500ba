#pragma once

// The export marker lives at the top of the source tree; this name stays for code that includes it here.
#include "../ordwen_global.h"
