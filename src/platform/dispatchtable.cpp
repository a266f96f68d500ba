#include "dispatchtable.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Ordwen::detail {

QString foldName(const QString &name)
{
    return name.toCaseFolded();
}

void checkInvokeKind(const MemberInfo &m, quint16 flags)
{
    const bool put = flags & InvokeFlag::PropertyPut;
    const bool putRef = flags & InvokeFlag::PropertyPutRef;
    if (put || putRef) {
        if ((put && !m.canPut()) || (putRef && !put && !m.canPutRef()))
            raiseError(StdError::WrongArgumentCount);
        return;
    }
    if (!(flags & (InvokeFlag::PropertyGet | InvokeFlag::Method)))
        raiseError(StdError::MemberNotSupported);
}

Variant coerceValue(const MemberInfo &m, const Variant &value)
{
    if (m.kind == MemberKind::ObjectProperty) {
        if (!value.isObject())
            raiseError(StdError::TypeMismatch);
        return value;
    }
    return value.convertTo(m.type);
}

void coerceArguments(const MemberInfo &m, QList<Variant> &args, bool forPut)
{
    const qsizetype declared = m.params.size();
    if (args.size() > declared)
        raiseError(StdError::WrongArgumentCount);
    for (qsizetype i = args.size(); i < declared; ++i) {
        const ParamInfo &p = m.params[i];
        if (!p.optional || forPut)
            raiseError(StdError::ArgumentNotOptional);
        args.append(p.defaultValue);
    }
    for (qsizetype i = 0; i < declared; ++i) {
        const ParamInfo &p = m.params[i];
        const VarType given = args.at(i).type();
        if (p.type == VarType::Object) {
            if (given != VarType::Object)
                raiseError(StdError::TypeMismatch);
            continue;
        }
        if (given != p.type && p.type != VarType::Variant)
            args[i] = args.at(i).convertTo(p.type);
    }
}

namespace {
thread_local std::vector<std::unique_ptr<QList<Variant>>> t_spareArguments;
constexpr size_t MaxSpareArguments = 16;
} // namespace

ArgumentBuffer::ArgumentBuffer(const QList<Variant> &args, qsizetype count)
{
    if (t_spareArguments.empty()) {
        // Room for every spare list up front, so that giving one back never allocates.
        t_spareArguments.reserve(MaxSpareArguments);
        m_list = new QList<Variant>;
    } else {
        m_list = t_spareArguments.back().release();
        t_spareArguments.pop_back();
    }
    const Variant *a = args.constData();
    for (qsizetype i = 0; i < count; ++i)
        m_list->append(a[i]);
}

ArgumentBuffer::~ArgumentBuffer()
{
    // Values go now, not at the next call: an object argument is released when its call ends.
    m_list->clear();
    if (t_spareArguments.size() < MaxSpareArguments)
        t_spareArguments.emplace_back(m_list);
    else
        delete m_list;
}

namespace {
// Hash of a name without regard to ASCII letter case, four UTF-16 units at a time; false in `ascii`
// (and no hash) when the name has a unit outside ASCII. Setting bit 5 of every unit folds the letters
// and maps a few punctuation marks onto others, which only costs the odd collision: equality is
// decided by equalsFolded.
quint32 asciiFoldedHash(QStringView name, bool *ascii)
{
    constexpr quint64 NonAscii = 0xFF80FF80FF80FF80ull;
    constexpr quint64 Fold = 0x0020002000200020ull;
    constexpr quint64 Prime = 0x100000001B3ull;
    const char16_t *p = name.utf16();
    qsizetype n = name.size();
    quint64 h = 0xCBF29CE484222325ull ^ quint64(n);
    for (; n >= 4; n -= 4, p += 4) {
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        if (w & NonAscii) {
            *ascii = false;
            return 0;
        }
        h = (h ^ (w | Fold)) * Prime;
    }
    for (; n > 0; --n, ++p) {
        if (*p > 0x7F) {
            *ascii = false;
            return 0;
        }
        h = (h ^ quint64(*p | 0x20)) * Prime;
    }
    *ascii = true;
    return quint32(h ^ (h >> 29));
}

bool isAscii(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

// `folded` is all lower case; `name` is ASCII in any case.
bool equalsFolded(QStringView folded, QStringView name)
{
    if (folded.size() != name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t u = name[i].unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + (u'a' - u'A'));
        if (folded[i].unicode() != u)
            return false;
    }
    return true;
}
} // namespace

void MemberIndex::add(const QString &name, DispId id, int position)
{
    const auto at
        = std::lower_bound(m_ids.begin(), m_ids.end(), id, [](const IdSlot &s, DispId key) { return s.id < key; });
    m_ids.insert(at, IdSlot {id, position});

    const QString folded = foldName(name);
    if (m_foldedNames.size() <= position)
        m_foldedNames.resize(position + 1);
    m_foldedNames[position] = folded;
    m_byFoldedName.insert(folded, position);
    // A folded name outside ASCII can never equal an ASCII one, so only ASCII names go in the fast table.
    if (!isAscii(folded))
        return;
    if (qsizetype(m_asciiNames + 1) * 2 > qsizetype(m_nameSlots.size()))
        growNames();
    bool ascii = true;
    const quint32 h = asciiFoldedHash(folded, &ascii);
    const size_t mask = m_nameSlots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        NameSlot &slot = m_nameSlots[i];
        if (slot.position < 0) {
            slot = NameSlot {h, position};
            ++m_asciiNames;
            return;
        }
        if (slot.hash == h && m_foldedNames[slot.position] == folded) {
            slot.position = position; // the later member wins, as in the table of all names
            return;
        }
    }
}

void MemberIndex::growNames()
{
    std::vector<NameSlot> old = std::move(m_nameSlots);
    m_nameSlots.assign(std::max<size_t>(16, old.size() * 2), NameSlot {});
    const size_t mask = m_nameSlots.size() - 1;
    for (const NameSlot &s : old) {
        if (s.position < 0)
            continue;
        size_t i = s.hash & mask;
        while (m_nameSlots[i].position >= 0)
            i = (i + 1) & mask;
        m_nameSlots[i] = s;
    }
}

int MemberIndex::findAscii(QStringView name, quint32 hash) const
{
    if (m_nameSlots.empty())
        return -1;
    const size_t mask = m_nameSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const NameSlot &slot = m_nameSlots[i];
        if (slot.position < 0)
            return -1;
        if (slot.hash == hash && equalsFolded(m_foldedNames[slot.position], name))
            return slot.position;
    }
}

int MemberIndex::positionOfName(QStringView name) const
{
    bool ascii = true;
    const quint32 h = asciiFoldedHash(name, &ascii);
    if (ascii)
        return findAscii(name, h);
    return m_byFoldedName.value(foldName(name.toString()), -1);
}

void writeBack(const MemberInfo &m, const QList<Variant> &work, QList<Variant> &args)
{
    const qsizetype n = qMin(args.size(), m.params.size());
    for (qsizetype i = 0; i < n; ++i)
        if (m.params[i].byRef)
            args[i] = work[i];
}

} // namespace Ordwen::detail
