/*
 * Offers the host utility's members on the console through a dispatch table. A call reaches a
 * handler with its arguments in a list; reports go to the error stream and messages to the output
 * stream, while a question gets a fixed answer. The handlers keep no state in the object.
 */
#include "scripthostutility.h"

#include "consoleoutput.h"

#include "platform/errorobject.h"

namespace Ordwen::Script {

namespace {
const QUuid IID_IScriptHostUtility{0x3d0c6a51, 0x2f4e, 0x4b8a, 0x9e, 0x67, 0x1b, 0x52, 0xc4, 0x0e, 0x8a, 0x93};
} // namespace

ComPtr<IDispatch> ScriptHostUtility::create() { return makeObject<ScriptHostUtility>()->asDispatch(); }

QString ScriptHostUtility::reportLine(const ErrorRecord &error)
{
    // Description and source go in with one arg() call; chained calls would replace a marker such
    // as "%3" inside the description with the source.
    return QStringLiteral("ReportError: %1 %2 (%3)").arg(error.number).arg(error.description, error.source);
}

const DispatchTable<ScriptHostUtility> &ScriptHostUtility::dispatchTable()
{
    using U = ScriptHostUtility;
    // Built on the first call and then shared by every instance; handlers read arguments by
    // position, so their indexes must follow the parameter lists.
    static const DispatchTable<U> table(
        QStringLiteral("IHostUtility"), IID_IScriptHostUtility,
        {
            {{QStringLiteral("ReportError"), 1, MemberKind::Method, VarType::Empty,
              {{QStringLiteral("ErrObject"), VarType::Object, false, false, {}, QStringLiteral("ErrObject")},
               {QStringLiteral("Args"), VarType::Variant, false, true}}},
             [](U &, QList<Variant> &a) {
                 // Only the error object is used; Args is accepted but not written.
                 writeError(reportLine(recordOfErrorObject(a[0].toObject().get())));
                 return Variant();
             }},
            {{QStringLiteral("InputText"), 2, MemberKind::Method, VarType::Bool,
              {{QStringLiteral("Title"), VarType::String},
               {QStringLiteral("Prompt"), VarType::String},
               {QStringLiteral("Text"), VarType::String, false, true},
               {QStringLiteral("MaxLength"), VarType::Int32}}},
             // A console has nobody to ask: the question counts as cancelled and the text stays as proposed.
             [](U &, QList<Variant> &) { return Variant(false); }},
            {{QStringLiteral("ShowMessage"), 3, MemberKind::Method, VarType::Empty,
              {{QStringLiteral("Text"), VarType::String}}},
             [](U &, QList<Variant> &a) {
                 writeOutput(a[0].toString());
                 return Variant();
             }},
        });
    return table;
}

} // namespace Ordwen::Script
