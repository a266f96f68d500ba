#pragma once

#include "dispatchtable.h"

namespace Ordwen {

/// An error record as an automation object (what a report of a caught error receives):
/// `Number`, `Description`, `Source`, `HelpFile`, `HelpContext`, and the methods `Clear` and `Raise`.
class ORDWEN_PLATFORM_EXPORT ErrorObject final : public AutomationObject<ErrorObject>
{
public:
    explicit ErrorObject(ErrorRecord record = {}) : m_record(std::move(record)) { }
    static const DispatchTable<ErrorObject> &dispatchTable();
    static ComPtr<ErrorObject> create(const ErrorRecord &record) { return makeObject<ErrorObject>(record); }

    const ErrorRecord &record() const { return m_record; }

private:
    ErrorRecord m_record;
};

/// The record of an error object, ours or anybody's (read through its members).
ORDWEN_PLATFORM_EXPORT ErrorRecord recordOfErrorObject(IDispatch *object);

} // namespace Ordwen
