// SPDX-License-Identifier: MIT
// Reading large data files: decode once, then line by line and token by token as the readers do.
#include "core/uStrings6.h"
#include "core/uTextReader.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

/// A data-language-like file of about the given size: pile lines of item IDs, CR LF line ends; every 50th
/// line holds a non-ASCII name so that the UTF-8 path is taken (or, with windows1252, a byte that is invalid
/// UTF-8).
QByteArray MakeFile(std::int64_t bytes, bool windows1252)
{
    QByteArray data;
    data.reserve(bytes + 128);
    std::uint32_t seed = 12345;
    int line = 0;
    while (data.size() < bytes) {
        data += "pile ";
        for (int item = 0; item < 12; ++item) {
            seed = seed * 1664525u + 1013904223u;
            data += "item";
            data += QByteArray::number(seed % 500);
            data += item % 4 == 3 ? ", " : " ";
        }
        if (++line % 50 == 0) {
            data += windows1252 ? "caf\xE9" : "caf\xC3\xA9";
        }
        data += "\r\n";
    }
    return data;
}

void ReadFile(benchmark::State& state, bool windows1252, bool tokenise)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    const QByteArray bytes = MakeFile(state.range(0) * 1024 * 1024, windows1252);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    file.close();
    state.SetLabel(
        QStringLiteral("%1 MB, %2").arg(state.range(0)).arg(windows1252 ? "cp1252" : "utf-8").toStdString());

    TTextReader reader;
    reader.SetFileName(path);
    QString line;
    QStringList tokens;
    for (auto _ : state) {
        if (!reader.Open()) {
            state.SkipWithError("cannot open");
            return;
        }
        std::int64_t count = 0;
        while (!reader.AtEnd()) {
            reader.ReadLine(line);
            if (tokenise) {
                SplitToList(line, tokens, TokenDelimiters);
                count += tokens.size();
            } else {
                count += line.size();
            }
        }
        benchmark::DoNotOptimize(count);
        reader.Close();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadLinesUtf8(benchmark::State& state)
{
    ReadFile(state, false, false);
}
void BM_ReadLinesWindows1252(benchmark::State& state)
{
    ReadFile(state, true, false);
}
void BM_ReadAndTokeniseLines(benchmark::State& state)
{
    ReadFile(state, false, true);
}

} // namespace

BENCHMARK(BM_ReadLinesUtf8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinesWindows1252)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndTokeniseLines)->Arg(32)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
