// Writes the interface description of the component (to a file, or to standard output).

#include "settings/voucherpage.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace Ordwen;
    const QString text = VoucherPage::dispatchTable().typeInfo().describe(QStringLiteral("Ordwen"), LIBID_Ordwen,
        QStringLiteral("1.2"), QStringLiteral("VoucherPage"), CLSID_VoucherPage);
    if (argc < 2) {
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "ordwen-idl: cannot write %s\n", argv[1]);
        return 1;
    }
    out.write(text.toUtf8());
    return out.flush() ? 0 : 1;
}
