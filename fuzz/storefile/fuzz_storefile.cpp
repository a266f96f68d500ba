// A profile store file of arbitrary bytes: loading the scheme sections from it, changing a table and
// saving it back either works or fails with the store's error, never crashes. The bytes are written to a
// private temporary file that the store opens as the user's profile store.

#include "storesupport.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    OrdwenFuzz::initStoreTarget(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OrdwenFuzz::removeStoreFiles();
    {
        QFile f(OrdwenFuzz::storePath());
        if (!f.open(QIODevice::WriteOnly)
            || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            OrdwenFuzz::fail("cannot write the store file");
    }
    OrdwenFuzz::exerciseStore();
    return 0;
}
