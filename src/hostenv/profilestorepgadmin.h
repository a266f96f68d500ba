#pragma once

// Kept for hosts that include the header by its earlier path: the profile store now has a folder of
// its own.
#include "profilestore/admin/storeadmin.h"
