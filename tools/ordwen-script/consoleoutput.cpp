/*
 * Turns each line into UTF-8 and writes it to the chosen stream through one helper that flushes
 * after every write.
 */
#include "consoleoutput.h"

#include <cstdio>

namespace Ordwen::Script {

namespace {
void writeLine(std::FILE *stream, const QString &line)
{
    // The newline is part of the same buffer, so text and line end go out in one fwrite(); an
    // empty line still writes one byte.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

void writeOutput(const QString &line)
{
    writeLine(stdout, line);
}
void writeError(const QString &line)
{
    writeLine(stderr, line);
}

} // namespace Ordwen::Script
