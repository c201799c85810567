// SPDX-License-Identifier: MIT
// Attribute grids read back after editing: a loaded study's item table is replaced by the TAB-separated
// lines of the input (the first line the names), then checked, written, read back and compared.
#include "PilesortsRoundTrip.h"

namespace {

const char* const StudyText = "*title\r\nGrid\r\n*item data\r\nid name\r\n1 a\r\n2 b\r\n"
                              "*respondent data\r\nid\r\nr1\r\nr2\r\nr3\r\n"
                              "*pilesorts\r\nrespondent r1\r\npile 1: 1 2\r\nrespondent r2\r\npile 1: 1\r\n"
                              "pile 2: 2\r\nrespondent r3\r\npile 1: 1 2\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::TFuzzEnvironment& environment = fuzz::TFuzzEnvironment::Get();
    const QString path = environment.WriteFile("study.txt", QByteArray(StudyText));
    TPilesortsObject study;
    if (!study.LoadFromFile(path).ok()) {
        std::abort();
    }
    QStringList lines = QString::fromUtf8(fuzz::Bytes(data, size)).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    const QStringList names = lines.takeFirst().split(QLatin1Char('\t'));
    // Respondents or items, as the first byte says.
    TSubjects& subjects = (size > 0 && (data[0] & 1)) ? study.Respondents : study.Items;
    subjects.ReplaceData(names, lines);
    subjects.AssignVariableKinds();
    study.SynchronizeWithSubjects();
    fuzz::RoundTripPilesorts(study);
    return 0;
}
