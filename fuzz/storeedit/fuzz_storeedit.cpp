// A profile store whose content was edited behind the store's back: starting from a sound store with
// three scheme sections, the input is a list of edits made with SQLite directly (any value of any type in
// any column, rows deleted or added, schema objects and header values the store does not make), and
// loading, changing and saving the sections afterwards either works or fails with the store's error,
// never crashes. Where the byte-level target rarely gets past SQLite's own checks, this one reaches the
// store's reading of each value. The input format is that of storeedits.h.

#include "storeedits.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    OrdwenFuzz::StoreEdits::readBaseStore();
    OrdwenFuzz::initStoreTarget(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OrdwenFuzz::StoreEdits::writeEditedStore(data, size);
    OrdwenFuzz::exerciseStore();
    return 0;
}
