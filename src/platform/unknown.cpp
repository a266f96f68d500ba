/*
 * Keeps one atomic count of living objects and compares objects by the IUnknown pointer they
 * answer with.
 */
#include "unknown.h"

namespace Ordwen {

namespace {
std::atomic<qint64> g_objects {0};
}

void ObjectCounter::increment()
{
    ++g_objects;
}
void ObjectCounter::decrement()
{
    --g_objects;
}
qint64 ObjectCounter::count()
{
    return g_objects.load();
}

IUnknown *identityOf(IUnknown *object)
{
    if (!object)
        return nullptr;
    void *out = nullptr;
    // An object that yields no IUnknown pointer counts as its own identity, so comparison still
    // works.
    if (Status::failed(object->QueryInterface(IID_IUnknown, &out)) || !out)
        return object;
    auto *id = static_cast<IUnknown *>(out);
    id->Release(); // the caller holds the object; only the address is wanted
    return id;
}

bool sameObject(IUnknown *a, IUnknown *b)
{
    return identityOf(a) == identityOf(b);
}

} // namespace Ordwen
