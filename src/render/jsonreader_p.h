#pragma once

// The JSON reader of the voucher format: a tree of values, each with the line and column it stands at.

#include "render/voucher.h"

#include <QByteArrayView>

#include <memory>
#include <vector>

namespace Ordwen::Render::Json {

constexpr int MaximumDepth = 16;
constexpr int MaximumTextLength = 1000;
constexpr int MaximumEntries = 10000;
// Values in one file: a voucher of the largest size with every field holds well under this.
constexpr int MaximumValues = 400000;

struct JsonValue
{
    enum class Type : quint8 { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    QString text; // string value, or the number as written
    std::vector<std::pair<QString, std::unique_ptr<JsonValue>>> members;
    std::vector<std::unique_ptr<JsonValue>> items;
    int line = 1;
    int column = 1;
    // Where the member's name stands, for errors about the member itself.
    int keyLine = 1;
    int keyColumn = 1;
};

struct Failure
{
    VoucherError error;
};

/// The value tree of `text`, which must hold one object. `invalidUtf8Byte`: where the file stops being
/// UTF-8 (from 1), when `text` is the part before it, else 0. Throws Failure, naming the field.
std::unique_ptr<JsonValue> readDocument(const QString &text, qsizetype invalidUtf8Byte);

/// The offset of the first byte that is not part of a well-formed UTF-8 sequence (no overlong forms,
/// no surrogates, nothing above U+10FFFF), or -1.
qsizetype firstInvalidUtf8(QByteArrayView b);

} // namespace Ordwen::Render::Json
