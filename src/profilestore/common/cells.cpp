/*
 * Converts text to UTF-16 code units in little-endian bytes and back, the same on every machine,
 * and finds texts whose surrogates are not properly paired.
 */
#include "profilestore/common/cells_p.h"

namespace Ordwen::HostEnv {

QString fromUtf16Bytes(const QByteArray &b)
{
    QString out(b.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(qFromLittleEndian<quint16>(b.constData() + 2 * i));
    return out;
}

QByteArray utf16Bytes(const QString &text)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *p = out.data();
    for (const QChar c : text) {
        qToLittleEndian(c.unicode(), p);
        p += 2;
    }
    return out;
}

bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            // Skips the low half of a complete pair; the next turn would otherwise report it as
            // standing alone.
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

} // namespace Ordwen::HostEnv
