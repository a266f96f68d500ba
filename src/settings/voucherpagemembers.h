#pragma once

#include "ordwen_global.h"
#include "platform/dispatchcall.h"
#include "platform/recordset.h"
#include "settings/ivoucherpage.h"
#include "settings/voucherlayout.h"

#include <QList>

#include <cstring>
#include <span>

namespace Ordwen {

/// What a member of VoucherPage holds, which decides how it is read, written, copied and stored.
enum class MemberGroup : quint8 {
    Plain, ///< one value of the layout (`slot` is a Plain)
    Caption, ///< a caption text (`slot` is a Caption)
    Length, ///< a length, converted at the interface (`slot` is a Length)
    ColWidth, ///< the indexed column widths, converted at the interface
    Title, ///< the indexed column titles
    Color, ///< the indexed colours
    FontSlot, ///< one of the four font variables (`slot` is a FontSlot): get, an undescribed entry, putref
    Font, ///< the indexed fonts: get and putref of a clone
    Measure, ///< a read-only derived measure (`slot` is a Special)
    Method, ///< a method (`slot` is a Special)
};

/// The members whose behaviour is their own: the measures and the methods.
enum class Special : quint8 {
    None,
    NoteWidth,
    NoteHeight,
    SetPrintSetting,
    DeleteSetting,
    GetSetting,
    SaveSetting,
    CopyFrom,
    ShowSetupWindow,
    LoadSettings,
};

namespace detail {
template<class> struct AccessorTraits;
template<class T> struct AccessorTraits<HResult (IVoucherPage::*)(T *)>
{
    using Value = T;
    static constexpr bool indexed = false;
};
template<class T> struct AccessorTraits<HResult (IVoucherPage::*)(qint32, T *)>
{
    using Value = T;
    static constexpr bool indexed = true;
};

/// Reads one member through the dual interface of any VoucherPage, ours or not; failures pass on.
template<auto Get> Variant readVia(IVoucherPage &src, qint32 index)
{
    using Traits = AccessorTraits<decltype(Get)>;
    typename Traits::Value value {};
    HResult hr;
    if constexpr (Traits::indexed)
        hr = (src.*Get)(index, &value);
    else
        hr = (src.*Get)(&value);
    if (Status::failed(hr))
        throwForStatus(hr);
    if constexpr (std::is_same_v<typename Traits::Value, IDispatch *>)
        return Variant(ComPtr<IDispatch>::adopt(value));
    else
        return Variant(value);
}

/// Position of a virtual member of IVoucherPage in its function table, after the entries of IDispatch
/// (the Itanium C++ ABI keeps a virtual member pointer as one plus the entry's offset in bytes).
template<auto Fn> qsizetype functionTableEntry()
{
    static_assert(sizeof(Fn) == 2 * sizeof(std::ptrdiff_t), "a member pointer is an offset and an adjustment");
    std::ptrdiff_t raw[2] = {};
    const auto fn = Fn;
    std::memcpy(raw, &fn, sizeof fn);
    return qsizetype((raw[0] - 1) / std::ptrdiff_t(sizeof(void *)));
}
} // namespace detail

/// One member of VoucherPage as data. Everything that walks the members is made from the list of
/// these: the member table (names, dispatch ids, types, Invoke), CopyFrom, the columns of the main
/// scheme table and a scheme's save and load. The function table of the dual interface is written out
/// in IVoucherPage for binary compatibility; a test holds it to the order of this list.
struct ORDWEN_EXPORT VoucherPageMember
{
    const char16_t *name;
    DispId dispId;
    MemberGroup group;
    quint8 slot; ///< the Plain, Caption, Length, FontSlot or Special the member stands for
    VarType type; ///< the value's type at the interface
    qint32 indexCount; ///< 0 for a member without index, else indexes 1 to indexCount
    /// Where CopyFrom copies the member: its step in the walk, or 0 when it is not copied.
    qint8 copyOrder;
    /// The main table's column (indexed members: the name followed by the index); null when the member
    /// is not stored in the main table.
    const char16_t *column;
    qint32 columnType; ///< its table-model type (DataType)
    qint8 columnNumber; ///< its position among the main table's columns, counting from 1
    qint8 storeOrder; ///< the step in which a save writes it and a load reads it
    /// Reads the member through the dual interface (null for members CopyFrom does not read).
    Variant (*readFrom)(IVoucherPage &src, qint32 index);
    /// The member's first entry in the function table.
    qsizetype (*firstEntry)();

    QString memberName() const { return QString::fromUtf16(name); }
    /// The column of index `index` (1 to indexCount) or of the member itself.
    QString columnName(qint32 index = 0) const
    {
        const QString base = QString::fromUtf16(column);
        return indexCount > 0 ? base + QString::number(index) : base;
    }
    /// The indexes a walk visits: {0} for a member without index, else 1 to indexCount.
    qint32 firstIndex() const { return indexCount > 0 ? 1 : 0; }
    qint32 lastIndex() const { return indexCount > 0 ? indexCount : 0; }
    /// How many entries of the function table the member takes.
    qsizetype functionTableEntries() const;
};

/// Every member of VoucherPage, in interface order.
ORDWEN_EXPORT std::span<const VoucherPageMember> voucherPageMembers();
/// The members in the order of CopyFrom's walk, and in the order of a scheme's save and load.
ORDWEN_EXPORT const QList<const VoucherPageMember *> &membersInCopyOrder();
ORDWEN_EXPORT const QList<const VoucherPageMember *> &membersInStoreOrder();
/// The members stored in the main table, in column order (each indexed member once).
ORDWEN_EXPORT const QList<const VoucherPageMember *> &membersInColumnOrder();

/// A stored or copied member's value in `layout` (index as in the walk). Lengths are HIMETRIC.
ORDWEN_EXPORT Variant layoutValue(const VoucherLayout &layout, const VoucherPageMember &m, qint32 index);
/// Sets a stored or copied member's value in `layout`, converted to the member's type; failures of the
/// conversion pass on and leave the layout as it was.
ORDWEN_EXPORT void setLayoutValue(VoucherLayout &layout, const VoucherPageMember &m, qint32 index, const Variant &v);

} // namespace Ordwen
