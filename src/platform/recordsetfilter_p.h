#pragma once

// The filter language of the table model: parsing (cached per text), binding to a table's field
// definitions, and evaluation against rows. Private to the platform library.

#include "recordsetfields.h"
#include "variant.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace Ordwen::FilterLang {

enum class CompareOp : quint8 { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like };

/// How values of a field compare.
enum class FieldClass : quint8 {
    Text,
    Integer, ///< 2, 3, 16, 17, 20: compared exactly as 64-bit integers where the value allows
    Single, ///< compared at single precision, so 0.1 finds the stored 0.1f
    Real, ///< Double, Numeric, Date
    Currency,
    Boolean,
};

/// The class of a field type code; false for codes the table model does not know.
bool fieldClassOf(qint32 type, FieldClass *cls);

/// A value in a filter text, as written.
struct Literal
{
    bool isText = false;
    QString text; ///< the text, or the spelling of a number
    double number = 0;
    bool isInteger = false;
    qint64 integer = 0;
};

/// Parsed, not yet bound to any table: field names are still names.
struct Node
{
    enum class Kind : quint8 { And, Or, Compare };
    Kind kind = Kind::Compare;
    std::vector<Node> children; // And / Or
    QString field;
    CompareOp op = CompareOp::Equal;
    Literal value;
};

/// Parses a filter text; null for a blank text. Throws error RecordsetError ("Filter: ...") for a malformed
/// one. Results are cached per text, so a text that comes back often is parsed once.
std::shared_ptr<const Node> parse(const QString &text);

/// Key of a value in a field's hash index: values that compare equal under `=` have equal keys. Keys are
/// hashes, so unequal values may share one; an index only proposes rows, the filter decides.
using IndexKey = quint64;

/// The index key of a stored value of a field of class `cls`; false for Null.
bool indexKeyOf(FieldClass cls, const Variant &value, IndexKey *key);

/// A filter bound to a table's field definitions, with literals converted to the fields' classes. It
/// depends on nothing else of a table, so it serves every table with the same fields.
class Bound
{
public:
    /// Throws error RecordsetError for unknown fields or literals that do not fit their field.
    Bound(const Node &root, const QList<FieldDef> &fields, TextComparison comparison);

    TextComparison textComparison() const { return m_comparison; }

    bool matches(const QList<Variant> &values) const;

    /// `Field = value` terms that every matching row satisfies (the top-level conjunction), for index
    /// lookups.
    struct EqualityTerm
    {
        qsizetype field;
        IndexKey key;
    };
    const QList<EqualityTerm> &equalityTerms() const { return m_terms; }

private:
    struct BNode
    {
        Node::Kind kind = Node::Kind::Compare;
        std::vector<BNode> children;
        qsizetype field = 0;
        FieldClass cls = FieldClass::Text;
        CompareOp op = CompareOp::Equal;
        QString text; // Text class, and the pattern of LIKE (folded unless comparing exactly)
        double number = 0;
        float single = 0;
        qint64 integer = 0;
        bool isInteger = false;
    };

    BNode bindNode(const Node &n, const QList<FieldDef> &fields);
    bool eval(const BNode &n, const QList<Variant> &values) const;
    bool compare(const BNode &n, const Variant &v) const;

    TextComparison m_comparison;
    BNode m_root;
    QList<EqualityTerm> m_terms;
};

/// Match with * and % standing for any run of characters. Under IgnoreCase `pattern` is already
/// case-folded, one UTF-16 unit at a time, and the value is folded the same way.
bool likeMatch(QStringView value, QStringView pattern, TextComparison comparison = TextComparison::IgnoreCase);

} // namespace Ordwen::FilterLang
